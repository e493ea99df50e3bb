/*
 * Passes the zone events of the swing animation on to the win panel, which receives the zone's
 * multiplier and the colour to draw its amount in.
 */
#include "game/screens/win_pointer_curved.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/required.hpp"
#include "game/screens/win_multiplier.hpp"

namespace sugarloop {

engine::Color WinPointerCurved::ZoneColor(int a) {
    switch (a) {
        case 2:
            return {0.f, 0.5f, 1.f, 1.f};
        case 3:
            return {0.f, 1.f, 0.f, 1.f};
        case 4:
            return {1.f, 0.75f, 0.f, 1.f};
        case 5:
            return {1.f, 0.f, 0.f, 1.f};
        default:
            return {1.f, 1.f, 1.f, 1.f};
    }
}

void WinPointerCurved::Muptiplier(int a) {
    WinMultiplier* panel = _Pannel.get();
    if (!engine::Required(panel, *this, "_Pannel")) return;
    panel->multiplyVal = a;
    panel->textColor = ZoneColor(a);
}

void WinPointerCurved::DeclareOperations(engine::Operations& ops) {
    ops.Call("Muptiplier", [this] {
        const engine::AnimationEvent* e = engine::Animator::CurrentEvent();
        // With no current event the multiplier passed on is 0, which ZoneColor answers with white
        // through its default case.
        Muptiplier(e ? e->intParameter : 0);
    });
}

}  // namespace sugarloop
