// The win multiplier screen: earnings, the swinging pointer over seven zones (a tap on the bar
// stops it), the advert button with the multiplied amount, the plain collect button, and a small
// advert button for a player who wants to watch one anyway.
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
#include "game/screens/win_pointer_geometry.hpp"

namespace sugarloop::content {

using engine::Color;
using engine::Node;

namespace {

namespace G = WinPointerGeometry;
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

    // The bar: zone k of the seven, left to right, with its multiplier. A tap on it stops the
    // pointer where it is.
    Node* bar = kit.Press(panel, "MultiplierBar", {0.5f, 0.53f}, {0, 0}, {1000, 220}, win,
                          "StopPointer", "", Color{1.f, 1.f, 1.f, 0.f});
    for (int k = 0; k < G::kZones; ++k) {
        const float centre = G::kBarLeft + G::kZoneWidth * (static_cast<float>(k) + 0.5f);
        const int m = WinMultiplier::MultiplierAt(centre);
        Node* zone = kit.At(bar, "Zone" + std::to_string(k), {0.5f, 0.5f}, {centre, -30},
                            {G::kZoneWidth - 4.f, 100});
        kit.Picture(zone, WinPointerCurved::ZoneColor(m));
        kit.Label(zone, "Text", "x" + std::to_string(m), 48);
    }
    Node* pointer = kit.At(bar, "Pointer", {0.5f, 0.5f}, {G::kBarLeft, 60}, {70, 100});
    auto* pointerImage = kit.Picture(pointer, Color::white(), sprites::pointer);
    pointer->AddComponent<engine::Animator>()->SetController(
        WinPointerController(G::kBarLeft, G::kBarRight, kSwingPeriod));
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
    // An advert that pays nothing more: the pointer stops and the plain collect follows.
    Node* watch = kit.Press(panel, "WatchAdButton", {0.5f, 0.12f}, {0, 0}, {480, 120}, win,
                            "WatchVideoUnlock", "WATCH AN AD", ScreenColors::advert);
    kit.AdvertMark(watch);

    gm.ui_winMultiplier = panel;
}

}  // namespace sugarloop::content
