/*
 * Builds a JSON view of the moving screen parts from the live game manager. All four keys are set
 * to null first and then filled in for the parts that are found, so a reader can rely on every key
 * being there, even without a game manager.
 */
#include "app/autoplay/screen_view.hpp"

#include <cmath>

#include "engine/core/node.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/rect_position.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/flow/game_manager.hpp"
#include "game/screens/unlock_shape.hpp"
#include "game/screens/win_multiplier.hpp"
#include "game/screens/win_pointer_geometry.hpp"

namespace sim {

using nlohmann::json;

namespace {

// To a whole number of 1/perUnit: 59.4, not 59.400000000000006.
double Rounded(double v, double perUnit) {
    // With perUnit 10, 2.347 becomes round(23.47) / 10 = 2.3.
    const double r = std::round(v * perUnit) / perUnit;
    return r == 0.0 ? 0.0 : r;  // no "-0"
}

// A missing panel, a hidden one and one without the component all give null, so callers need a
// single test.
template <class T>
T* ScreenOn(const engine::NodeRef& panel) {
    if (!panel || !panel->activeInHierarchy()) return nullptr;
    return panel->GetComponent<T>();
}

json WinPointer(const sugarloop::WinMultiplier& win) {
    namespace G = sugarloop::WinPointerGeometry;
    // Without an image the pointer counts as standing at the origin, which is zone 0.
    const float x = win._imgPos ? win._imgPos->anchoredPosition().x : G::kOriginX;
    // The zone is the distance from the origin in whole zone widths, the same on both sides: 1.5
    // widths to the left or right is zone 1. It uses the unrounded x.
    return {{"x", Rounded(x, 1)},
            {"zone", static_cast<int>(std::fabs(x - G::kOriginX) / G::kZoneWidth)},
            {"multiplier", sugarloop::WinMultiplier::MultiplierAt(x)},
            {"preview", win.multiplyVal},
            {"stopped", win.m_stop}};
}

json FlyingCoins(const sugarloop::WinMultiplier& win) {
    json positions = json::array();
    for (const engine::NodeRef& icon : win.cashParticles)
        if (icon) {
            const engine::Vector3 p = icon->position();
            positions.push_back(json::array({Rounded(p.x, 1), Rounded(p.y, 1)}));
        }
    return {{"count", positions.size()}, {"positions", positions}};
}

json Marker(const engine::Handle<engine::RectPosition>& line) {
    // Becomes a JSON null in place of the marker object.
    if (!line) return nullptr;
    const engine::Node& n = line->node();
    return {{"y", Rounded(n.localPosition().y, 10)}, {"shown", n.activeSelf()}};
}

}  // namespace

json ScreenViewJson(const engine::World& w) {
    (void)w;
    json out = {{"winPointer", nullptr},
                {"flyingCoins", nullptr},
                {"unlockMarkers", nullptr},
                {"shield", nullptr}};
    sugarloop::GameManager* gm = sugarloop::GameManager::inst.get();
    if (!gm) return out;
    if (const auto* win = ScreenOn<sugarloop::WinMultiplier>(gm->ui_winMultiplier)) {
        out["winPointer"] = WinPointer(*win);
        out["flyingCoins"] = FlyingCoins(*win);
    }
    if (const auto* unlock = ScreenOn<sugarloop::UnlockShape>(gm->ui_unlockShape))
        out["unlockMarkers"] = {{"start", Marker(unlock->startLine)},
                                {"end", Marker(unlock->endLine)}};
    // Null only when there is no head; a head with its shield off still reports active as false.
    if (const sugarloop::SnakeController* head = gm->PlayerController.get())
        out["shield"] = {{"active", head->isShieldActive},
                         {"left", Rounded(head->shieldTimeLeft, 10)}};
    return out;
}

}  // namespace sim
