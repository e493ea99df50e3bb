/*
 * Drives tweens on a small world frame by frame and checks values, node transforms, callback
 * counts and handle state against results worked out by hand. Most tests follow one path: start a
 * tween, chain its settings on the returned handle, advance the world with Run, then compare.
 * Nothing moves between frames, apart from a starting jump or a kill that completes, so each
 * expectation depends on how many frames ran before it. Parameterised suites cover the ease
 * curves, the ends of node tweens, killing by node and the punches and shakes; single tests cover
 * loops, delays, node lifetime and callbacks that alter running tweens.
 */
#include "engine/tween/tween.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.hpp"

using namespace engine;

namespace {

constexpr float kEps = 1e-4f;

void ExpectNear(Vector3 a, Vector3 b, float eps = kEps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class TweenTest : public ::testing::Test {
  protected:
    // The world must be declared before node, because members are initialised in declaration order
    // and node is created from it.
    World world;
    Node* node = world.CreateNode("n");
    // Frames of a quarter second make the tween's progress land on exact quarters.
    void Run(int frames, float dt = 0.25f) { world.RunFrames(frames, dt); }
};

// ---------------------------------------------------------------- eases

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    // The loop casts integers back to Ease, so it covers every curve only while the enumerators
    // stay contiguous with Linear first and InOutBounce last. The ends are compared exactly,
    // without a tolerance: a curve that gives 0.9999999 at 1 fails.
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
        Ease ease = static_cast<Ease>(e);
        EXPECT_EQ(Evaluate(ease, 0.f), 0.f) << EaseName(ease);
        EXPECT_EQ(Evaluate(ease, 1.f), 1.f) << EaseName(ease);
    }
}

struct EaseCase {
    Ease ease;
    float quarter, half;  // the curve at t = 0.25 and t = 0.5, worked out by hand from its formula
};

// Joins the world fixture with a table row. The other parameterised suites below are built the
// same way.
class EaseMidpoints : public TweenTest, public ::testing::WithParamInterface<EaseCase> {};

TEST_P(EaseMidpoints, ValueTweenFollowsTheCurve) {
    const EaseCase& c = GetParam();
    // No row expects -1 (the lowest is InBack at half time, about -0.88), so a setter that is
    // never called fails the first check.
    float value = -1;
    int completions = 0;
    Tween::Value(0.f, 10.f, 1.f, [&](float v) { value = v; }).SetEase(c.ease).OnComplete([&] {
        ++completions;
    });
    // One frame is a quarter of the one-second tween and two are half. For OutQuad the setter
    // should have received 4.375 and then 7.5. The last two frames must give exactly the end
    // value, and the four after that must not complete it again.
    Run(1);
    EXPECT_NEAR(value, 10.f * c.quarter, 1e-3f);
    Run(1);
    EXPECT_NEAR(value, 10.f * c.half, 1e-3f);
    Run(2);
    EXPECT_FLOAT_EQ(value, 10.f);
    EXPECT_EQ(completions, 1);
    Run(4);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(world.tweens().ActiveCount(), 0u);
}

// Not constexpr, since std::acos is not portably usable in a constant expression.
const float kPi = std::acos(-1.f);
// Each row holds the curve at 0.25 and 0.5. The out forms use 1 - t, so OutBack at 0.25 cubes
// 0.75, which gives the 27/64. OutElastic at 0.5 has sin(4.25 * 2pi/3), which is exactly one half,
// hence the bare 0.5f. The ease name becomes part of the test name, so it must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, EaseMidpoints,
    ::testing::Values(
        EaseCase{Ease::Linear, 0.25f, 0.5f}, EaseCase{Ease::InQuad, 0.0625f, 0.25f},
        EaseCase{Ease::OutQuad, 0.4375f, 0.75f}, EaseCase{Ease::InOutQuad, 0.125f, 0.5f},
        EaseCase{Ease::InCubic, 0.015625f, 0.125f}, EaseCase{Ease::OutCubic, 0.578125f, 0.875f},
        EaseCase{Ease::InOutCubic, 0.0625f, 0.5f},
        EaseCase{Ease::InSine, 1.f - std::cos(kPi / 8.f), 1.f - std::cos(kPi / 4.f)},
        EaseCase{Ease::OutSine, std::sin(kPi / 8.f), std::sin(kPi / 4.f)},
        EaseCase{Ease::InOutSine, (1.f - std::cos(kPi / 4.f)) / 2.f, 0.5f},
        // back: 2.70158 t^3 - 1.70158 t^2, mirrored for out
        EaseCase{Ease::InBack, 2.70158f / 64.f - 1.70158f / 16.f, 2.70158f / 8.f - 1.70158f / 4.f},
        EaseCase{Ease::OutBack, 1.f - 2.70158f * 27.f / 64.f + 1.70158f * 9.f / 16.f,
                 1.f - 2.70158f / 8.f + 1.70158f / 4.f},
        // bounce: 7.5625 t^2 on the first arc, 7.5625 (t - 1.5/2.75)^2 + 0.75 on the second
        EaseCase{Ease::OutBounce, 7.5625f * 0.0625f,
                 7.5625f * std::pow(0.5f - 1.5f / 2.75f, 2.f) + 0.75f},
        // elastic: 2^-10t sin((10t - 0.75) 2pi/3) + 1
        EaseCase{Ease::OutElastic, 1.f + std::pow(2.f, -2.5f) * std::sin(1.75f * 2.f * kPi / 3.f),
                 1.f + std::pow(2.f, -5.f) * 0.5f}),
    [](const auto& info) { return std::string(EaseName(info.param.ease)); });

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    Tween::Move(node, {4, 0, 0}, 1.f);
    Run(2);
    EXPECT_NEAR(node->position().x, 3.f, kEps);  // 4 * (1 - 0.5^2)
}

// ---------------------------------------------------------------- node tweens reach their ends

struct EndCase {
    const char* name;
    // Must return the handle of the tween it starts, because the test attaches its completion
    // callback to it. All rows use a duration of one second, which the frame counts in the test
    // rely on.
    std::function<TweenHandle(Node*)> start;
    std::function<void(Node*)> expectEnd;
};

class NodeTweenEnds : public TweenTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(NodeTweenEnds, ReachesItsEndAndCompletesOnce) {
    Node* parent = world.CreateNode("parent");
    // The offset parent separates world from local space: the node starts at world (11, 2, 3), so
    // MoveY to -1 has to end at (11, -1, 3) and not at x = 1. The parent is neither rotated nor
    // scaled, so rotations are the same in both spaces.
    parent->SetPosition({10, 0, 0});
    node->SetParent(parent, false);
    node->SetLocalPosition({1, 2, 3});
    node->SetLocalScale({2, 2, 2});
    int completions = 0;
    TweenHandle h = GetParam().start(node).OnComplete([&] { ++completions; });
    EXPECT_TRUE(h.IsActive());
    // Three frames reach 0.75 s, so the tween must still be running; the fourth reaches 1 s and
    // completes it.
    Run(3);
    EXPECT_EQ(completions, 0);
    Run(1);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(h.IsActive());
    GetParam().expectEnd(node);
    // Further frames show that an ended tween neither calls back again nor keeps writing to the
    // node.
    Run(4);
    EXPECT_EQ(completions, 1);
    GetParam().expectEnd(node);
}

// Compares orientations in degrees instead of Euler angles, because several Euler triples can
// describe the same orientation. The result does not count whole turns.
float AngleTo(Node* n, Vector3 euler) {
    return Quaternion::Angle(n->rotation(), Quaternion::Euler(euler));
}

INSTANTIATE_TEST_SUITE_P(
    Table, NodeTweenEnds,
    ::testing::Values(EndCase{"Move",
                              [](Node* n) {
                                  return Tween::Move(n, {5, 6, 7}, 1.f);
                              },
                              [](Node* n) {
                                  ExpectNear(n->position(), {5, 6, 7});
                              }},
                      EndCase{"MoveX", [](Node* n) { return Tween::MoveX(n, 20.f, 1.f); },
                              [](Node* n) {
                                  ExpectNear(n->position(), {20, 2, 3});
                              }},
                      EndCase{"MoveY", [](Node* n) { return Tween::MoveY(n, -1.f, 1.f); },
                              [](Node* n) {
                                  ExpectNear(n->position(), {11, -1, 3});
                              }},
                      EndCase{"ScaleFrom",
                              [](Node* n) {
                                  return Tween::ScaleFrom(n, {0.3f, 0.3f, 0}, 1.f);
                              },
                              [](Node* n) {
                                  // ScaleFrom takes the starting scale as its argument and ends at
                                  // the scale the node had when it was called, here the (2, 2, 2)
                                  // set by the test.
                                  ExpectNear(n->localScale(), {2, 2, 2});
                              }},
                      EndCase{"RotateTo",
                              [](Node* n) {
                                  return Tween::RotateTo(n, {0, 90, 30}, 1.f);
                              },
                              [](Node* n) {
                                  EXPECT_LT(AngleTo(n, {0, 90, 30}), 0.05f);
                              }},
                      EndCase{"RotateBy",
                              [](Node* n) {
                                  return Tween::RotateBy(n, {0, 180, 0}, 1.f).SetEase(Ease::Linear);
                              },
                              [](Node* n) {
                                  EXPECT_LT(AngleTo(n, {0, 180, 0}), 0.05f);
                              }},
                      EndCase{"RotateTurns",
                              [](Node* n) {
                                  return Tween::RotateTurns(n, {0, 1, 0}, 1.f);
                              },
                              [](Node* n) {
                                  // One whole turn ends where it began, so this row checks only
                                  // the end; TurnsGoBeyond360 checks the motion in between.
                                  EXPECT_LT(AngleTo(n, {0, 0, 0}), 0.05f);
                              }},
                      EndCase{"VectorValue",
                              [](Node* n) {
                                  // The setter captures n by value because it runs in later
                                  // frames, after this lambda has returned. The last argument
                                  // makes n the tween's owner.
                                  return Tween::Value(
                                      Vector3{0, 0, 0}, Vector3{1, 2, 3}, 1.f,
                                      [n](Vector3 v) { n->SetLocalScale(v); }, n);
                              },
                              [](Node* n) {
                                  ExpectNear(n->localScale(), {1, 2, 3});
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, ScaleFromJumpsAtOnce) {
    node->SetLocalScale({1, 1, 1});
    Tween::ScaleFrom(node, {0.3f, 0.3f, 0}, 1.f);
    // Checked before any frame runs: the jump to the starting scale happens inside the call.
    ExpectNear(node->localScale(), {0.3f, 0.3f, 0});
}

TEST_F(TweenTest, TurnsGoBeyond360) {
    Tween::RotateTurns(node, {0, 2, 0}, 1.f).SetEase(Ease::Linear);
    Run(1);  // a quarter of two turns: half a turn
    EXPECT_NEAR(AngleTo(node, {0, 0, 0}), 180.f, 0.05f);
    Run(1);  // a full turn: back to the start orientation mid-way
    EXPECT_LT(AngleTo(node, {0, 0, 0}), 0.05f);
}

TEST_F(TweenTest, RotateToTakesTheShortWay) {
    node->SetEulerAngles({0, 350, 0});
    Tween::RotateTo(node, {0, 10, 0}, 1.f).SetEase(Ease::Linear);
    // From 350 to 10 degrees the short way is 20 degrees through 0, so half-way is 0. The long way
    // round would be at 180 here.
    Run(2);
    EXPECT_LT(AngleTo(node, {0, 0, 0}), 0.05f);
}

// ---------------------------------------------------------------- lifetime

TEST_F(TweenTest, TweenOnDestroyedNodeEndsQuietly) {
    int completions = 0, updates = 0;
    TweenHandle h =
        Tween::Move(node, {1, 1, 1}, 1.f).OnComplete([&] { ++completions; }).OnUpdate([&] {
            ++updates;
        });
    // One update comes from this frame and one from the frame in which the node is destroyed,
    // which gives the 2 below. The end is quiet: OnComplete is not called, and a later Kill(true)
    // does not call it either.
    Run(1);
    world.Destroy(node);
    Run(1);  // the node goes at the end of this frame; it still tweens until then
    EXPECT_EQ(updates, 2);
    Run(4);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(h.IsActive());
    h.Kill(true);  // harmless on a tween that has ended
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(world.tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, ValueTweenDiesWithItsOwner) {
    int calls = 0;
    // Passing node as the owner ties a tween that touches no node itself to that node's lifetime.
    // The setter runs in the first frame and in the one that removes the node, then stops.
    Tween::Value(
        0.f, 1.f, 1.f, [&](float) { ++calls; }, node);
    Run(1);
    world.Destroy(node);
    Run(3);
    EXPECT_EQ(calls, 2);
}

class KillNode : public TweenTest, public ::testing::WithParamInterface<bool> {};

TEST_P(KillNode, StopsEveryTweenOfThatNodeOnly) {
    bool complete = GetParam();
    Node* other = world.CreateNode("other");
    int done = 0, otherDone = 0;
    Tween::Move(node, {4, 0, 0}, 1.f).SetEase(Ease::Linear).OnComplete([&] { ++done; });
    // A waiting tween counts as a tween of the node, so Kill returns 2. The jump to (3, 3, 3) does
    // not wait for the delay: killing without completing leaves that scale, while completing
    // restores (1, 1, 1).
    Tween::ScaleFrom(node, {3, 3, 3}, 1.f).SetDelay(2.f).OnComplete([&] { ++done; });
    Tween::Move(other, {4, 0, 0}, 1.f).OnComplete([&] { ++otherDone; });
    Run(1);
    EXPECT_TRUE(Tween::IsTweening(node));
    EXPECT_EQ(Tween::Kill(node, complete), 2);
    EXPECT_FALSE(Tween::IsTweening(node));
    EXPECT_EQ(done, complete ? 2 : 0);
    ExpectNear(node->position(), complete ? Vector3{4, 0, 0} : Vector3{1, 0, 0});
    ExpectNear(node->localScale(), complete ? Vector3{1, 1, 1} : Vector3{3, 3, 3});
    // Twelve more frames bring the time to 3.25 s, past the 3 s at which the delayed tween would
    // have ended, so a tween that survived the kill would show in done.
    Run(12);
    EXPECT_EQ(done, complete ? 2 : 0);
    ExpectNear(node->position(), complete ? Vector3{4, 0, 0} : Vector3{1, 0, 0});
    EXPECT_EQ(otherDone, 1);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutComplete, KillNode, ::testing::Bool());

TEST_F(TweenTest, HandleKillStopsOneTween) {
    int done = 0;
    TweenHandle a = Tween::MoveX(node, 4.f, 1.f).SetEase(Ease::Linear).OnComplete([&] { ++done; });
    Tween::MoveY(node, 4.f, 1.f).SetEase(Ease::Linear).OnComplete([&] { ++done; });
    Run(1);
    // Kill without an argument does not complete: x stays at the 1 reached after a quarter of the
    // way to 4, and only MoveY raises done. Two tweens can share a node here because each writes
    // its own axis.
    a.Kill();
    Run(4);
    ExpectNear(node->position(), {1, 4, 0});
    EXPECT_EQ(done, 1);
}

// ---------------------------------------------------------------- punches and shakes

struct WobbleCase {
    const char* name;
    std::function<TweenHandle(Node*)> start;
};

class Wobbles : public TweenTest, public ::testing::WithParamInterface<WobbleCase> {};

// Position, scale and rotation as one list, to compare a node with its start.
std::vector<float> Pose(Node* n) {
    Vector3 p = n->localPosition(), s = n->localScale();
    Quaternion q = n->localRotation();
    // q and -q are the same rotation. Fixing the sign of w keeps equal rotations from comparing as
    // far apart.
    if (q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};
    return {p.x, p.y, p.z, s.x, s.y, s.z, q.x, q.y, q.z, q.w};
}

// The largest difference in any one component. Both lists must have the same length, as those from
// Pose do.
float Distance(const std::vector<float>& a, const std::vector<float>& b) {
    float d = 0;
    for (size_t i = 0; i < a.size(); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

TEST_P(Wobbles, MoveAwayAndComeBackToTheStart) {
    node->SetLocalPosition({1, 2, 3});
    node->SetLocalScale({2, 2, 2});
    node->SetLocalEulerAngles({0, 30, 0});
    std::vector<float> start = Pose(node);
    int completions = 0;
    GetParam().start(node).OnComplete([&] { ++completions; });
    float furthest = 0;
    // Half a second is 30 frames at 1/60, so these 29 samples all fall while the tween is running.
    // The minimum distance below keeps a tween that does nothing from passing as one that came
    // back.
    for (int i = 0; i < 29; ++i) {
        world.Frame(1.f / 60);
        furthest = std::max(furthest, Distance(Pose(node), start));
    }
    EXPECT_GT(furthest, 0.05f);
    // One frame would nominally reach the end; the second allows for rounding in the sum of 1/60
    // steps, which may fall just short of 0.5.
    world.RunFrames(2, 1.f / 60);
    EXPECT_LT(Distance(Pose(node), start), 1e-5f);
    EXPECT_EQ(completions, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Wobbles,
    ::testing::Values(WobbleCase{"PunchScale",
                                 [](Node* n) {
                                     return Tween::PunchScale(n, {0.4f, 0.4f, 0.4f}, 0.5f);
                                 }},
                      WobbleCase{"PunchScaleInelastic",
                                 [](Node* n) {
                                     return Tween::PunchScale(n, {0.6f, 0.6f, 0.6f}, 0.5f, 10, 0.f);
                                 }},
                      WobbleCase{"PunchRotation",
                                 [](Node* n) {
                                     return Tween::PunchRotation(n, {0, 0, 60}, 0.5f);
                                 }},
                      WobbleCase{"ShakePosition",
                                 [](Node* n) {
                                     return Tween::ShakePosition(n, {0, 0.4f, 0}, 0.5f);
                                 }},
                      WobbleCase{"ShakeScale",
                                 [](Node* n) {
                                     return Tween::ShakeScale(n, {0.4f, 0.4f, 0.4f}, 0.5f);
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, PunchGoesTowardsTheAmountFirst) {
    // Linear makes progress equal to elapsed time, so 0.025 s is 5% of the punch. The y amount is
    // zero, so y must not move at all.
    Tween::PunchScale(node, {1, 0, 0}, 0.5f).SetEase(Ease::Linear);
    world.Frame(0.025f);  // a quarter of the first half-swing of five
    EXPECT_GT(node->localScale().x, 1.2f);
    EXPECT_FLOAT_EQ(node->localScale().y, 1.f);
}

TEST_F(TweenTest, OverlappingPunchesLeaveNoDrift) {
    // Punches start 5 frames apart but last 30, so all four overlap. If each one returned to the
    // scale it found at its start, a later punch would settle on a scale displaced by an earlier
    // one. The 40 frames afterwards outlast the final punch.
    for (int i = 0; i < 4; ++i) {
        Tween::PunchScale(node, {0.6f, 0.6f, 0.6f}, 0.5f);
        world.RunFrames(5, 1.f / 60);
    }
    world.RunFrames(40, 1.f / 60);
    ExpectNear(node->localScale(), {1, 1, 1}, 1e-5f);
}

// ---------------------------------------------------------------- loops and delay

TEST_F(TweenTest, RestartLoopsRunEveryCycleFromTheStart) {
    std::vector<float> seen;
    int completions = 0;
    Tween::Value(0.f, 4.f, 0.5f, [&](float v) { seen.push_back(v); })
        .SetEase(Ease::Linear)
        .SetLoops(3)
        .OnComplete([&] { ++completions; });
    Run(8);
    // A cycle is two frames long. A frame that lands on the boundary between cycles reports the
    // start of the next one, 0, and not the end value 4; only the last cycle shows 4. The count
    // given to SetLoops is the total number of cycles, and completion comes once, after all of
    // them.
    EXPECT_EQ(seen, (std::vector<float>{2, 0, 2, 0, 2, 4}));
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, YoyoLoopsRunBack) {
    std::vector<float> seen;
    int completions = 0;
    Tween::Value(0.f, 4.f, 0.5f, [&](float v) { seen.push_back(v); })
        .SetEase(Ease::Linear)
        .SetLoops(2, LoopType::Yoyo)
        .OnComplete([&] { ++completions; });
    Run(6);
    // The second cycle runs from 4 back to 0, so with an even number of cycles the tween finishes
    // on its start value.
    EXPECT_EQ(seen, (std::vector<float>{2, 4, 2, 0}));
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, EndlessLoopsCompleteOnlyWhenKilledWithComplete) {
    float value = -1;
    int completions = 0;
    TweenHandle h = Tween::Value(0.f, 4.f, 0.5f, [&](float v) { value = v; })
                        .SetEase(Ease::Linear)
                        .SetLoops(-1, LoopType::Yoyo)
                        .OnComplete([&] { ++completions; });
    // 43 quarter seconds are 10.75 s. Counting from zero, cycle 21 is odd and so runs back, which
    // puts the value at 2 on its way to 0.
    Run(43);  // 21.5 cycles: half-way back
    EXPECT_TRUE(h.IsActive());
    EXPECT_FLOAT_EQ(value, 2.f);
    EXPECT_EQ(completions, 0);
    h.Kill(true);
    EXPECT_FLOAT_EQ(value, 0.f);  // the end of the cycle running back
    EXPECT_EQ(completions, 1);
    Run(2);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, DelayWaitsAndStartValueIsReadWhenItStarts) {
    Tween::MoveX(node, 10.f, 1.f).SetEase(Ease::Linear).SetDelay(0.5f);
    Run(1);
    node->SetPosition({6, 0, 0});  // moved while the tween waits
    Run(1);
    EXPECT_FLOAT_EQ(node->position().x, 6.f);
    // The wait used up the first two frames, so these two are half of the move from 6 to 10,
    // giving 8. A start value read when the tween was created would give 5.
    Run(2);
    EXPECT_NEAR(node->position().x, 8.f, kEps);
    Run(2);
    EXPECT_NEAR(node->position().x, 10.f, kEps);
}

TEST_F(TweenTest, ZeroDurationCompletesOnTheNextUpdate) {
    int completions = 0;
    // Completion waits for the next update instead of happening inside Move, which leaves time to
    // attach the callback even with no duration.
    Tween::Move(node, {1, 2, 3}, 0.f).OnComplete([&] { ++completions; });
    Run(1);
    ExpectNear(node->position(), {1, 2, 3});
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, FollowsTheScaledFrameTime) {
    world.timeScale = 0.5f;
    Tween::MoveX(node, 1.f, 1.f).SetEase(Ease::Linear);
    // Two frames of 0.25 s at half speed advance the tween by 0.25 s, a quarter of its way.
    Run(2);
    EXPECT_NEAR(node->position().x, 0.25f, kEps);
}

// ---------------------------------------------------------------- callbacks that change the tweens

TEST_F(TweenTest, CallbacksMayStartAndKillTweens) {
    Node* b = world.CreateNode("b");
    int bDone = 0, chainedDone = 0;
    Tween::Move(b, {0, 8, 0}, 1.f).OnComplete([&] { ++bDone; });
    // Declared outside the callback that assigns it, so the new tween can be checked after the
    // frame that started it.
    TweenHandle chained;
    Tween::MoveX(node, 1.f, 0.25f).OnComplete([&] {
        Tween::Kill(b);
        chained =
            Tween::MoveX(node, 3.f, 0.5f).SetEase(Ease::Linear).OnComplete([&] { ++chainedDone; });
    });
    Run(1);  // the first move ends; the chained one waits for the next frame
    EXPECT_FLOAT_EQ(node->position().x, 1.f);
    EXPECT_TRUE(chained.IsActive());
    // Read after the kill instead of assumed, so the test does not depend on whether b's tween was
    // updated before it was killed in that frame.
    float bY = b->position().y;
    Run(1);
    EXPECT_NEAR(node->position().x, 2.f, kEps);
    Run(2);
    EXPECT_EQ(chainedDone, 1);
    EXPECT_EQ(bDone, 0);
    EXPECT_FLOAT_EQ(b->position().y, bY);
}

TEST_F(TweenTest, UpdateCallbackMayKillItsOwnTween) {
    int updates = 0, completions = 0;
    TweenHandle h;
    // The callback captures h by reference and first runs in a frame, by which time h has been
    // assigned. Killing with completion from inside the update must call OnComplete once and must
    // not lead to another update.
    h = Tween::Value(0.f, 1.f, 1.f, [](float) {}).OnUpdate([&] {
        ++updates;
        h.Kill(true);
    });
    h.OnComplete([&] { ++completions; });
    Run(3);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, CompletionDestroyingTheNodeIsSafe) {
    int completions = 0;
    Tween::PunchScale(node, {1, 1, 1}, 0.25f).OnComplete([&] {
        ++completions;
        world.Destroy(node);
        // Starts a tween on a node already marked for destruction. It would need four frames after
        // this one to finish, one more than the test runs, so an active count of zero shows that
        // it went with the node.
        Tween::MoveY(node, 5.f, 1.f);
    });
    Run(4);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(world.tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, NoNodeGivesADeadHandle) {
    // The chained call must also work on a dead handle, and its callback must never run.
    TweenHandle h = Tween::Move(nullptr, {1, 1, 1}, 1.f).OnComplete([] { FAIL(); });
    EXPECT_FALSE(h.IsActive());
    Run(5);
}

// Shakes draw from a sequence of their own, fixed by the world's seed.
TEST(TweenRandom, ShakesFollowTheWorldsSeedAndLeaveTheGamesSequenceAlone) {
    auto shake = [](uint64_t seed) {
        World w(WorldConfig{.seed = seed});
        Node* n = w.CreateNode("n");
        Tween::ShakePosition(n, {1, 1, 1}, 1.f);
        w.RunFrames(10);
        // A fresh generator with the same seed serves as the reference: if the shake had drawn
        // from the world's own sequence, the first numbers would differ.
        Random untouched(seed);
        EXPECT_EQ(w.random().Next(), untouched.Next()) << "seed " << seed;
        return n->localPosition();
    };
    Vector3 a = shake(3);
    // Without this check, a shake that never moved the node would satisfy the equality below.
    EXPECT_NE(a, Vector3{});
    EXPECT_EQ(a, shake(3));
    EXPECT_NE(a, shake(4));
}

}  // namespace
