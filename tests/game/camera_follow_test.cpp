/*
 * Runs the follow camera in a small engine world and checks where it goes: damping on each axis,
 * the box framed around its targets, limits, aiming, shake and the shared instance. A CamScene
 * wires a camera node to a head. A test then sets the follower's public fields, steps a frame with
 * Tick or calls CalculateCenterAndDistance directly, and reads back the goal, the framing centre
 * or the node's transform. Fields have to be set before the first Tick, because that tick can
 * place the camera without damping. Fields left alone keep the component's defaults, so a changed
 * default can shift the expected numbers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/box_volume.hpp"
#include "engine/render/camera.hpp"
#include "game/camera/dg_advanced_cam_follow.hpp"
#include "game/camera/dg_camera_shake.hpp"

using namespace sugarloop;
using engine::Vector3;

namespace {

// Both target slots start with the same head node, so the framing rests on one point until a test
// swaps a slot. The raw pointers refer to nodes and components made through the world member and
// are good only while the scene lives.
struct CamScene {
    engine::World world;
    engine::Node* camNode = nullptr;
    engine::Camera* cam = nullptr;
    dg_advancedCamFollow* follow = nullptr;
    engine::Node* head = nullptr;

    // Only the value 1 turns followSideways on; with the default 0 the camera's x is expected to
    // be 0.
    explicit CamScene(int moveCamera = 0) {
        camNode = world.CreateNode("Main Camera");
        camNode->tag = "MainCamera";
        cam = camNode->AddComponent<engine::Camera>();
        follow = camNode->AddComponent<dg_advancedCamFollow>();
        head = world.CreateNode("Head");
        follow->targets[0] = head;
        follow->targets[1] = head;
        follow->followSideways = moveCamera == 1;
    }
    void Tick() { world.Frame(0.02f); }
};

// Checks each axis on its own, so a failure shows which one is off, and the label tells several
// calls in one test apart.
void ExpectNear(Vector3 a, Vector3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

}  // namespace

// Sideways, the new x is the goal's x divided by the laziness, not a step from the current x. With
// laziness 10, start 10 and head at 4 it is 4 / 10 = 0.4, where a tenth of the way would give 10 +
// (4 - 10) * 0.1 = 9.4. A laziness below 1, including 0, gives the goal's x itself.
TEST(FollowCamera, SidewaysPositionIsAShareOfTheGoalNotOfTheWay) {
    struct Case {
        const char* what;
        int moveCamera;
        float laziness;
        bool firstFrameWithoutDamping;
        float startX, headX;
        float expectedX;
    } cases[] = {
        {"sideways off: x 0 whatever the head does", 0, 10.f, true, 5.f, 3.f, 0.f},
        {"sideways off, damped first tick", 0, 10.f, false, 5.f, -7.f, 0.f},
        {"sideways on: a tenth of the goal", 1, 10.f, false, 10.f, 4.f, 0.4f},
        {"sideways on, first tick placed on the goal", 1, 10.f, true, 10.f, 4.f, 0.4f},
        {"laziness below 1: the goal's x", 1, 0.5f, false, 10.f, 4.f, 4.f},
        {"laziness 0: the goal's x", 1, 0.f, false, 10.f, 4.f, 4.f},
    };
    for (const Case& c : cases) {
        CamScene s(c.moveCamera);
        s.follow->laziness = c.laziness;
        s.follow->firstFrameWithoutDamping = c.firstFrameWithoutDamping;
        s.follow->followTargetsCenter = false;
        s.camNode->SetPosition({c.startX, 20.f, -30.f});
        s.head->SetPosition({c.headX, 0.f, 0.f});
        s.Tick();
        EXPECT_NEAR(s.camNode->position().x, c.expectedX, 1e-4f) << c.what;
    }
}

// Height and depth move by a share of the way that is left. The goal is at y 13 and z 100 - 6 - 9
// = 85, so the first tick from the origin reaches 1.3 and 8.5, and the second reaches 2.47 and
// 16.15.
TEST(FollowCamera, GlidesATenthOfTheWayInHeightAndDepth) {
    CamScene s;
    // Otherwise the first tick would land on the goal and leave no damping to measure.
    s.follow->firstFrameWithoutDamping = false;
    s.follow->followTargetsCenter = false;
    s.follow->minDistance = 6.f;
    s.follow->generalOffset = {0.f, 13.f, -9.f};
    s.camNode->SetPosition({0.f, 0.f, 0.f});
    s.head->SetPosition({0.f, 0.f, 100.f});
    s.Tick();
    Vector3 goal{0.f, 13.f, 100.f - 6.f - 9.f};
    ExpectNear(s.follow->goal(), goal, "goal");
    ExpectNear(s.camNode->position(), Vector3(0.f, 1.3f, 8.5f), "after one tick");
    s.Tick();
    ExpectNear(s.camNode->position(),
               Vector3(0.f, 1.3f + (13.f - 1.3f) * 0.1f, 8.5f + (85.f - 8.5f) * 0.1f),
               "after two ticks");
    // The pitch is already 30 degrees while the camera is still far from its goal.
    EXPECT_NEAR(s.camNode->eulerAngles().x, 30.f, 1e-3f);
}

// The goal's z is 10 - 6 - 9 = -5. A damped tick from -200 would only have reached -180.5, so the
// far start shows that damping was skipped. isFirstFrame drops afterwards, which makes the jump a
// one-time event.
TEST(FollowCamera, FirstTickPlacesTheCameraOnItsGoal) {
    CamScene s;
    s.follow->followTargetsCenter = false;
    s.follow->minDistance = 6.f;
    s.follow->generalOffset = {0.f, 13.f, -9.f};
    s.camNode->SetPosition({0.f, 50.f, -200.f});
    s.head->SetPosition({0.f, 0.f, 10.f});
    s.Tick();
    ExpectNear(s.camNode->position(), Vector3(0.f, 13.f, -5.f), "first tick");
    EXPECT_FALSE(s.follow->isFirstFrame);
}

// With a 60 degree view the last case gives 1 / tan(30°), about 1.732, which is more than its
// minimum of 1, so the minimum does not apply. The minimums 2, 6 and 10 exceed 1.732 and are used
// as they are. The goal's z is the head's 50 less that distance, so the default offset must add
// nothing in depth.
TEST(FollowCamera, DistanceIsTheMinimumOnAPortraitScreen) {
    struct Case {
        float minDistance, expected;
    } cases[] = {{2.f, 2.f}, {6.f, 6.f}, {10.f, 10.f}, {1.f, 1.f / std::tan(30.f * 0.017453292f)}};
    for (const Case& c : cases) {
        CamScene s;
        s.world.input().SetScreenSize({500.f, 1000.f});
        s.cam->fieldOfView = 60.f;
        s.follow->minDistance = c.minDistance;
        s.head->SetPosition({0.f, 0.f, 50.f});
        s.Tick();
        EXPECT_FLOAT_EQ(s.follow->currentAspectRatio(), 0.5f);
        EXPECT_NEAR(s.follow->goal().z, 50.f - c.expected, 1e-3f) << c.minDistance;
    }
}

// The framed box runs from the head's point (0, 0, 0) to the far corner of the other's box (5, 1,
// 11), so its centre is x 2.5 and z 5.5. In y it spans -1 to 1, and the expected size 1 matches
// that half height rather than the larger half width or depth.
TEST(FollowCamera, FramingSeedsAtTheFirstTargetAndGrowsByColliders) {
    CamScene s;
    engine::Node* other = s.world.CreateNode("Other");
    other->SetPosition({4.f, 0.f, 10.f});
    auto* box = other->AddComponent<engine::BoxVolume>();
    box->SetSize({2.f, 2.f, 2.f});
    s.head->SetPosition({0.f, 0.f, 0.f});  // no collider: only its position seeds the box
    s.follow->targets[1] = other;
    s.follow->CalculateCenterAndDistance();
    ExpectNear(s.follow->framingCenter(), Vector3(2.5f, 0.f, 5.5f), "centre");
    EXPECT_FLOAT_EQ(s.follow->framingSize(), 1.f);
}

// Guards against measuring with a collider remembered from an earlier target or from before it was
// removed. Box B spans x -5 to -3 and z 19 to 21, which together with the head's origin gives the
// centre (-2.5, 0, 10.5).
TEST(FollowCamera, FramingFollowsTargetsAndBoxesThatChange) {
    CamScene s;
    auto boxAt = [&](const char* name, Vector3 pos) {
        engine::Node* n = s.world.CreateNode(name);
        n->SetPosition(pos);
        n->AddComponent<engine::BoxVolume>()->SetSize({2.f, 2.f, 2.f});
        return n;
    };
    engine::Node* a = boxAt("A", {4.f, 0.f, 10.f});
    engine::Node* b = boxAt("B", {-4.f, 0.f, 20.f});
    s.follow->targets[1] = a;
    s.follow->CalculateCenterAndDistance();
    ExpectNear(s.follow->framingCenter(), Vector3(2.5f, 0.f, 5.5f), "first box");

    s.follow->targets[1] = b;  // another target in the same place of the list
    s.follow->CalculateCenterAndDistance();
    ExpectNear(s.follow->framingCenter(), Vector3(-2.5f, 0.f, 10.5f), "the new target's box");

    // Its box gone, the target adds nothing to the head's place; a box added later counts again.
    s.world.Destroy(b->GetComponent<engine::BoxVolume>());
    // A frame has to pass after Destroy before the box is measured as gone.
    s.Tick();
    s.follow->CalculateCenterAndDistance();
    ExpectNear(s.follow->framingCenter(), Vector3(0.f, 0.f, 0.f), "no box");
    // The new box is 4 wide, so it spans x -6 to -2 and z 18 to 22, which moves the centre to (-3,
    // 0, 11).
    b->AddComponent<engine::BoxVolume>()->SetSize({4.f, 4.f, 4.f});
    s.follow->CalculateCenterAndDistance();
    ExpectNear(s.follow->framingCenter(), Vector3(-3.f, 0.f, 11.f), "a new box");
}

// The framing is computed twice on purpose: a missing target must not fill the log on each call.
TEST(FollowCamera, NoTargetsWarnsOnceAndFramesTheOrigin) {
    engine::Log::Capture log;
    CamScene s;
    s.follow->targets[0] = nullptr;
    s.follow->targets[1] = nullptr;
    s.follow->CalculateCenterAndDistance();
    s.follow->CalculateCenterAndDistance();
    ExpectNear(s.follow->framingCenter(), Vector3(0.f, 0.f, 0.f), "centre");
    int warnings = 0;
    for (const std::string& l : log.lines())
        warnings += l.find("You should declare at least one target") != std::string::npos ? 1 : 0;
    EXPECT_EQ(warnings, 1);
}

// The second target has no collider, so the centre is exactly its position; the empty first slot
// must not pull the framing towards the origin.
TEST(FollowCamera, LostFirstTargetFallsBackOnTheSecond) {
    CamScene s;
    engine::Node* other = s.world.CreateNode("Other");
    other->SetPosition({3.f, 1.f, 7.f});
    s.follow->targets[0] = nullptr;
    s.follow->targets[1] = other;
    s.follow->CalculateCenterAndDistance();
    ExpectNear(s.follow->framingCenter(), Vector3(3.f, 1.f, 7.f), "centre");
}

// The follower turns its own useLimits off when the camera node has no box, so the setting does
// not survive the first tick.
TEST(FollowCamera, LimitsNeedABoxOnTheCamera) {
    engine::Log::Capture log;
    CamScene s;
    s.follow->useLimits = true;
    s.Tick();
    EXPECT_FALSE(s.follow->useLimits);
    EXPECT_TRUE(log.Contains("Camera has to have a box collider defining the bounds"));
}

// The head at 600 lies outside the box, whose right edge is at 500. The view's half width is taken
// off that edge, so the picture's border stops at the limit, not its middle.
TEST(FollowCamera, LimitsKeepTheCentreInsideTheBox) {
    CamScene s;
    auto* box = s.camNode->AddComponent<engine::BoxVolume>();
    box->SetCenter({0.f, 0.f, 0.f});
    box->SetSize({1000.f, 1000.f, 1000.f});
    s.follow->useLimits = true;
    s.follow->followTargetsCenter = false;
    s.camNode->SetPosition({0.f, 0.f, -10.f});
    s.head->SetPosition({600.f, 0.f, 0.f});
    s.Tick();
    // The centre is held where the view's right edge, 10 units ahead of the camera, meets the
    // box's.
    float halfWidth = 10.f * std::tan(30.f * 0.017453292f) * s.cam->aspect();
    EXPECT_NEAR(s.follow->framingCenter().x, 500.f - halfWidth, 1e-2f);
}

TEST(FollowCamera, AimsAtTheCentreAndDrivesTheShake) {
    CamScene s;
    auto* shake = s.camNode->AddComponent<dg_cameraShake>();
    s.head->SetPosition({0.f, 0.f, 20.f});
    s.Tick();
    EXPECT_TRUE(s.follow->manageCamShake);
    EXPECT_TRUE(shake->managedExternally);
    Vector3 toCentre = (s.follow->framingCenter() - s.camNode->position()).normalized();
    // The direction is checked before a shake starts, since a running shake would turn the camera
    // away from the centre.
    ExpectNear(s.camNode->forward(), toCentre, "looks at the centre");
    shake->BigShake();
    s.Tick();
    // One tick takes 1.5 to 1.395. If the shake also stepped itself besides being driven by the
    // follower, the strength would have decayed twice, to about 1.297.
    EXPECT_NEAR(shake->currentMagnitude(), 1.5f * 0.93f, 1e-5f);
}

TEST(FollowCamera, ADisabledShakeIsNotManaged) {
    CamScene s;
    auto* shake = s.camNode->AddComponent<dg_cameraShake>();
    shake->SetEnabled(false);
    s.Tick();
    EXPECT_FALSE(s.follow->manageCamShake);
    EXPECT_FALSE(shake->managedExternally);
}

// Instance is shared by all followers. Creating a second one takes it over, and switching the
// first node off and on hands it back.
TEST(FollowCamera, InstanceIsTheLastCreatedOrActivated) {
    CamScene s;
    EXPECT_EQ(dg_advancedCamFollow::Instance.get(), s.follow);
    engine::Node* second = s.world.CreateNode("Second Camera");
    auto* other = second->AddComponent<dg_advancedCamFollow>();
    EXPECT_EQ(dg_advancedCamFollow::Instance.get(), other);
    s.camNode->SetActive(false);
    s.camNode->SetActive(true);
    EXPECT_EQ(dg_advancedCamFollow::Instance.get(), s.follow);
}
