/*
 * Null-tolerant shortcuts for scene references: an unset one is skipped, so callers need no test
 * of their own.
 */
#pragma once
// Small widget helpers of the level controller's parts.
#include <string>

#include "engine/core/node.hpp"
#include "engine/render/particle_effect.hpp"
#include "engine/ui/text.hpp"

namespace sugarloop::hud {

inline void Show(const engine::NodeRef& n, bool on) {
    if (n) n->SetActive(on);
}

// Too high an index is ignored (3 needs four children), but a negative one is not caught.
inline void ShowChild(const engine::NodeRef& n, int index, bool on) {
    if (n && index < n->childCount()) n->GetChild(index)->SetActive(on);
}

inline void SetText(const engine::Handle<engine::Text>& t, std::string s) {
    if (t) t->text = std::move(s);
}

inline void PlayParticle(const engine::Handle<engine::ParticleEffect>& p) {
    if (p) p->Play();
}

}  // namespace sugarloop::hud
