/*
 * Drives an Animator through a World frame by frame and checks the states, times, node properties
 * and event calls that result. A test builds clips in code, puts them in the states of a
 * controller, adds an Animator with that controller to the fixture's node and then runs frames of
 * known length. Events in a clip call named operations on the same node, where the Listener
 * records them in order. Expected values follow from frame count times frame length, so changing
 * either one in a test means working out its numbers again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"

using namespace engine;

namespace {

// Records the named operations that animation events call on its node.
struct Listener : Behaviour<Listener> {
    // Operation names in the order they were called. Tests compare the whole vector, so a repeated
    // or missing call fails as well as a wrong order.
    std::vector<std::string> calls;
    std::vector<int> zones;
    // Runs after the name has been recorded, so a test can change state or destroy the node from
    // inside an event and still see which call led to it. It may be left empty.
    std::function<void(const std::string&)> onCall;
    void DeclareOperations(Operations& ops) override {
        // The names are string literals, so the pointer each lambda copies stays valid for as long
        // as the operation exists.
        for (const char* name : {"A", "B", "Hit", "Done", "Start", "End"})
            ops.Call(name, [this, name] {
                calls.emplace_back(name);
                if (onCall) onCall(name);
            });
        ops.Call("Zone", [this] {
            // The event is read during the call because CurrentEvent() is null again once the
            // events have run. A -1 in the list means the operation was called with no event under
            // way.
            zones.push_back(Animator::CurrentEvent() ? Animator::CurrentEvent()->intParameter : -1);
        });
    }
};

// Returns a clip without keys or events, which callers add by chaining Key and Event. The shared
// name "clip" does no harm, since tests tell states apart by the name given to the controller.
std::shared_ptr<AnimationClip> Clip(float length, bool loop) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "clip";
    clip->length = length;
    clip->loop = loop;
    return clip;
}

class AnimatorTest : public ::testing::Test {
  protected:
    // Declared first because the initialisers below use it, and members are initialised in order
    // of declaration.
    World world;
    Node* node = world.CreateNode("Unicorn");
    Listener* listener = node->AddComponent<Listener>();
    // Null until Add() runs, so a test has to call Add() before it touches this.
    Animator* animator = nullptr;

    // Idle (looping, still) <-> Hit (1 s, rises to y = 2, events at 0.5 and at its end) on the
    // bool "Hit"; Hit goes back to Idle at its end; the trigger "Go" jumps to Jump from Idle.
    std::shared_ptr<AnimatorController> Controller() {
        // The height between the two keys is linear, y = 2 * time, which later tests use to work
        // out where the node should be.
        auto hit = Clip(1.f, false);
        hit->Key("", AnimatedProperties::LocalPosition, 0.f, Vector3{0, 0, 0})
            .Key("", AnimatedProperties::LocalPosition, 1.f, Vector3{0, 2, 0})
            .Event(0.5f, "Hit")
            .Event(1.f, "Done");
        auto c = std::make_shared<AnimatorController>();
        c->name = "unicorn";
        c->Bool("Hit").Trigger("Go");
        c->State("Idle", Clip(1.f, true)).State("Hit", hit).State("Jump", Clip(1.f, false));
        // There are two ways from Hit to Idle: the bool turning false, or the exit time of 1. A
        // transition with an empty condition list waits on its exit time alone. While "Hit" stays
        // true, Idle leads straight back into Hit.
        c->Transition("Idle", "Hit", {When("Hit")})
            .Transition("Hit", "Idle", {WhenNot("Hit")})
            .Transition("Hit", "Idle", {}, 1.f)
            .Transition("Idle", "Jump", {When("Go")})
            .Transition("Jump", "Idle", {}, 1.f);
        return c;
    }
    // The Animator goes on the node that already carries the Listener, which is how events reach
    // it. The pointer is both stored for the test and returned.
    Animator* Add(std::shared_ptr<const AnimatorController> c) {
        return animator = node->AddComponent<Animator>(std::move(c));
    }
    // At the default step ten frames make one second, the length of the clips used here.
    void Run(int frames, float dt = 0.1f) { world.RunFrames(frames, dt); }
};

// ---------------------------------------------------------------- parameters and transitions

TEST_F(AnimatorTest, BoolParameterMovesBetweenStates) {
    Add(Controller());
    EXPECT_EQ(animator->currentStateName(), "Idle");
    Run(3);
    EXPECT_TRUE(animator->IsInState("Idle"));
    animator->SetBool("Hit", true);
    EXPECT_TRUE(animator->GetBool("Hit"));
    // One frame is enough for the changed parameter to be acted on.
    Run(1);
    EXPECT_EQ(animator->currentStateName(), "Hit");
    Run(2);
    EXPECT_EQ(animator->currentStateName(), "Hit");  // a bool stays true: no re-entry
    animator->SetBool("Hit", false);
    Run(1);
    EXPECT_EQ(animator->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, TriggerIsUsedUpByTheTransitionThatTakesIt) {
    Add(Controller());
    animator->SetTrigger("Go");
    EXPECT_TRUE(animator->IsTriggerSet("Go"));
    Run(1);
    EXPECT_EQ(animator->currentStateName(), "Jump");
    EXPECT_FALSE(animator->IsTriggerSet("Go"));
    // Jump lasts 1 s and 12 frames are 1.2 s, so its exit transition is taken. With the trigger
    // used up, Idle has no reason to leave again.
    Run(12);
    EXPECT_EQ(animator->currentStateName(), "Idle");

    // Set where no transition wants it, a trigger waits until one does.
    animator->SetTrigger("Go");
    Run(1);
    EXPECT_EQ(animator->currentStateName(), "Jump");
    // Jump's one way out has no conditions, so nothing uses the trigger while Jump plays.
    animator->SetTrigger("Go");
    Run(5);
    EXPECT_TRUE(animator->IsTriggerSet("Go"));
    Run(6);  // Jump ends, Idle takes the waiting trigger at once
    EXPECT_EQ(animator->currentStateName(), "Jump");
    EXPECT_FALSE(animator->IsTriggerSet("Go"));

    // Lets the second Jump run out first. The trigger is then set and reset in Idle, the state
    // that would have taken it.
    Run(12);
    animator->SetTrigger("Go");
    animator->ResetTrigger("Go");
    Run(2);
    EXPECT_EQ(animator->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, AnyStateTransitionLeavesEveryStateButItsTarget) {
    auto c = Controller();
    // The controller is extended before Add(), which takes it as const.
    c->Trigger("Poke").State("Poked", Clip(1.f, false));
    c->Transition(kAnyState, "Poked", {When("Poke")});
    Add(c);
    animator->SetBool("Hit", true);
    Run(2);
    ASSERT_EQ(animator->currentStateName(), "Hit");
    animator->SetTrigger("Poke");
    Run(3);
    EXPECT_EQ(animator->currentStateName(), "Poked");
    // The frame that takes the transition already counts towards the new state: 3 frames of 0.1 s
    // give 0.3 s, not 0.2 s.
    EXPECT_NEAR(animator->stateTime(), 0.3f, 1e-4f);
    animator->SetTrigger("Poke");  // no restart of the state it leads to
    Run(1);
    EXPECT_NEAR(animator->stateTime(), 0.4f, 1e-4f);
    // A trigger is cleared by the transition that takes it. None did here, so it is still set.
    EXPECT_TRUE(animator->IsTriggerSet("Poke"));
}

TEST_F(AnimatorTest, ExitTimeWaitsForTheEndOfTheClipAndCarriesTheRestOn) {
    Add(Controller());
    animator->Play("Jump");
    // Play enters the state without using up a frame, so 9 frames reach 0.9 s, just short of the
    // end.
    Run(9);
    EXPECT_EQ(animator->currentStateName(), "Jump");
    Run(1, 0.25f);  // 1.15 s: Jump ends at 1 s, Idle has played 0.15 s
    EXPECT_EQ(animator->currentStateName(), "Idle");
    EXPECT_NEAR(animator->stateTime(), 0.15f, 1e-4f);
}

TEST_F(AnimatorTest, SpeedScalesTheAnimatorTime) {
    Add(Controller());
    animator->Play("Jump");
    animator->speed = 2.f;
    Run(4);
    // 4 frames * 0.1 s * speed 2 = 0.8 s. Two more frames make 1.2 s, past Jump's end at 1 s.
    EXPECT_NEAR(animator->stateTime(), 0.8f, 1e-4f);
    Run(2);
    EXPECT_EQ(animator->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, DisabledAnimatorStandsStill) {
    Add(Controller());
    animator->SetBool("Hit", true);
    // Three frames put the clip at about 0.3 s and y at about 0.6, before the first event at 0.5
    // s. That is why no calls are expected below.
    Run(3);
    float y = node->localPosition().y;
    float t = animator->stateTime();
    ASSERT_GT(y, 0.f);
    animator->SetEnabled(false);
    animator->SetBool("Hit", false);
    // A height the clip cannot produce. If the disabled animator still wrote its keys, the 9 would
    // be overwritten.
    node->SetLocalPosition({0, 9, 0});
    // Two seconds would pass both events and the exit time if the clip were still running.
    Run(20);
    EXPECT_EQ(animator->currentStateName(), "Hit");
    EXPECT_FLOAT_EQ(animator->stateTime(), t);
    EXPECT_FLOAT_EQ(node->localPosition().y, 9.f);
    EXPECT_TRUE(listener->calls.empty());
    animator->SetEnabled(true);  // resumes where it stopped
    // Set back before the next frame, so the false written while disabled does not lead to Idle.
    animator->SetBool("Hit", true);
    Run(1);
    EXPECT_EQ(animator->currentStateName(), "Hit");
    EXPECT_NEAR(animator->stateTime(), t + 0.1f, 1e-4f);
    // The clip takes the node over again: y follows the keys from the resumed time and the 9 set
    // by hand is gone.
    EXPECT_NEAR(node->localPosition().y, 2.f * (t + 0.1f), 1e-4f);
}

TEST_F(AnimatorTest, DeactivatedNodeAndCopiesStartOver) {
    Add(Controller());
    animator->SetBool("Hit", true);
    Run(3);
    ASSERT_EQ(animator->currentStateName(), "Hit");

    // A copy shares the controller but not the progress: it starts in the first state with its
    // parameters at their defaults.
    Node* copy = world.Instantiate(*node);
    auto* copied = copy->GetComponent<Animator>();
    EXPECT_EQ(copied->currentStateName(), "Idle");
    EXPECT_FALSE(copied->GetBool("Hit"));
    EXPECT_EQ(copied->controller(), animator->controller());

    // No frame runs between these calls and the checks, so the reset has to happen within them.
    // SetEnabled differs: it keeps the state and the time.
    node->SetActive(false);
    node->SetActive(true);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    EXPECT_FALSE(animator->GetBool("Hit"));
}

TEST_F(AnimatorTest, UnknownNamesLogAndChangeNothing) {
    Add(Controller());
    // Has to exist before the faulty calls, since it collects the lines they log.
    Log::Capture capture;
    animator->SetBool("Hti", true);
    animator->SetTrigger("Hit");  // a bool, not a trigger
    animator->Play("Missing");
    EXPECT_TRUE(capture.Contains("Hti"));
    EXPECT_TRUE(capture.Contains("not a trigger"));
    EXPECT_TRUE(capture.Contains("Missing"));
    EXPECT_FALSE(animator->GetBool("Hit"));
    // Had either call set the bool "Hit", these frames would have moved the animator out of Idle.
    Run(2);
    EXPECT_EQ(animator->currentStateName(), "Idle");
}

// ---------------------------------------------------------------- keyed properties

struct KeyCase {
    // Becomes part of the test's name, so it may hold letters, digits and underscores but no
    // spaces.
    const char* name;
    // Child names joined by slashes, starting below the animated node. An empty path means that
    // node itself.
    std::string path;
    std::string_view property;
    // The components a track may write. With AxisX alone, y and z keep the values the node already
    // has.
    uint8_t axes;
    std::vector<Keyframe> keys;
    std::function<Vector3(Node&)> read;
    // Expected values at 0.25 s and at 1.5 s, the second being after the clip has ended.
    Vector3 atQuarter, atEnd;
};

// Deriving from the fixture gives each row of the table its own world, node and animator.
class ClipKeys : public AnimatorTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ClipKeys, InterpolateBetweenKeysAndHoldTheLast) {
    const KeyCase& k = GetParam();
    Node* body = world.CreateNode("Body", node);
    Node* arm = world.CreateNode("Arm", body);
    // Gives the x-only case a height to preserve. It expects y to be 7 still after x has been
    // animated.
    node->SetPosition({0, 7, 0});
    auto clip = Clip(1.f, false);
    for (const Keyframe& key : k.keys) clip->Key(k.path, k.property, key.time, key.value, k.axes);
    auto c = std::make_shared<AnimatorController>();
    c->State("S", clip);
    Add(c);
    // Covers just the paths used in the table; a path other than "" or "Body" is read from the
    // arm.
    Node* target = k.path.empty() ? node : k.path == "Body" ? body : arm;
    auto expect = [&](Vector3 want) {
        Vector3 got = k.read(*target);
        EXPECT_NEAR(got.x, want.x, 1e-3f);
        EXPECT_NEAR(got.y, want.y, 1e-3f);
        EXPECT_NEAR(got.z, want.z, 1e-3f);
    };
    Run(1, 0.25f);
    expect(k.atQuarter);
    // Five more steps reach 1.5 s, half a second past the end, so the last key has to be held.
    Run(5, 0.25f);
    expect(k.atEnd);
}

// The values at 0.25 s are worked out by hand. ChildScale is halfway to its key at 0.5 s, so 1 and
// 3 give 2. KeysStartLate is still before its first key and takes that key's value.
// ActiveFlagSteps does not blend: it stays 0 until the key at 0.9 s.
INSTANTIATE_TEST_SUITE_P(Table, ClipKeys,
                         ::testing::Values(KeyCase{"LocalPosition",
                                                   "",
                                                   AnimatedProperties::LocalPosition,
                                                   AllAxes,
                                                   {{0, {0, 0, 0}}, {1, {2, 4, 0}}},
                                                   [](Node& n) { return n.localPosition(); },
                                                   {0.5f, 1, 0},
                                                   {2, 4, 0}},
                                           KeyCase{
                                               "ChildScale",
                                               "Body",
                                               AnimatedProperties::LocalScale,
                                               AllAxes,
                                               {{0, {1, 1, 1}}, {0.5f, {3, 3, 3}}, {1, {1, 2, 1}}},
                                               [](Node& n) { return n.localScale(); },
                                               {2, 2, 2},
                                               {1, 2, 1}},
                                           KeyCase{"GrandchildEuler",
                                                   "Body/Arm",
                                                   AnimatedProperties::LocalEulerAngles,
                                                   AllAxes,
                                                   {{0, {0, 0, 0}}, {1, {0, 0, 80}}},
                                                   [](Node& n) { return n.localEulerAngles(); },
                                                   {0, 0, 20},
                                                   {0, 0, 80}},
                                           KeyCase{"WorldPositionXOnly",
                                                   "",
                                                   AnimatedProperties::Position,
                                                   AxisX,
                                                   {{0, {0, 0, 0}}, {1, {4, 0, 0}}},
                                                   [](Node& n) { return n.position(); },
                                                   {1, 7, 0},
                                                   {4, 7, 0}},
                                           KeyCase{"KeysStartLate",
                                                   "Body",
                                                   AnimatedProperties::LocalPosition,
                                                   AllAxes,
                                                   {{0.5f, {1, 1, 1}}, {1, {3, 1, 1}}},
                                                   [](Node& n) { return n.localPosition(); },
                                                   {1, 1, 1},
                                                   {3, 1, 1}},
                                           KeyCase{"ActiveFlagSteps",
                                                   "Body",
                                                   AnimatedProperties::Active,
                                                   AllAxes,
                                                   {{0, {0, 0, 0}}, {0.9f, {1, 1, 1}}},
                                                   [](Node& n) {
                                                       // Turns the flag into a vector so that it goes
                                                       // through the same comparison as the other
                                                       // properties.
                                                       return n.activeSelf() ? Vector3::one()
                                                                             : Vector3::zero();
                                                   },
                                                   {0, 0, 0},
                                                   {1, 1, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimatorTest, LoopingClipWrapsItsKeys) {
    auto clip = Clip(1.f, true);
    clip->Key("", AnimatedProperties::LocalPosition, 0.f, Vector3{0, 0, 0})
        .Key("", AnimatedProperties::LocalPosition, 1.f, Vector3{4, 0, 0});
    auto c = std::make_shared<AnimatorController>();
    c->State("Swing", clip);
    Add(c);
    // 1.25 s is 0.25 s into the second pass, so x = 0.25 * 4 = 1. A clip that held its last key
    // would give 4.
    Run(5, 0.25f);
    EXPECT_NEAR(node->localPosition().x, 1.f, 1e-3f);
}

TEST_F(AnimatorTest, MissingChildIsReportedOnceAndSkipped) {
    auto clip = Clip(1.f, false);
    clip->Key("Nobody", AnimatedProperties::LocalScale, 0.f, Vector3{2, 2, 2});
    // Comes after the broken track, so it shows that one missing child does not stop the tracks
    // behind it.
    clip->Key("", AnimatedProperties::LocalScale, 0.f, Vector3{3, 3, 3});
    auto c = std::make_shared<AnimatorController>();
    c->State("S", clip);
    Log::Capture capture;
    Add(c);
    // Three frames, so a report made on each frame would be counted three times.
    Run(3);
    EXPECT_EQ(
        std::count_if(capture.lines().begin(), capture.lines().end(),
                      [](const std::string& l) { return l.find("Nobody") != std::string::npos; }),
        1);
    EXPECT_FLOAT_EQ(node->localScale().x, 3.f);
}

// Each track's property is looked up once, and again after a property is registered or the
// controller changes.
TEST_F(AnimatorTest, TracksFollowPropertiesRegisteredLaterAndNewControllers) {
    auto clip = Clip(1.f, true);
    // No property of this name is registered yet, so the first two frames leave z at 0.
    clip->Key("", "test.depthLater", 0.f, Vector3{5, 0, 0});
    auto c = std::make_shared<AnimatorController>();
    c->State("S", clip);
    Log::Capture capture;
    Add(c);
    Run(2);
    EXPECT_EQ(node->localPosition().z, 0.f);
    AnimatedProperties::Register(
        "test.depthLater", {[](const Node& n) {
                                return Vector3{n.localPosition().z, 0, 0};
                            },
                            [](Node& n, Vector3 v) {
                                // Writes z alone and carries the current x and y over. The single
                                // number travels in the x component of the key.
                                n.SetLocalPosition({n.localPosition().x, n.localPosition().y, v.x});
                            }});
    Run(1);
    EXPECT_EQ(node->localPosition().z, 5.f);

    auto other = Clip(1.f, true);
    other->Key("", AnimatedProperties::LocalScale, 0.f, Vector3{2, 2, 2});
    auto d = std::make_shared<AnimatorController>();
    d->State("T", other);
    animator->SetController(d);
    Run(1);
    EXPECT_EQ(node->localScale(), (Vector3{2, 2, 2}));
    // The new controller has no track for the depth, and the value written last stays on the node.
    EXPECT_EQ(node->localPosition().z, 5.f);
}

// ---------------------------------------------------------------- events

TEST_F(AnimatorTest, EventsFireOncePerPassInTimeOrder) {
    auto clip = Clip(1.f, true);
    // Added in reverse order on purpose: the calls have to follow the event times, not the order
    // of these lines.
    clip->Event(0.75f, "B").Event(0.25f, "A");
    auto c = std::make_shared<AnimatorController>();
    c->State("Loop", clip);
    Add(c);
    Run(25);  // 2.5 s
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"A", "B", "A", "B", "A"}));
    listener->calls.clear();
    // The frame runs from 2.5 s to 4.5 s and passes 2.75 (B), 3.25 (A), 3.75 (B) and 4.25 (A).
    world.Frame(2.f);  // one long frame passes four event times
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"B", "A", "B", "A"}));
}

TEST_F(AnimatorTest, ClipThatDoesNotLoopFiresItsEventsOnce) {
    auto clip = Clip(1.f, false);
    // Events on both edges of the clip: the one at 0 belongs to the first frame, the one at 1 to
    // the frame that reaches the end.
    clip->Event(0.f, "Start").Event(1.f, "End");
    auto c = std::make_shared<AnimatorController>();
    c->State("Once", clip);
    Add(c);
    Run(1);
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"Start"}));
    Run(30);
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"Start", "End"}));
    animator->Play("Once");  // played again: a new pass
    Run(11);
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"Start", "End", "Start", "End"}));
}

TEST_F(AnimatorTest, EventAtTheEndFiresBeforeTheExitTransition) {
    Add(Controller());
    animator->SetBool("Hit", true);
    // "Hit" is still true, so Idle leads back into Hit after the exit. The 1.2 s end well before a
    // second pass could reach its event at 0.5 s.
    Run(12);  // the whole clip plays; the exit time ends it
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"Hit", "Done"}));
}

TEST_F(AnimatorTest, EventCarriesItsParameter) {
    auto clip = Clip(1.f, false);
    clip->Event(0.2f, "Zone", 2).Event(0.4f, "Zone", 3).Event(0.6f, "Zone", 5);
    auto c = std::make_shared<AnimatorController>();
    c->State("Swing", clip);
    Add(c);
    Run(10);
    EXPECT_EQ(listener->zones, (std::vector<int>{2, 3, 5}));
    // The current event exists only while its operation runs, so an operation must read what it
    // needs before it returns.
    EXPECT_EQ(Animator::CurrentEvent(), nullptr);
}

TEST_F(AnimatorTest, UnknownEventLogsAnErrorAndDoesNothing) {
    auto clip = Clip(1.f, false);
    clip->Event(0.25f, "Nope").Event(0.5f, "A");
    auto c = std::make_shared<AnimatorController>();
    c->State("S", clip);
    Add(c);
    Log::Capture capture;
    Run(10);
    EXPECT_TRUE(capture.Contains("Nope"));
    // An event that matches no operation is skipped, and the later one still fires.
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"A"}));
}

TEST_F(AnimatorTest, EventThatChangesStateStopsTheRestOfThePass) {
    auto clip = Clip(1.f, false);
    clip->Event(0.2f, "A").Event(0.3f, "B");
    auto c = std::make_shared<AnimatorController>();
    c->State("S", clip).State("Other");
    Add(c);
    listener->onCall = [&](const std::string& name) {
        // Changes the state while the animator is still working through the events of this frame.
        if (name == "A") animator->Play("Other");
    };
    // A single frame covers both event times, so B is missing because the state changed, not
    // because its time was not reached.
    world.Frame(0.5f);
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"A"}));
    EXPECT_EQ(animator->currentStateName(), "Other");
}

TEST_F(AnimatorTest, EventMayDestroyTheNode) {
    auto clip = Clip(1.f, true);
    clip->Event(0.1f, "A").Event(0.2f, "B");
    auto c = std::make_shared<AnimatorController>();
    c->State("S", clip);
    Add(c);
    // Destroys the node that owns both the running animator and the listener being called. The
    // fixture's raw pointers must not be used after the frames below.
    listener->onCall = [&](const std::string&) { world.Destroy(node); };
    // A reference that turns false once the node is gone, which a raw pointer could not show.
    NodeRef ref = node;
    Run(5);
    EXPECT_FALSE(ref);
}

}  // namespace
