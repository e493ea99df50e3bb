/*
 * Builds small state machines in code for the moving things of a level. Each function makes a
 * fresh controller, fills clips with keys, attaches them to named states and links the states by
 * parameters, then hands it out as pointer to const, so setup has to be finished before the
 * return. State, parameter, node and event names are plain strings that must match what the scenes
 * and game code use.
 */
#include "content/animations.hpp"

#include "engine/anim/animation_clip.hpp"

namespace sugarloop::content {

using engine::AnimationClip;
using engine::AnimatorController;
using engine::Vector3;
using engine::When;
using engine::WhenNot;
namespace P = engine::AnimatedProperties;

ControllerPtr SweepController(float fromX, float toX, float period) {
    auto c = std::make_shared<AnimatorController>();
    c->name = "Sweep";
    // Equal ends or a period of zero or less leave a lone state without a clip, so no keys are
    // made with a zero or negative time.
    if (fromX == toX || period <= 0.f) {
        c->State("Idle");
        return c;
    }
    auto clip = AnimationClip::Make("Sweep", period, true);
    // From -2 to 2 with period 4 the keys are -2 at 0 s, 2 at 2 s and -2 at 4 s; equal first and
    // last keys let the loop restart without a jump. The AxisX mask keeps the zeros in y and z
    // from overwriting the node's own height and track position.
    clip->Key("", P::LocalPosition, 0.f, Vector3{fromX, 0, 0}, engine::AxisX)
        .Key("", P::LocalPosition, period * 0.5f, Vector3{toX, 0, 0}, engine::AxisX)
        .Key("", P::LocalPosition, period, Vector3{fromX, 0, 0}, engine::AxisX);
    c->State("Sweep", clip);
    return c;
}

ControllerPtr ThiefController() {
    auto c = std::make_shared<AnimatorController>();
    c->name = "Thief";
    auto eat = AnimationClip::Make("Eat", 0.6f, false);
    eat->Key("ThiefHand", P::LocalPosition, 0.f, Vector3{0.9f, 1.4f, 0.f})
        .Key("ThiefHand", P::LocalPosition, 0.3f, Vector3{0.4f, 2.2f, 0.f})
        .Key("ThiefHand", P::LocalPosition, 0.6f, Vector3{0.9f, 1.4f, 0.f});
    c->Bool("Eat").State("Idle").State("Eat", eat);
    c->Transition("Idle", "Eat", {When("Eat")});
    // The way back depends on the bool, so the game has to clear "Eat" before another grab can
    // start.
    c->Transition("Eat", "Idle", {WhenNot("Eat")});
    return c;
}

ControllerPtr CustomerController() {
    auto c = std::make_shared<AnimatorController>();
    c->name = "Customer";
    auto take = AnimationClip::Make("GetDonut", 0.5f, false);
    take->Key("Arm", P::LocalEulerAngles, 0.f, Vector3{0, 0, 0})
        .Key("Arm", P::LocalEulerAngles, 0.5f, Vector3{-70, 0, 0});
    auto sad = AnimationClip::Make("NoDonut", 0.6f, false);
    sad->Key("", P::LocalScale, 0.f, Vector3{1, 1, 1})
        .Key("", P::LocalScale, 0.6f, Vector3{1.1f, 0.85f, 1.1f});
    // Take and Sad have no way out and are entered from Idle alone, so the first reaction is
    // final: a customer who took a donut does not sulk later.
    c->Trigger("GetDonut").Bool("NoDonut").State("Idle").State("Take", take).State("Sad", sad);
    c->Transition("Idle", "Take", {When("GetDonut")});
    c->Transition("Idle", "Sad", {When("NoDonut")});
    return c;
}

ControllerPtr FaceController() {
    auto c = std::make_shared<AnimatorController>();
    c->name = "Face";
    auto end = AnimationClip::Make("End", 0.5f, false);
    end->Key("", P::LocalEulerAngles, 0.f, Vector3{0, 0, 0})
        .Key("", P::LocalEulerAngles, 0.5f, Vector3{15, 0, 0});
    c->Bool("End").State("Idle").State("End", end);
    // Nothing leads back, so clearing "End" does not turn the head away again.
    c->Transition("Idle", "End", {When("End")});
    return c;
}

ControllerPtr CakeBlocksController() {
    auto c = std::make_shared<AnimatorController>();
    c->name = "CakeBlocks";
    auto bounce = AnimationClip::Make("GetDonut", 0.4f, false);
    bounce->Key("", P::LocalScale, 0.f, Vector3{1, 1, 1})
        .Key("", P::LocalScale, 0.2f, Vector3{1.2f, 1.2f, 1.2f})
        .Key("", P::LocalScale, 0.4f, Vector3{1, 1, 1});
    c->Trigger("GetDonut").State("Idle").State("Bounce", bounce);
    c->Transition("Idle", "Bounce", {When("GetDonut")});
    // The empty condition list means no parameter has to be reset for the return to Idle.
    c->Transition("Bounce", "Idle", {}, 1.f);
    return c;
}

ControllerPtr PlateController() {
    auto c = std::make_shared<AnimatorController>();
    c->name = "Plates";
    auto drop = AnimationClip::Make("Plate", 0.3f, false);
    drop->Key("", P::LocalEulerAngles, 0.f, Vector3{0, 0, 0})
        .Key("", P::LocalEulerAngles, 0.15f, Vector3{0, 0, 12})
        .Key("", P::LocalEulerAngles, 0.3f, Vector3{0, 0, 0});
    c->Trigger("Plate").State("Idle").State("Plate", drop);
    // Unlike the cake's bounce, this transition is not tied to Idle.
    c->Transition(std::string(engine::kAnyState), "Plate", {When("Plate")});
    c->Transition("Plate", "Idle", {}, 1.f);
    return c;
}

ControllerPtr UnicornController() {
    auto c = std::make_shared<AnimatorController>();
    c->name = "Unicorn";
    auto hit = AnimationClip::Make("Hit", kUnicornClipLength, false);
    hit->Key("UnicornRod", P::LocalEulerAngles, 0.f, Vector3{0, 0, 0})
        .Key("UnicornRod", P::LocalEulerAngles, kUnicornHitTime, Vector3{0, 0, -80})
        .Key("UnicornRod", P::LocalEulerAngles, kUnicornDoneTime, Vector3{0, 0, -20});
    // Events share their constants with the rod's keys, so the hit is reported at 0.4 s, just as
    // the rod reaches -80 degrees. Keep hit < done < clip length when retiming, so both fall
    // inside the clip.
    hit->Event(kUnicornHitTime, "UnicornHitEvent").Event(kUnicornDoneTime, "AnimCompletetEvent");
    c->Bool("Hit").State("Idle").State("Hit", hit).State("Done");
    c->Transition("Idle", "Hit", {When("Hit")});
    // Done has no exit: one controller instance swings once, even if "Hit" is cleared and set
    // again.
    c->Transition("Hit", "Done", {}, 1.f);
    return c;
}

}  // namespace sugarloop::content
