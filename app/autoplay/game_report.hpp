#pragma once
// The state of the game as JSON, read without changing anything: the snapshot a script asks
// for, and the result a replay is compared by.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "sdk/ads/ads_config.hpp"

namespace engine {
class Preferences;
class World;
}  // namespace engine

namespace sim {

// The whole preference store as a person may read it: the ad-network unit ids under their keys
// and every id or key of the advert configuration anywhere else read as what they are.
nlohmann::json PrefsJson(const engine::Preferences& prefs, const sdk::ads::IdRedaction& redaction);
// One stored text as PrefsJson shows it.
std::string ShownPref(std::string_view key, std::string value,
                      const sdk::ads::IdRedaction& redaction);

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
