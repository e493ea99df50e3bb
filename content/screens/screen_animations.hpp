#pragma once
// The animator controllers of the screens between the runs.
#include <memory>

#include "engine/anim/animator_controller.hpp"

namespace sugarloop::content {

// The win screen's pointer: sweeps its local x from `fromX` to `toX` and back every `period`
// seconds, calling "Muptiplier" with each zone's multiplier as it enters the zone.
std::shared_ptr<const engine::AnimatorController> WinPointerController(float fromX, float toX,
                                                                       float period);
// A slow turn about the vertical axis (the 3D previews).
std::shared_ptr<const engine::AnimatorController> SpinController();
// A gentle breathing of the scale (buttons that ask for attention).
std::shared_ptr<const engine::AnimatorController> PulseController();
// The prize box: wobbles while closed; bool "BoxOpen" lifts the lid.
std::shared_ptr<const engine::AnimatorController> PrizeBoxController();
// The store tutorial's hand: taps the cash button, and with bool "HandOut" the close button
// (children "HandCash" and "HandClose", each holding a "Finger" and a "Ripple").
std::shared_ptr<const engine::AnimatorController> TutorialHandController();
// The start hint's finger (child "Finger") drags from side to side.
std::shared_ptr<const engine::AnimatorController> HintHandController();

}  // namespace sugarloop::content
