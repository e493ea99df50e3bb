#include "app/autoplay/autoplayer.hpp"

#include "content/content.hpp"
#include "engine/core/node.hpp"
#include "engine/core/scenes.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/rect_position.hpp"
#include "engine/ui/ui_query.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/flow/game_manager.hpp"

namespace sim {

namespace {

bool Shown(const engine::NodeRef& n) {
    return n && n->activeInHierarchy();
}

}  // namespace

Autoplayer::Autoplayer() : steering_(MakeSteering("bot")) {}

void Autoplayer::BeforeFrame(engine::World& w) {
    using sugarloop::GameManager;
    GameManager* gm = GameManager::inst.get();
    sugarloop::SnakeController* snake = gm ? gm->PlayerController.get() : nullptr;
    if (w.scenes().activeIndex() != sugarloop::content::kGameplayScene || !gm || !snake) {
        if (running_) steering_->EndRun(w);
        running_ = false;
        return;
    }
    const double now = w.time();

    if (Shown(gm->ui_levelFail)) {
        if (running_) steering_->EndRun(w);
        running_ = false;
        // Taps Retry a second after the panel shows.
        if (failSeen_ < 0) failSeen_ = now;
        if (now - failSeen_ > 1.0) {
            if (engine::Node* retry = gm->ui_levelFail->Find("Retry"))
                if (auto* rect = retry->GetComponent<engine::RectPosition>())
                    engine::ui::Press(w, rect->ScreenRect().center());
            failSeen_ = -1;
        }
        return;
    }
    failSeen_ = -1;

    if (!running_) {
        if (snake->IsWaitingForStart() && Shown(gm->ui_swipe) && !Shown(gm->ui_winMultiplier)) {
            steering_->StartRun(w);
            running_ = true;
            runStart_ = now;
        }
        return;
    }
    if (snake->finishlineCrossed) {
        steering_->EndRun(w);
        running_ = false;
        return;
    }
    steering_->Steer(w, *snake, now - runStart_);
}

}  // namespace sim
