#pragma once
// --autoplay for the game in the window: a player's finger on the real input. It presses to
// start a run, weaves gently from side to side while the chain moves, lifts at the finish and
// taps Retry on the fail panel. (The simulator's full bot lives in app/sim; this hook takes
// its place until the window links it.)
#include <cmath>

#include "content/content.hpp"
#include "engine/core/node.hpp"
#include "engine/core/scenes.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/rect_position.hpp"
#include "front/input_bridge.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/flow/game_manager.hpp"

namespace window {

class GameAutoplay {
  public:
    void operator()(engine::World& world, front::InputBridge& input, double seconds) {
        using sugarloop::GameManager;
        GameManager* gm = GameManager::inst.get();
        sugarloop::SnakeController* snake = gm ? gm->PlayerController.get() : nullptr;
        if (world.scenes().activeIndex() != sugarloop::content::kGameplayScene || !gm || !snake)
            return;
        const engine::Vector2 screen = world.input().screenSize();
        auto shown = [](const engine::NodeRef& n) { return n && n->activeInHierarchy(); };

        if (shown(gm->ui_levelFail)) {
            Lift(input, screen);
            // Taps Retry a second after the panel shows.
            if (failSeen_ < 0) failSeen_ = seconds;
            if (seconds - failSeen_ > 1.0)
                if (engine::Node* retry = gm->ui_levelFail->Find("Retry"))
                    if (auto* r = retry->GetComponent<engine::RectPosition>()) {
                        engine::Vector2 c = r->ScreenRect().center();
                        input.PointerDown(c);
                        input.PointerUp(c);
                        failSeen_ = -1;
                    }
            return;
        }
        failSeen_ = -1;
        if (snake->IsWaitingForStart() && shown(gm->ui_swipe)) {
            if (!down_) {
                x_ = screen.x * 0.5f;
                input.PointerDown({x_, screen.y * 0.4f});
                down_ = true;
                runStart_ = seconds;
            }
            return;
        }
        if (snake->finishlineCrossed) {
            Lift(input, screen);
            return;
        }
        if (down_) {
            // A slow weave across the middle of the track.
            float target =
                screen.x *
                (0.5f + 0.12f * static_cast<float>(std::sin((seconds - runStart_) * 1.3)));
            x_ += std::clamp(target - x_, -screen.x * 0.02f, screen.x * 0.02f);
            input.PointerMove({x_, screen.y * 0.4f});
        }
    }

  private:
    void Lift(front::InputBridge& input, engine::Vector2 screen) {
        if (down_) input.PointerUp({x_, screen.y * 0.4f});
        down_ = false;
    }
    bool down_ = false;
    float x_ = 0;
    double runStart_ = 0, failSeen_ = -1;
};

}  // namespace window
