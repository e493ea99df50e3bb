/*
 * Checks how a camera converts between world, viewport and screen space, and how a world picks its
 * main camera. The fixture sets a 540 by 960 screen before each test, and the expected pixels and
 * aspect ratio follow from that size. Points with hand-worked results come first; then conversions
 * are run there and back and compared with the projection and view matrices. The last test
 * switches nodes and components on and off and watches which camera the lookup returns.
 */
#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"

using namespace engine;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class CameraTest : public ::testing::Test {
  protected:
    void SetUp() override { world.input().SetScreenSize({540, 960}); }
    // The tag set here is what Camera::main looks for, so a camera from this helper can become the
    // main one.
    Camera* MakeCamera(Vector3 pos, Vector3 euler, float fov = 60.f) {
        Node* n = world.CreateNode("Main Camera");
        n->tag = "MainCamera";
        n->SetPosition(pos);
        n->SetEulerAngles(euler);
        auto* c = n->AddComponent<Camera>();
        c->fieldOfView = fov;
        return c;
    }
    World world;
};

TEST_F(CameraTest, ScreenCentreLiesOnTheForwardAxis) {
    Camera* c = MakeCamera({1, 2, 3}, {0, 90, 0});
    // Yaw 90 degrees: forward is +x.
    ExpectNear(c->ScreenToWorldPoint({270, 480, 5}), {6, 2, 3});
    ExpectNear(c->WorldToScreenPoint({6, 2, 3}), {270, 480, 5});
}

TEST_F(CameraTest, ScreenEdgesFollowFieldOfViewAndAspect) {
    Camera* c = MakeCamera({0, 0, 0}, {0, 0, 0}, 90.f);
    // tan(45°) = 1: at distance 10 the top edge is 10 up; the width is scaled by 540/960.
    ExpectNear(c->ScreenToWorldPoint({540, 960, 10}), {10.f * 540.f / 960.f, 10, 10});
    ExpectNear(c->ScreenToWorldPoint({0, 0, 10}), {-10.f * 540.f / 960.f, -10, 10});
    ExpectNear(c->ViewportToWorldPoint({0.5f, 1.f, 4}), {0, 4, 4});
    // The aspect follows the new screen: 1000 / 500 is 2, so the half width at distance 4 is 4 * 2
    // = 8. The explicit aspect of 1 below replaces it and gives 4.
    world.input().SetScreenSize({1000, 500});
    ExpectNear(c->ViewportToWorldPoint({1.f, 0.5f, 4}), {8, 0, 4});
    c->SetAspect(1.f);
    ExpectNear(c->ViewportToWorldPoint({1.f, 0.5f, 4}), {4, 0, 4});
}

TEST_F(CameraTest, ScreenAndWorldRoundTrip) {
    struct Case {
        Vector3 pos, euler;
        float fov;
        Vector3 world;
    };
    const Case cases[] = {
        {{0, 10, -12}, {30, 0, 0}, 60, {0, 0, 0}},
        {{0, 10, -12}, {30, 0, 0}, 60, {3, 1, 8}},
        {{-4, 2, 7}, {10, 200, 15}, 40, {-6, 3, -5}},
        {{5, 5, 5}, {-20, 45, 0}, 75, {9, 2, 12}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "fov " << k.fov << " world " << k.world.x << ","
                                        << k.world.y << "," << k.world.z);
        Camera* c = MakeCamera(k.pos, k.euler, k.fov);
        Vector3 s = c->WorldToScreenPoint(k.world);
        // Screen z is the distance along the view axis; in the first case it is 10 * 0.5 + 12 *
        // 0.866, about 15.4.
        ASSERT_GT(s.z, 0.f) << "the point must be in front of the camera";
        ExpectNear(c->ScreenToWorldPoint(s), k.world);
        Vector3 v = c->WorldToViewportPoint(k.world);
        ExpectNear(c->ViewportToWorldPoint(v), k.world);
        ExpectNear(c->ViewportToScreenPoint(v), s);
        // The projection matrix agrees with the conversions.
        Vector3 ndc = (c->projectionMatrix() * c->worldToCameraMatrix()).MultiplyPoint(k.world);
        // Normalised coordinates run from -1 to 1 and the viewport from 0 to 1, so 0 maps to 0.5.
        EXPECT_NEAR((ndc.x + 1) * 0.5f, v.x, 1e-3f);
        EXPECT_NEAR((ndc.y + 1) * 0.5f, v.y, 1e-3f);
        world.Destroy(&c->node());
        world.Frame(1.f / 60);
    }
}

TEST_F(CameraTest, MainIsTheFirstActiveEnabledCameraTaggedMainCamera) {
    EXPECT_EQ(Camera::main(world), nullptr);
    Node* untagged = world.CreateNode("Other");
    untagged->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(world), nullptr);
    Camera* first = MakeCamera({}, {});
    Camera* second = MakeCamera({}, {});
    EXPECT_EQ(Camera::main(world), first);
    // An inactive node and a disabled component both take a camera out of the search.
    first->node().SetActive(false);
    EXPECT_EQ(Camera::main(world), second);
    second->SetEnabled(false);
    EXPECT_EQ(Camera::main(world), nullptr);
    first->node().SetActive(true);
    EXPECT_EQ(Camera::main(world), first);
}

}  // namespace
