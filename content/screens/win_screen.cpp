// The win multiplier screen: earnings, the swinging pointer over seven zones, the advert button
// with the multiplied amount, and the plain collect button.
#include "content/screens/screen_animations.hpp"
#include "content/screens/screen_kit.hpp"
#include "content/screens/screens.hpp"
#include "content/sprites.hpp"
#include "engine/anim/animator.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_position.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/game_manager.hpp"
#include "game/screens/win_multiplier.hpp"
#include "game/screens/win_pointer_curved.hpp"

namespace sugarloop::content {

using engine::Color;
using engine::Node;

namespace {

// The pointer sweeps x from 450 - 7 x 130 to 450: seven 130-unit zones, 5x in the middle one.
constexpr float kBarLeft = 450.f - 7 * 130.f;
constexpr float kBarRight = 450.f;
constexpr float kSwingPeriod = 2.4f;

}  // namespace

void BuildWinScreen(const ScreenKit& kit, GameManager& gm, const HudAnchors& hud) {
    Node* panel = kit.Panel(hud.hud, "WinMultiplier");
    auto* win = panel->AddComponent<WinMultiplier>();

    kit.Label(panel, "Title", "LEVEL COMPLETE!", 92, {0.5f, 0.8f}, {0, 0}, {1040, 150},
              ScreenColors::gold);

    Node* earned = kit.Card(panel, "Earned", {0.5f, 0.69f}, {640, 230});
    kit.Label(earned, "Caption", "EARNED", 44, {0.5f, 1.f}, {0, -45}, {600, 70}, ScreenColors::ink);
    kit.Picture(kit.At(earned, "Coin", {0.5f, 0.38f}, {-190, 0}, {90, 90}), ScreenColors::gold,
                sprites::coin);
    win->currentCoinsText = kit.Label(earned, "CurrentCoins", "0", 100, {0.5f, 0.38f}, {40, 0},
                                      {420, 120}, ScreenColors::ink);

    // The bar: zone k of the seven, left to right, with its multiplier.
    Node* bar = kit.At(panel, "MultiplierBar", {0.5f, 0.53f}, {0, 0}, {1000, 220});
    for (int k = 0; k < 7; ++k) {
        const float centre = kBarLeft + 65.f + 130.f * static_cast<float>(k);
        const int m = WinMultiplier::MultiplierAt(centre);
        Node* zone =
            kit.At(bar, "Zone" + std::to_string(k), {0.5f, 0.5f}, {centre, -30}, {126, 100});
        kit.Picture(zone, WinPointerCurved::ZoneColor(m));
        kit.Label(zone, "Text", "x" + std::to_string(m), 48);
    }
    Node* pointer = kit.At(bar, "Pointer", {0.5f, 0.5f}, {kBarLeft, 60}, {70, 100});
    auto* pointerImage = kit.Picture(pointer, Color::white(), sprites::pointer);
    pointer->AddComponent<engine::Animator>()->SetController(
        WinPointerController(kBarLeft, kBarRight, kSwingPeriod));
    pointer->AddComponent<WinPointerCurved>()->_Pannel = win;
    win->_pointer = pointerImage;
    win->_imgPos = pointer->GetComponent<engine::RectPosition>();

    // Child 0 is where the advert's cash starts; the amount text is a child of the button.
    Node* multiply = kit.Press(panel, "MultiplyButton", {0.5f, 0.36f}, {0, 0}, {660, 200}, win,
                               "WatchVideo", "", ScreenColors::advert);
    kit.AdvertMark(multiply);
    win->multiplyCoinsText =
        kit.Label(multiply, "MultiplyText", "0", 80, {0.5f, 0.62f}, {0, 0}, {600, 100});
    kit.Label(multiply, "Caption", "CLAIM MORE", 44, {0.5f, 0.22f}, {0, 0}, {600, 70});

    kit.Press(panel, "CollectButton", {0.5f, 0.23f}, {0, 0}, {480, 140}, win, "GetCoins", "COLLECT",
              ScreenColors::quiet);

    gm.ui_winMultiplier = panel;
}

}  // namespace sugarloop::content
