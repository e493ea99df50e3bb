#pragma once
// The gameplay scene's screen UI: the HUD of the start screen and the run, and every panel
// GameManager shows and hides, wired into the GameManager's fields and bound to its operations.
#include "content/palette.hpp"
#include "engine/core/node.hpp"
#include "engine/core/world.hpp"

namespace engine {
class Text;
}

namespace sugarloop {
class GameManager;
}

namespace sugarloop::content {

struct HudParts {
    engine::Node* canvas = nullptr;
    engine::Text* fpsMeter = nullptr;
    // The run money under the level bar, standing in for the coin balance during the run; the
    // scene points it at the money text over the head.
    engine::Node* runMoney = nullptr;
};

HudParts BuildHud(engine::World& world, const Palette& palette, GameManager& gm);

}  // namespace sugarloop::content
