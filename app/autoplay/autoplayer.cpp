/*
 * Plays the game one step per frame from two flags: a run under way, or a revive that has yet to
 * start moving. The checks go from the most overriding down (scene or player gone, fail panel,
 * revive, screens and start, finish line), and the steering gets its turn when none of them ends
 * the step.
 */
#include "app/autoplay/autoplayer.hpp"

#include "content/content.hpp"
#include "engine/core/node.hpp"
#include "engine/core/scenes.hpp"
#include "engine/core/world.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/flow/game_manager.hpp"
#include "game/state/game_constants.hpp"

namespace sim {

namespace {

bool Shown(const engine::NodeRef& n) {
    return n && n->activeInHierarchy();
}

}  // namespace

Autoplayer::Autoplayer(ScreenPolicy policy, uint64_t seed)
    : steering_(MakeSteering("bot")), screens_(policy, seed) {}

void Autoplayer::BeforeFrame(engine::World& w) {
    using sugarloop::GameManager;
    GameManager* gm = GameManager::inst.get();
    sugarloop::SnakeController* snake = gm ? gm->PlayerController.get() : nullptr;
    if (w.scenes().activeIndex() != sugarloop::content::kGameplayScene || !gm || !snake) {
        if (running_) steering_->EndRun(w);
        running_ = reviving_ = false;
        return;
    }
    const double now = w.time();

    if (Shown(gm->ui_levelFail)) {
        // This branch repeats on every frame the panel is up; clearing running_ makes EndRun
        // happen once.
        if (running_) steering_->EndRun(w);
        running_ = reviving_ = false;
        switch (screens_.AnswerFail(w, *gm)) {
            case ScreenPlayer::FailChoice::Revive:
                reviving_ = true;
                break;
            case ScreenPlayer::FailChoice::GiveUp:
                if (screens_.TapRetry(w, *gm)) screens_.NewStartScreen();
                break;
            case ScreenPlayer::FailChoice::Wait:
                break;
        }
        return;
    }
    if (reviving_) {
        // The run resumes without StartRun and with the old runStart_, so a script's times still
        // count from the first press.
        if (!sugarloop::GameConstants::IsPlayerMoving) return;
        reviving_ = false;
        running_ = true;
    }

    if (!running_) {
        if (screens_.Busy(*gm)) {
            screens_.Answer(w, *gm);
            return;
        }
        // PrepareStart stands last so that it is not called before the snake waits and the swipe
        // panel shows.
        if (snake->IsWaitingForStart() && Shown(gm->ui_swipe) && screens_.PrepareStart(w, *gm)) {
            steering_->StartRun(w);
            screens_.NewRun();
            running_ = true;
            runStart_ = now;
        }
        return;
    }
    if (snake->finishlineCrossed) {
        steering_->EndRun(w);
        running_ = false;
        screens_.NewStartScreen();
        return;
    }
    steering_->Steer(w, *snake, now - runStart_);
}

}  // namespace sim
