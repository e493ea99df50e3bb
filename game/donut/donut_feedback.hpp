#pragma once
// Small helpers the donut components share: sounds, haptics, the camera shake, name tests.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/audio/haptics.hpp"
#include "engine/core/world.hpp"
#include "game/flow/game_manager.hpp"

namespace engine {
class Material;
}

namespace sugarloop {

class dg_cameraShake;

namespace donut_feedback {

inline bool Contains(std::string_view text, std::string_view fragment) {
    return text.find(fragment) != std::string_view::npos;
}

// Plays one of GameManager's clips through the sound manager.
void PlaySound(SoundClip GameManager::*clip);

inline void Haptic(engine::HapticKind kind) { engine::World::Current().haptics().Play(kind); }

// GameManager's donut material at `index`, or null (and a log line) when the gate asks for one
// the scene does not have.
std::shared_ptr<engine::Material> DonutMaterial(int index);

// The shake component on the main camera's node.
dg_cameraShake* MainCameraShake();

inline void SetActive(const engine::NodeRef& n, bool on) {
    if (n) n->SetActive(on);
}

inline bool ActiveInHierarchy(const engine::NodeRef& n) { return n && n->activeInHierarchy(); }

}  // namespace donut_feedback
}  // namespace sugarloop
