#pragma once
// Feedback the chain and the donuts share: GameManager's sounds, haptics, the main camera's
// shake, and two small node helpers.
#include <string_view>

#include "engine/audio/haptics.hpp"
#include "engine/core/world.hpp"
#include "game/flow/game_manager.hpp"

namespace sugarloop {

class dg_cameraShake;

namespace feedback {

inline bool Contains(std::string_view text, std::string_view fragment) {
    return text.find(fragment) != std::string_view::npos;
}

// Plays one of GameManager's clips through the sound manager.
void PlaySound(SoundClip GameManager::*clip);

inline void Haptic(engine::HapticKind kind) { engine::World::Current().haptics().Play(kind); }

// The shake component on the main camera's node.
dg_cameraShake* MainCameraShake();

inline void SetActive(const engine::NodeRef& n, bool on) {
    if (n) n->SetActive(on);
}

}  // namespace feedback
}  // namespace sugarloop
