#include "content/finish_showcase.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/node.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/flow/game_manager.hpp"

namespace sugarloop::content {

using engine::Node;
using engine::Vector3;

namespace {

// The last active child of a holder (the newest band of a column, the top of the cake).
Node* LastActiveChild(Node* holder) {
    if (!holder) return nullptr;
    for (int i = holder->childCount(); i-- > 0;)
        if (Node* c = holder->GetChild(i); c->activeSelf()) return c;
    return nullptr;
}

}  // namespace

void FinishShowcase::LateUpdate() {
    auto* cam = node().GetComponent<engine::Camera>();
    if (!cam) return;
    GameManager* gm = GameManager::inst.get();
    SnakeController* snake = gm ? gm->PlayerController.get() : nullptr;
    if (!snake || !snake->finishlineCrossed || !snake->mouth) {
        cam->showcaseWeight = 0;
        return;
    }
    // The scene the finish shows: what is being filled (cake top or face) and the column.
    Vector3 subject = snake->mouth->position();
    if (snake->cakeEnding) {
        if (Node* top = LastActiveChild(snake->mouth.get())) subject = top->position();
    } else if (snake->m_Face) {
        subject = snake->m_Face->position();
    }
    Vector3 column = subject;
    if (Node* band = LastActiveChild(snake->blockLayout.get())) column = band->position();
    // Between the two across, at the height of the step reached last: a long chain's column
    // climbs out of the picture at its foot, never at its top.
    const float span = std::min(std::fabs(column.x - subject.x), 12.f);
    const float distance = 17.f + 0.8f * span;
    // The newest step sits in the upper part of the picture, the cake or face below it.
    const float y = std::max(column.y - 0.12f * distance, std::min(subject.y, column.y));
    const Vector3 goal{0.5f * (subject.x + column.x), y, 0.5f * (subject.z + column.z)};
    const float dt = std::max(engine::Time::deltaTime(), 0.f);
    if (cam->showcaseWeight <= 0) {
        focus_ = goal;
        span_ = span;
    }
    const float k = 1.f - std::exp(-8.f * dt);
    focus_ = Vector3::Lerp(focus_, goal, k);
    span_ += (span - span_) * k;
    cam->showcasePoint = focus_;
    cam->showcaseDistance = 17.f + 0.8f * span_;
    cam->showcaseWeight = std::min(1.f, cam->showcaseWeight + dt / 0.8f);
}

}  // namespace sugarloop::content
