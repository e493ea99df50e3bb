// The name panel (opened by the name button).
#include "content/screens/screen_kit.hpp"
#include "content/screens/screens.hpp"
#include "game/flow/game_manager.hpp"
#include "game/screens/draw_name.hpp"

namespace sugarloop::content {

using engine::Node;

void BuildNamePanel(const ScreenKit& kit, GameManager& gm, const HudAnchors& hud) {
    Node* panel = kit.Panel(hud.hud, "DrawPanel");
    panel->AddComponent<DrawName>();
    kit.Label(panel, "Title", "YOUR NAME", 100, {0.5f, 0.72f}, {0, 0}, {1000, 150},
              ScreenColors::gold);
    Node* card = kit.Card(panel, "NameCard", {0.5f, 0.55f}, {800, 180});
    // The name is read once, while the panel is built; a later change of playerName does not reach
    // this label by itself. An empty name shows as PLAYER.
    kit.Label(card, "Name", gm.playerName.empty() ? "PLAYER" : gm.playerName, 72, {0.5f, 0.5f},
              {0, 0}, {760, 140}, ScreenColors::ink);
    // The click goes to GameManager and not to the DrawName component on the panel.
    kit.Press(panel, "Close", {0.5f, 0.3f}, {0, 0}, {440, 140}, &gm, "CloseDrawPanel", "CLOSE",
              ScreenColors::quiet);
    gm.ui_DrawPanel = panel;
}

}  // namespace sugarloop::content
