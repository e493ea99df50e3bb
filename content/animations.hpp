#pragma once
// The animator controllers of the scenes: the states, parameters and events the game code sets
// and listens for ("Hit", "Eat", "GetDonut", "NoDonut", "End", "Plate"), with small clips.
#include <memory>

#include "engine/anim/animator_controller.hpp"

namespace sugarloop::content {

using ControllerPtr = std::shared_ptr<const engine::AnimatorController>;

// A parent that sweeps its local x between two values and back, `period` seconds a cycle.
// With from == to it stands still.
ControllerPtr SweepController(float fromX, float toX, float period);
// The thief: bool "Eat" plays a grab with its hand.
ControllerPtr ThiefController();
// A customer: trigger "GetDonut" (takes the donut), bool "NoDonut" (sulks).
ControllerPtr CustomerController();
// The face character's head: bool "End" turns it towards the track.
ControllerPtr FaceController();
// The cake's block holder: trigger "GetDonut" gives the block column a bounce.
ControllerPtr CakeBlocksController();
// The plate gate's plates: trigger "Plate".
ControllerPtr PlateController();
// The unicorn: bool "Hit" swings the rod; events "UnicornHitEvent" at the hit and
// "AnimCompletetEvent" at the end.
ControllerPtr UnicornController();

// Times of the unicorn clip's events, in seconds after "Hit" is set.
inline constexpr float kUnicornHitTime = 0.4f;
inline constexpr float kUnicornDoneTime = 0.95f;
inline constexpr float kUnicornClipLength = 1.0f;

}  // namespace sugarloop::content
