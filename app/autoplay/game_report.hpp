#pragma once
// The state of the game as JSON, read without changing anything: the snapshot a script asks
// for, and the result a replay is compared by.
#include <nlohmann/json.hpp>
#include <string>

namespace engine {
class World;
}

namespace sim {

// Head, chain segments, dropped items, visible panels with their texts, coins and run money,
// the shared game state and the whole preference store.
nlohmann::json SnapshotJson(engine::World& w);

// What a replay must reproduce: frames and time, the chain, the money and the saved progress.
nlohmann::json ResultJson(engine::World& w);

// One line of JSON; a text that is not UTF-8 prints with U+FFFD in its place.
inline std::string JsonLine(const nlohmann::json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace sim
