#pragma once
// What the player sees of the screens' moving parts, read without changing anything: the win
// pointer and the zone under it, the cash icons flying to the HUD, the unlock bar's bonus
// markers and the shield's time left. Each part is null while it is not on the screen. Figures
// are rounded so that a line changes when the player could tell, not every frame.
#include <nlohmann/json.hpp>

namespace engine {
class World;
}

namespace sim {

// {"winPointer", "flyingCoins", "unlockMarkers", "shield"}.
nlohmann::json ScreenViewJson(const engine::World& w);

}  // namespace sim
