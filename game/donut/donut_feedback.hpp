#pragma once
// Feedback the donuts and the chain share: haptics, the main camera's shake, the kitchen's
// materials and a few small node helpers. Sounds are asked for by key (PlaySound).
#include <memory>
#include <string_view>

#include "engine/audio/haptics.hpp"
#include "engine/core/node.hpp"
#include "engine/core/world.hpp"
#include "game/state/game_constants.hpp"

namespace engine {
class Material;
}

namespace sugarloop {

class dg_cameraShake;

namespace donut_feedback {

inline bool Contains(std::string_view text, std::string_view fragment) {
    return text.find(fragment) != std::string_view::npos;
}

inline void Haptic(engine::HapticKind kind) {
    engine::World::Current().haptics().Play(kind);
}

// The shake component on the main camera's node.
dg_cameraShake* MainCameraShake();

inline void SetActive(const engine::NodeRef& n, bool on) {
    if (n) n->SetActive(on);
}

// The level controller's donut material at `index`, or null (and a log line) when the gate asks
// for one the scene does not have.
std::shared_ptr<engine::Material> DonutMaterial(int index);

inline bool ActiveInHierarchy(const engine::NodeRef& n) {
    return n && n->activeInHierarchy();
}

}  // namespace donut_feedback
}  // namespace sugarloop
