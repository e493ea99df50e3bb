/*
 * Builds animator controllers in code from keyframed clips. Each builder makes its clips, adds
 * keys by node path, property and time, registers the clips as states and returns a freshly built
 * controller through a pointer to const, so callers can attach it but not edit it. An empty path
 * means the node that carries the animator, and other paths name nodes below it, so those names
 * must match what the screen builders create. The prize box and the tutorial hand switch between
 * states through a bool; the other controllers run a single looping clip.
 */
#include "content/screens/screen_animations.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/anim/animation_clip.hpp"
#include "game/screens/win_multiplier.hpp"
#include "game/screens/win_pointer_geometry.hpp"

namespace sugarloop::content {

using engine::AnimationClip;
using engine::AnimatorController;
using engine::Vector3;
using engine::When;
using engine::WhenNot;
namespace P = engine::AnimatedProperties;

std::shared_ptr<const AnimatorController> WinPointerController(float fromX, float toX,
                                                               float period) {
    auto clip = AnimationClip::Make("Swing", period, true);
    // The sweep out and the sweep back take half the period each. The last key repeats the first,
    // so the loop restarts without a jump.
    const float half = period * 0.5f;
    clip->Key("", P::LocalPosition, 0.f, Vector3{fromX, 0, 0}, engine::AxisX)
        .Key("", P::LocalPosition, half, Vector3{toX, 0, 0}, engine::AxisX)
        .Key("", P::LocalPosition, period, Vector3{fromX, 0, 0}, engine::AxisX);
    // Zone edges lie every zone width from the origin; an event fires where the pointer crosses
    // one.
    namespace G = WinPointerGeometry;
    // No edge is crossed at time 0, so the zone under the starting point is announced explicitly,
    // and again at each loop.
    std::vector<std::pair<float, int>> events{{0.f, WinMultiplier::MultiplierAt(fromX)}};
    // Walks the edges from right to left, starting one zone width left of the origin. The zone
    // width must be positive, or the walk would not come down to `fromX`.
    for (float edge = G::kOriginX - G::kZoneWidth; edge > fromX; edge -= G::kZoneWidth) {
        // Edges beyond the sweep are skipped, not the end of the walk, because later ones lie
        // further left. This also keeps the division below from zero: if `toX` equals `fromX`, no
        // edge gets past this test.
        if (edge >= toX) continue;
        // Assumes constant speed between the keys. With a sweep from -300 to 300 and a period of
        // 2, an edge at 0 is met at 1 * 300 / 600 = 0.5 s and again on the way back at 2 - 0.5 =
        // 1.5 s.
        const float t = half * (edge - fromX) / (toX - fromX);
        // Sampling one unit past the edge, in the direction of travel, gives the zone being
        // entered, whichever zone the edge itself counts to.
        events.emplace_back(t, WinMultiplier::MultiplierAt(edge + 1.f));           // rightwards
        events.emplace_back(period - t, WinMultiplier::MultiplierAt(edge - 1.f));  // leftwards
    }
    // The loop adds an outward and a return event per edge, from the right, so the times are
    // mixed. Pairs sort by time first.
    std::sort(events.begin(), events.end());
    for (const auto& [t, m] : events) clip->Event(t, "Muptiplier", m);
    auto c = std::make_shared<AnimatorController>();
    c->name = "WinPointer";
    c->State("Swing", clip);
    return c;
}

std::shared_ptr<const AnimatorController> SpinController() {
    auto spin = AnimationClip::Make("Spin", 6.f, true);
    // A full turn in 6 s. 360 degrees is the same pose as 0, so the loop has no visible seam.
    spin->Key("", P::LocalEulerAngles, 0.f, Vector3{0, 0, 0})
        .Key("", P::LocalEulerAngles, 3.f, Vector3{0, 180, 0})
        .Key("", P::LocalEulerAngles, 6.f, Vector3{0, 360, 0});
    auto c = std::make_shared<AnimatorController>();
    c->name = "Spin";
    c->State("Spin", spin);
    return c;
}

std::shared_ptr<const AnimatorController> PulseController() {
    auto pulse = AnimationClip::Make("Pulse", 0.9f, true);
    pulse->Key("", P::LocalScale, 0.f, Vector3{1, 1, 1})
        .Key("", P::LocalScale, 0.45f, Vector3{1.08f, 1.08f, 1})
        .Key("", P::LocalScale, 0.9f, Vector3{1, 1, 1});
    auto c = std::make_shared<AnimatorController>();
    c->name = "Pulse";
    c->State("Pulse", pulse);
    return c;
}

std::shared_ptr<const AnimatorController> PrizeBoxController() {
    auto wobble = AnimationClip::Make("Wobble", 1.2f, true);
    wobble->Key("", P::LocalEulerAngles, 0.f, Vector3{0, 0, 0})
        .Key("", P::LocalEulerAngles, 0.3f, Vector3{0, 0, 6})
        .Key("", P::LocalEulerAngles, 0.6f, Vector3{0, 0, 0})
        .Key("", P::LocalEulerAngles, 0.9f, Vector3{0, 0, -6})
        .Key("", P::LocalEulerAngles, 1.2f, Vector3{0, 0, 0});
    auto open = AnimationClip::Make("Open", 0.3f, false);
    // Wobble can be left in mid-tilt, up to 6 degrees either way, so Open sets the root upright
    // before it grows and the lid rises from 110 to 230.
    open->Key("", P::LocalEulerAngles, 0.f, Vector3{0, 0, 0})
        .Key("", P::LocalScale, 0.f, Vector3{1, 1, 1})
        .Key("", P::LocalScale, 0.3f, Vector3{1.2f, 1.2f, 1})
        .Key("Lid", P::LocalPosition, 0.f, Vector3{0, 110, 0})
        .Key("Lid", P::LocalPosition, 0.3f, Vector3{0, 230, 0});
    auto closed = AnimationClip::Make("Closed", 0.1f, false);
    // Undoes what Open left behind: the scale of 1.2 and the raised lid.
    closed->Key("", P::LocalScale, 0.f, Vector3{1, 1, 1})
        .Key("Lid", P::LocalPosition, 0.f, Vector3{0, 110, 0});
    auto c = std::make_shared<AnimatorController>();
    c->name = "PrizeBox";
    c->Bool("BoxOpen").State("Wobble", wobble).State("Open", open).State("Closed", closed);
    c->Transition("Wobble", "Open", {When("BoxOpen")});
    c->Transition("Open", "Closed", {WhenNot("BoxOpen")});
    // This transition has no condition, so a closed box returns to its wobble without another
    // change of "BoxOpen".
    c->Transition("Closed", "Wobble", {}, 1.f);
    return c;
}

namespace {

// A finger that taps: it comes down onto its target, presses (a ring spreads from the tip) and
// lifts again. `holder` is the child that carries the finger and the ring.
void Tap(AnimationClip& clip, const std::string& holder, const char* other) {
    // Paths are relative to the animator's node, for example "HandCash/Finger".
    const std::string finger = holder + "/Finger", ripple = holder + "/Ripple";
    // Each clip switches its own holder on and the other off, so changing state needs no separate
    // clean-up. The finger is down from 0.3 to 0.5 s and back up at 1 s, while the ring shows from
    // 0.3 to 0.8 s, so the clip must last at least 1 s.
    clip.Key(holder, P::Active, 0.f, 1.f)
        .Key(other, P::Active, 0.f, 0.f)
        .Key(finger, P::LocalPosition, 0.f, Vector3{12, 34, 0})
        .Key(finger, P::LocalPosition, 0.3f, Vector3{0, 0, 0})
        .Key(finger, P::LocalPosition, 0.5f, Vector3{0, 0, 0})
        .Key(finger, P::LocalPosition, 1.f, Vector3{12, 34, 0})
        .Key(finger, P::LocalScale, 0.f, Vector3{1, 1, 1})
        .Key(finger, P::LocalScale, 0.3f, Vector3{0.9f, 0.9f, 1})
        .Key(finger, P::LocalScale, 0.5f, Vector3{0.9f, 0.9f, 1})
        .Key(finger, P::LocalScale, 1.f, Vector3{1, 1, 1})
        .Key(ripple, P::Active, 0.f, 0.f)
        .Key(ripple, P::Active, 0.3f, 1.f)
        .Key(ripple, P::Active, 0.8f, 0.f)
        .Key(ripple, P::LocalScale, 0.3f, Vector3{0.3f, 0.3f, 1})
        .Key(ripple, P::LocalScale, 0.8f, Vector3{1.3f, 1.3f, 1});
}

}  // namespace

std::shared_ptr<const AnimatorController> TutorialHandController() {
    auto atCash = AnimationClip::Make("AtCash", 1.f, true);
    Tap(*atCash, "HandCash", "HandClose");
    auto atClose = AnimationClip::Make("AtClose", 1.f, true);
    Tap(*atClose, "HandClose", "HandCash");
    auto c = std::make_shared<AnimatorController>();
    c->name = "TutorialHand";
    c->Bool("HandOut").State("AtCash", atCash).State("AtClose", atClose);
    // The two conditions are opposites, so the hand follows "HandOut" in both directions.
    c->Transition("AtCash", "AtClose", {When("HandOut")});
    c->Transition("AtClose", "AtCash", {WhenNot("HandOut")});
    return c;
}

std::shared_ptr<const AnimatorController> HintHandController() {
    // The finger on the start hint drags from side to side, as the player steers.
    auto sway = AnimationClip::Make("Sway", 2.4f, true);
    // 150 units in 0.6 s, then 300 in 1.2 s, then 150 in 0.6 s: an average of 250 units a second
    // on every leg, with the loop closing at the middle.
    sway->Key("Finger", P::LocalPosition, 0.f, Vector3{0, 0, 0})
        .Key("Finger", P::LocalPosition, 0.6f, Vector3{-150, 0, 0})
        .Key("Finger", P::LocalPosition, 1.8f, Vector3{150, 0, 0})
        .Key("Finger", P::LocalPosition, 2.4f, Vector3{0, 0, 0});
    auto c = std::make_shared<AnimatorController>();
    c->name = "HintHand";
    c->State("Sway", sway);
    return c;
}

}  // namespace sugarloop::content
