// The fail panel: the revive view with its draining ring and the game-over view with the retry.
#include "content/screens/screen_animations.hpp"
#include "content/screens/screen_kit.hpp"
#include "content/screens/screens.hpp"
#include "content/sprites.hpp"
#include "engine/anim/animator.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "game/flow/game_manager.hpp"
#include "game/screens/fail_level.hpp"

namespace sugarloop::content {

using engine::Color;
using engine::Node;

// Puts two full-size views under one panel, the revive view active and the game-over view hidden,
// and gives FailLevel both so it can switch between them. Revive and Restart are bound by name to
// the game manager.
void BuildFailScreen(const ScreenKit& kit, GameManager& gm, const HudAnchors& hud) {
    Node* panel = kit.Panel(hud.hud, "LevelFail");
    auto* fail = panel->AddComponent<FailLevel>();

    Node* revive = kit.Fill(panel, "RevivePanel");
    kit.Label(revive, "Title", "REVIVE?", 110, {0.5f, 0.8f}, {0, 0}, {900, 160},
              ScreenColors::gold);
    Node* ring = kit.At(revive, "Timer", {0.5f, 0.59f}, {0, 0}, {380, 380});
    kit.Picture(ring, Color{1.f, 1.f, 1.f, 0.2f}, sprites::ring);
    auto* fill = kit.Picture(kit.Fill(ring, "ReviveFill"), ScreenColors::gold, sprites::ring);
    // The ring is drawn twice: a faint one behind and this gold one on top, filled around the
    // circle. As the fill amount drops, the faint ring shows through.
    fill->filled = true;
    fill->fillMethod = engine::FillMethod::Radial360;
    fail->reviveFill = fill;
    kit.Picture(kit.At(ring, "Heart", {0.5f, 0.5f}, {0, 0}, {170, 170}), ScreenColors::danger,
                sprites::heart);
    // Child 0 the caption, child 1 the part that takes the press (switched with the advert).
    Node* button = kit.Press(revive, "ReviveButton", {0.5f, 0.36f}, {0, 0}, {580, 190}, nullptr, "",
                             "", ScreenColors::advert);
    // Press got an empty label, so the caption is added by hand, before the press part, to keep
    // the child order described above.
    kit.Label(button, "Caption", "REVIVE", 70, {0.5f, 0.5f}, {0, 0}, {560, 120});
    Node* press = kit.Fill(button, "Revive");
    // Fully transparent, so the caption underneath stays visible while this picture covers the
    // button.
    kit.Picture(press, Color{1, 1, 1, 0}, {}, true);
    auto* revivePress = press->AddComponent<engine::Button>();
    // The outer button has no target; the revive call hangs on this inner one alone.
    revivePress->onClick.AddBinding(&gm, "Revive");
    // Added after the caption and the press part, so their child positions stay 0 and 1.
    kit.AdvertMark(button, revivePress);
    auto* pulse = button->AddComponent<engine::Animator>();
    pulse->SetController(PulseController());
    fail->reviveBtn = button->GetComponent<engine::Button>();
    fail->reviveBtnAnimator = pulse;
    fail->revivePanel = revive;

    Node* over = kit.Fill(panel, "GameOverPanel");
    kit.Label(over, "Title", "OOPS!", 130, {0.5f, 0.7f}, {0, 0}, {900, 180}, ScreenColors::danger);
    kit.Label(over, "Text", "The chain broke. Try again!", 52, {0.5f, 0.6f}, {0, 0}, {1000, 90});
    kit.Press(over, "Retry", {0.5f, 0.36f}, {0, 0}, {580, 190}, &gm, "Restart", "RETRY",
              ScreenColors::go);
    // Hidden at first, so the panel opens on the revive view.
    over->SetActive(false);
    fail->gameOverPanel = over;

    gm.ui_levelFail = panel;
}

}  // namespace sugarloop::content
