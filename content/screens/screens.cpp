/*
 * Runs the seven screen builders in drawing order with one temporary kit; the store comes before
 * the unlock screen, which needs the reference the store builder returns.
 */
#include "content/screens/screens.hpp"

#include "content/screens/screen_kit.hpp"

namespace sugarloop::content {

void BuildScreens(engine::World& world, const Palette& palette, GameManager& gm,
                  const HudAnchors& hud) {
    const ScreenKit kit{world, palette};
    BuildBonusOffer(kit, gm, hud);
    Store& store = BuildStoreScreen(kit, gm, hud);
    BuildDailyPrize(kit, gm, hud);
    BuildNamePanel(kit, gm, hud);
    BuildWinScreen(kit, gm, hud);
    BuildUnlockScreen(kit, gm, hud, store);
    BuildFailScreen(kit, gm, hud);
}

}  // namespace sugarloop::content
