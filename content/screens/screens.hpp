#pragma once
// The screens between the runs, built onto the gameplay HUD: the win multiplier, the unlock
// progress screen with its claim panel, the store, the fail panel, the bonus offer, the daily
// prize box and the name panel. Every builder creates the nodes, buttons, texts, images, icons
// and animators its components look up, wires the components and GameManager's panel fields,
// and leaves the panels hidden.
#include <array>
#include <string>

#include "content/palette.hpp"
#include "engine/core/node.hpp"
#include "engine/core/world.hpp"

namespace sugarloop {
class GameManager;
class Store;
class PrizeBoxPanel;
}  // namespace sugarloop

namespace sugarloop::content {

struct ScreenKit;

// What the screens need of the HUD they are built on.
struct HudAnchors {
    engine::Node* hud = nullptr;      // the screen canvas
    engine::Node* coins = nullptr;    // the coin display the cash flies to
    engine::Node* cashimg = nullptr;  // the coin display's icon, template of the flying cash
};

void BuildWinScreen(const ScreenKit& kit, GameManager& gm, const HudAnchors& hud);
// Needs the store (the claim books the unlock there).
void BuildUnlockScreen(const ScreenKit& kit, GameManager& gm, const HudAnchors& hud, Store& store);
Store& BuildStoreScreen(const ScreenKit& kit, GameManager& gm, const HudAnchors& hud);
void BuildFailScreen(const ScreenKit& kit, GameManager& gm, const HudAnchors& hud);
void BuildBonusOffer(const ScreenKit& kit, GameManager& gm, const HudAnchors& hud);
void BuildDailyPrize(const ScreenKit& kit, GameManager& gm, const HudAnchors& hud);
void BuildNamePanel(const ScreenKit& kit, GameManager& gm, const HudAnchors& hud);

// All of them, in drawing order.
void BuildScreens(engine::World& world, const Palette& palette, GameManager& gm,
                  const HudAnchors& hud);

}  // namespace sugarloop::content
