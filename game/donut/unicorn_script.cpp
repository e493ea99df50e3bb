/*
 * Turns the unicorn's animation events, registered by name as operations, into scene changes: the
 * hit event swaps the unicorn for its particle node and reports the position to the current
 * DonutHost, and the completion event hides the rod and stick.
 */
#include "game/donut/unicorn_script.hpp"

#include "game/donut/donut_feedback.hpp"
#include "game/state/donut_host.hpp"

namespace sugarloop {

void UnicornScript::DeclareOperations(engine::Operations& ops) {
    ops.Call("UnicornHitEvent", [this] { UnicornHitEvent(); });
    ops.Call("AnimCompletetEvent", [this] { AnimCompletetEvent(); });
}

void UnicornScript::UnicornHitEvent() {
    donut_feedback::SetActive(Unicorn, false);
    donut_feedback::SetActive(UnicornParticle, true);
    // Without a Unicorn node there is no position, so no hit is reported.
    if (Unicorn) Hit(Unicorn->position());
}

void UnicornScript::Hit(engine::Vector3 pos) {
    if (DonutHost* host = DonutHost::Current.get()) host->UnicornHit(pos);
}

void UnicornScript::AnimCompletetEvent() {
    PlaySound(SoundKey::s_special);
    donut_feedback::SetActive(UnicornRod, false);
    donut_feedback::SetActive(Stick, false);
}

}  // namespace sugarloop
