/*
 * Turns a level's report and the state at the end of a session into JSON objects, and a report
 * into one line of text. The builders only read what they are given and return values; Dump is the
 * separate step that makes text of them, so a caller can add sections to the final object before
 * printing it.
 */
#include "summary.hpp"

#include <cmath>
#include <cstdio>

#include "app/autoplay/game_report.hpp"
#include "engine/prefs/preferences.hpp"

namespace sim {

using nlohmann::json;

namespace {
// Widened to double before rounding, so the JSON shows 0.2 and not the float's nearest value,
// 0.200000003.
double Round4(float v) {
    return std::round(static_cast<double>(v) * 10000.0) / 10000.0;
}
}  // namespace

// Every key is present for every outcome; a value that was never reached is null, which keeps it
// apart from a real 0.
json LevelJson(const LevelReport& r) {
    json chain = json::array();
    for (const Segment& s : r.chain)
        chain.push_back({{"name", s.name},
                         {"price", s.price},
                         {"filled", s.filled},
                         {"baked", s.baked},
                         {"decorations", s.decorations}});
    // Made as an explicit array, so that a run without scored donuts prints [] and not null.
    json scored = json::array();
    for (const auto& [price, mult] : r.scored)
        scored.push_back({{"price", price}, {"multiplier", mult}});
    json money = {
        {"run_end", r.moneyRunEnd},
        {"before_finish", r.moneyBeforeFinish ? json(*r.moneyBeforeFinish) : json(nullptr)},
        {"after_finish", r.moneyAfterFinish ? json(*r.moneyAfterFinish) : json(nullptr)}};
    // In these nested braces a list of pairs that each begin with a string becomes an object,
    // while the four background numbers become an array. "left" is the length of the reported
    // chain, so it describes the last moving frame and not the end of the finish.
    return {
        {"type", "level"},
        {"level_number", r.levelNumber},
        {"level_index", r.levelIndex},
        {"bonus", r.bonus},
        {"name", r.name},
        {"background",
         {Round4(r.background.r), Round4(r.background.g), Round4(r.background.b),
          Round4(r.background.a)}},
        {"ending", r.ending},
        {"outcome", r.outcome},
        {"money", money},
        {"coins", {{"before", r.coinsBefore}, {"after", r.coinsAfter}}},
        {"donuts",
         {{"collected", r.counts.collected},
          {"reshaped", r.counts.reshaped},
          {"cut", r.counts.cut},
          {"sold", r.counts.sold},
          {"stolen", r.counts.stolen},
          {"passed", r.counts.passed},
          {"left", static_cast<int>(r.chain.size())},
          {"scored", static_cast<int>(r.scored.size())}}},
        {"chain", chain},
        {"finish", {{"scored", scored}, {"blocks", r.blocks}}},
        {"run_seconds", std::round(r.runSeconds * 1000.0) / 1000.0},
        {"frames", r.frames},
        {"screens",
         {{"start", r.startActions},
          {"after", r.afterActions},
          {"win", r.winChoice.empty() ? json(nullptr) : json(r.winChoice)},
          {"win_credited", r.winCredited ? json(*r.winCredited) : json(nullptr)},
          {"unlock_percent", r.unlockPercent ? json(*r.unlockPercent) : json(nullptr)},
          {"revives", r.revives}}},
    };
}

std::string Dump(const json& j, bool pretty) {
    // An indent of -1 puts the object on a single line. Non-ASCII text is written as it is, not as
    // escapes, and the replace handler matters because the library's default throws on invalid
    // UTF-8.
    return j.dump(pretty ? 2 : -1, ' ', false, json::error_handler_t::replace);
}

// Gives, for example: level 3 "Ring": finish, coins 100 → 160, run 41.2 s.
std::string HumanLine(const LevelReport& r) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", r.runSeconds);
    return std::string(r.bonus ? "bonus level " : "level ") + std::to_string(r.levelNumber) +
           " \"" + r.name + "\": " + r.outcome + ", coins " + std::to_string(r.coinsBefore) +
           " → " + std::to_string(r.coinsAfter) + ", run " + seconds + " s";
}

json FinalJson(const engine::Preferences& prefs, const sdk::ads::IdRedaction& redaction,
               uint64_t frames, double seconds, int levelsPlayed) {
    const json entries = PrefsJson(prefs, redaction);
    // Seconds are rounded to milliseconds, so 12.34567 prints as 12.346.
    json out = {{"type", "final"},
                {"levels_played", levelsPlayed},
                {"frames", frames},
                {"seconds", std::round(seconds * 1000.0) / 1000.0},
                {"preferences", entries}};
    const engine::SavingStatus saving = prefs.savingStatus();
    if (saving.state != engine::SavingState::Saving) {
        json s = {{"state", engine::SavingStateName(saving.state)}, {"reason", saving.reason}};
        // The path is added only when there is a damaged copy, so readers must not expect the key
        // in every "saving" section.
        if (!saving.damagedCopy.empty()) s["damaged_copy"] = saving.damagedCopy.string();
        out["saving"] = std::move(s);
    }
    return out;
}

}  // namespace sim
