// Rotations and node transforms.
#include <gtest/gtest.h>

#include "engine/core/world.hpp"

using namespace engine;

namespace {

// These tests judge rotations by what they do to vectors, and node transforms by the world values
// they report. One helper compares vectors per component within a tolerance; the other turns the
// three axes by both rotations and hands the results to the first. The hierarchy test runs as a
// sequence, so each step starts from the pose that the steps before it left.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Same rotation: both turn the axes alike (q and -q are the same rotation).
void ExpectSameRotation(Quaternion a, Quaternion b) {
    for (Vector3 v : {Vector3::right(), Vector3::up(), Vector3::forward()})
        ExpectNear(a * v, b * v, 2e-4f);
}

}  // namespace

TEST(CoreMath, EulerAnglesRoundTrip) {
    // At a pitch of 90 or -90 degrees, y and z turn about the same line, so many triples give one
    // rotation: {90, 30, 50} equals {90, 340, 0}, since only y minus z counts there.
    const Vector3 cases[] = {{0, 0, 0},        {30, 0, 0},   {0, 45, 0},     {0, 0, 60},
                             {10, 20, 30},     {80, 200, 5}, {300, 10, 170}, {89.5f, 40, 30},
                             {89.99f, 10, 20}, {270, 15, 0}, {90, 0, 0},     {90, 30, 50},
                             {-90, 0, 10}};
    for (Vector3 e : cases) {
        SCOPED_TRACE(testing::Message() << e.x << "," << e.y << "," << e.z);
        Quaternion q = Quaternion::Euler(e);
        Vector3 back = q.eulerAngles();
        // Compares rotations, not angles, because near those pitches the angles may come back as a
        // different but equal triple.
        ExpectSameRotation(Quaternion::Euler(back), q);
        EXPECT_GE(back.x, 0.f);
        EXPECT_LT(back.x, 360.f);
    }
    // Away from those pitches the angles themselves must come back, wrapped into 0 to 360: -45
    // reads as 315.
    ExpectNear(Quaternion::Euler(10, 20, 30).eulerAngles(), {10, 20, 30}, 1e-3f);
    ExpectNear(Quaternion::Euler(0, -45, 0).eulerAngles(), {0, 315, 0}, 1e-3f);
    ExpectNear(Quaternion::Euler(-30, 0, 0).eulerAngles(), {330, 0, 0}, 1e-3f);
}

TEST(CoreMath, RotationsTurnTheWayTheEngineDoes) {
    struct Case {
        Quaternion q;
        Vector3 in, out;
    };
    const Case cases[] = {
        {Quaternion::AngleAxis(90, Vector3::up()), Vector3::forward(), Vector3::right()},
        {Quaternion::AngleAxis(90, Vector3::right()), Vector3::up(), Vector3::forward()},
        {Quaternion::AngleAxis(90, Vector3::forward()), Vector3::right(), Vector3::up()},
        {Quaternion::Euler(0, 180, 0), Vector3::forward(), -Vector3::forward()},
        // z first, then x, then y
        {Quaternion::Euler(90, 90, 0), Vector3::forward(), -Vector3::up()},
        {Quaternion::Euler(0, 90, 90), Vector3::right(), Vector3::up()},
        {Quaternion::LookRotation({1, 0, 0}), Vector3::forward(), Vector3::right()},
        {Quaternion::LookRotation({0, 0, -1}), Vector3::up(), Vector3::up()},
        {Quaternion::LookRotation({0, 1, 0}), Vector3::forward(), Vector3::up()},
    };
    for (const Case& k : cases) ExpectNear(k.q * k.in, k.out);
    EXPECT_NEAR(Quaternion::Angle(Quaternion{}, Quaternion::Euler(0, 90, 0)), 90.f, 1e-3f);
    ExpectSameRotation(Quaternion::Slerp(Quaternion{}, Quaternion::Euler(0, 90, 0), 0.5f),
                       Quaternion::Euler(0, 45, 0));
}

TEST(CoreMath, NodeTransformsUnderRotatedScaledParents) {
    World w;
    Node* root = w.CreateNode("root");
    root->SetLocalPosition({1, 2, 3});
    root->SetLocalEulerAngles({0, 90, 0});
    root->SetLocalScale({2, 2, 2});
    Node* child = w.CreateNode("child", root);
    child->SetLocalPosition({0, 0, 1});
    ExpectNear(child->position(), {3, 2, 3});  // local forward of the root is world right, doubled
    ExpectNear(child->forward(), Vector3::right());
    ExpectNear(child->lossyScale(), {2, 2, 2});

    const Vector3 points[] = {{0, 0, 0}, {1, -2, 5}, {-3, 4, 0.5f}};
    // The inverse has to undo translation, rotation and the doubled scale together for a point to
    // return to itself.
    for (Vector3 p : points) ExpectNear(child->InverseTransformPoint(child->TransformPoint(p)), p);

    child->SetPosition({0, 0, 0});
    ExpectNear(child->position(), {0, 0, 0});
    // The root turns only about up, so local and world up agree here. The step is one world unit
    // even though the root doubles lengths.
    child->Translate({0, 1, 0});
    ExpectNear(child->position(), {0, 1, 0});

    // Re-parenting keeps the world pose unless asked not to.
    Node* other = w.CreateNode("other");
    other->SetLocalPosition({-5, 0, 0});
    other->SetLocalEulerAngles({0, 0, 45});
    Vector3 wp = child->position();
    Quaternion wr = child->rotation();
    child->SetParent(other);
    ExpectNear(child->position(), wp);
    ExpectSameRotation(child->rotation(), wr);
    ExpectNear(child->lossyScale(), {2, 2, 2});
    Vector3 local = child->localPosition();
    // Passing false keeps the local values, about (4.24, -2.83, 0) here, and lets the world
    // position change.
    child->SetParent(root, false);
    ExpectNear(child->localPosition(), local);
}
