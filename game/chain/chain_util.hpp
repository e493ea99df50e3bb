#pragma once
// Small lookups shared by the chain controller's source files.
#include <string_view>

#include "engine/anim/animator.hpp"
#include "engine/audio/haptics.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/box_volume.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/camera/dg_advanced_cam_follow.hpp"
#include "game/donut/donut_feedback.hpp"
#include "game/donut/snake_body.hpp"
#include "game/state/chain_host.hpp"

namespace sugarloop::chain_util {

using namespace donut_feedback;

// The level controller.
inline ChainHost* GM() {
    return ChainHost::Current.get();
}

inline dg_advancedCamFollow* Cam() {
    return dg_advancedCamFollow::Instance.get();
}

// The animator of a scene character: on the node itself, else the first one below it.
inline engine::Animator* AnimatorOf(engine::Node* n) {
    if (!n) return nullptr;
    if (auto* a = n->GetComponent<engine::Animator>()) return a;
    return n->GetComponentInChildren<engine::Animator>(true);
}

inline SnakeBody* BodyOf(engine::Node* n) {
    return n ? n->GetComponent<SnakeBody>() : nullptr;
}

inline int PriceOf(engine::Node* n) {
    SnakeBody* b = BodyOf(n);
    return b ? b->m_price : 0;
}

inline void SetBody(engine::Node* n, bool kinematic, bool gravity) {
    if (auto* rb = n->GetComponent<engine::Rigidbody>()) {
        rb->isKinematic = kinematic;
        rb->useGravity = gravity;
    }
}

// The node's collision volume: its first box volume.
inline void SetVolume(engine::Node* n, bool on) {
    if (auto* v = n->GetComponent<engine::BoxVolume>()) v->SetEnabled(on);
}

}  // namespace sugarloop::chain_util
