// The bonus offer on the start screen: play a bonus level for an advert, or go on.
#include "content/screens/screen_kit.hpp"
#include "content/screens/screens.hpp"
#include "content/sprites.hpp"
#include "game/flow/game_manager.hpp"
#include "game/screens/bonus_level.hpp"

namespace sugarloop::content {

using engine::Node;

// Builds the panel under the HUD and hands it to the game manager. Both buttons target the
// BonusLevel component and name its methods as strings, WatchAd and SkipBonusLevel, so renaming
// either method means changing its string here too.
void BuildBonusOffer(const ScreenKit& kit, GameManager& gm, const HudAnchors& hud) {
    Node* panel = kit.Panel(hud.hud, "BonusPlay");
    auto* bonus = panel->AddComponent<BonusLevel>();
    kit.Label(panel, "Title", "BONUS LEVEL!", 110, {0.5f, 0.74f}, {0, 0}, {1000, 160},
              ScreenColors::gold);
    kit.Label(panel, "Text", "Watch an advert and play a bonus level", 48, {0.5f, 0.64f}, {0, 0},
              {1000, 90});
    kit.Picture(kit.At(panel, "Star", {0.5f, 0.5f}, {0, 0}, {260, 260}), ScreenColors::gold,
                sprites::star);
    Node* play = kit.Press(panel, "PlayBonus", {0.5f, 0.32f}, {0, 0}, {600, 190}, bonus, "WatchAd",
                           "PLAY BONUS", ScreenColors::advert);
    kit.AdvertMark(play);
    // BonusLevel receives the button's node, not its Button component, so it can act on the whole
    // button.
    bonus->bonusButton = play;
    kit.Press(panel, "Skip", {0.5f, 0.18f}, {0, 0}, {440, 130}, bonus, "SkipBonusLevel",
              "NO THANKS", ScreenColors::quiet);
    gm.ui_BonusPlayUI = panel;
}

}  // namespace sugarloop::content
