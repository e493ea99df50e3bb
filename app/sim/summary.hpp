#pragma once
// The JSON the simulator prints: one object per level played and a final one.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math.hpp"
#include "sdk/ads/ads_config.hpp"
#include "watch.hpp"

namespace engine {
class Preferences;
}

namespace sim {

struct LevelReport {
    int levelNumber = 0;
    int levelIndex = 0;
    bool bonus = false;
    std::string name;
    engine::Color background;
    std::string ending;   // "face" or "cake"
    std::string outcome;  // "finish", "obstacle", "timeout" or "quit"
    int moneyRunEnd = 0;  // run money on the last frame the run was moving
    std::optional<int> moneyBeforeFinish, moneyAfterFinish;
    int coinsBefore = 0, coinsAfter = 0;
    ChainCounts counts;
    std::vector<Segment> chain;  // the chain on the last frame the run was moving
    std::vector<std::pair<int, int>>
        scored;                       // price and multiplier of each donut cashed in at the finish
    std::vector<std::string> blocks;  // texts of the multiplier blocks
    double runSeconds = 0;
    uint64_t frames = 0;
    // The screens around the run: what the player did on the start screen and after the run,
    // how the win screen was answered and what it credited, and revives taken.
    std::vector<std::string> startActions, afterActions;
    std::string winChoice;             // "collect" or "multiply"; empty without a win
    std::optional<int> winCredited;    // coins the win screen added
    std::optional<int> unlockPercent;  // the unlock bar when the level was left
    int revives = 0;
};

nlohmann::json LevelJson(const LevelReport& r);
// Every object the simulator prints goes through here: text that is not valid UTF-8 (a name
// stored by something else) comes out with U+FFFD in place of the bad bytes.
// `pretty` indents it by two spaces a level (--pretty).
std::string Dump(const nlohmann::json& j, bool pretty = false);
// One line for people: the level, its outcome, the coins before and after and the run's time.
std::string HumanLine(const LevelReport& r);
// With "saving" only while the preferences are not simply being saved.
// The preferences are shown as PrefsJson shows them.
nlohmann::json FinalJson(const engine::Preferences& prefs, const sdk::ads::IdRedaction& redaction,
                         uint64_t frames, double seconds, int levelsPlayed);

}  // namespace sim
