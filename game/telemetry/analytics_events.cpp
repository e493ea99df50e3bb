/*
 * Maps moments of the game to events with fixed names and hands them to two receivers: the
 * event-analytics service and the game-analytics tracker. Both are reached through function
 * pointers that start null and are plugged in at run time, so a call made before that does
 * nothing. The Gated helpers ask ServicesLoaded before looking up the service, while Design and
 * the progression calls go to the tracker without asking. Nothing is queued: an event raised while
 * the gate is shut or a receiver is absent is dropped.
 */
#include "game/telemetry/analytics_events.hpp"

#include <atomic>
#include <string>

#include "sdk/services/event_analytics.hpp"

namespace sugarloop::Analytics {
namespace {

using sdk::game_analytics::ProgressionStatus;

// These hold functions, not services, so each send asks again for the receiver and no service
// pointer is kept between calls. They belong to the process, not to a world.
std::atomic<sdk::services::EventAnalytics* (*)()> eventsLookup{nullptr};
std::atomic<sdk::game_analytics::Tracker* (*)()> trackerLookup{nullptr};
std::atomic<bool (*)()> servicesLoadedLookup{nullptr};

// The pointer is loaded once into a local, so the null test and the call use the same value even
// if another thread plugs a new lookup in between.
sdk::services::EventAnalytics* Events() {
    auto* lookup = eventsLookup.load();
    return lookup ? lookup() : nullptr;
}

sdk::game_analytics::Tracker* Tracker() {
    auto* lookup = trackerLookup.load();
    return lookup ? lookup() : nullptr;
}

// Two conditions must hold: the gate is open and the lookup yields a service. A shut gate returns
// before the lookup is called.
void GatedText(std::string_view event, std::string_view parameter, std::string_view value) {
    if (!ServicesLoaded()) return;
    if (auto* e = Events()) e->LogTextEvent(event, parameter, value);
}

void GatedNumber(std::string_view event, std::string_view parameter, int value) {
    if (!ServicesLoaded()) return;
    if (auto* e = Events()) e->LogNumberEvent(event, parameter, value);
}

void Design(std::string_view name) {
    if (auto* t = Tracker()) t->DesignEvent(name);
}

// The tracker takes a float, which holds whole numbers exactly only up to 16777216; 16777217 would
// arrive as 16777216.
void Design(std::string_view name, int value) {
    if (auto* t = Tracker()) t->DesignEvent(name, static_cast<float>(value));
}

// Start, Complete and Fail events share this spelling, so one level has the same name in each:
// level 7 gives "Level 7", or "Bonus_Level 7" as a bonus level.
std::string LevelName(int level, bool bonus) {
    return (bonus ? "Bonus_Level " : "Level ") + std::to_string(level);
}

}  // namespace

// The two pointers are stored one after the other, not as one step. A default ServicesLookup
// detaches both receivers.
void PlugServices(ServicesLookup lookup) {
    eventsLookup = lookup.events;
    trackerLookup = lookup.tracker;
}

void PlugServicesLoaded(bool (*servicesLoaded)()) {
    servicesLoadedLookup = servicesLoaded;
}

// Evaluated afresh on each call, so a gate that opens later lets through only the events sent from
// then on. With no function plugged the gate counts as shut.
bool ServicesLoaded() {
    auto* lookup = servicesLoadedLookup.load();
    return lookup && lookup();
}

void SplashScreenViewed() {
    GatedText("Splash_Screen", "Splash_View", "Viewed");
}

void LevelStarted(int level, bool bonus) {
    // The tracker gets one progression event for either kind of level; only the gated event below
    // changes its name and parameter for a bonus level.
    if (auto* t = Tracker()) t->ProgressionEvent(ProgressionStatus::Start, LevelName(level, bonus));
    if (bonus)
        GatedNumber("Bonus_Start", "Bonus_Level", level);
    else
        GatedNumber("Level_Start", "Level", level);
}

void BonusLevelSetUp(int bonusLevelsPlayed) {
    GatedNumber("Bonus_Level", "Level_Count", bonusLevelsPlayed);
    Design("Bonus_Level: LevelCount", bonusLevelsPlayed);
}

void LevelEnded(int level) {
    GatedNumber("Level_End", "Level", level);
}

void StarPlayer(int level) {
    GatedNumber("Star_Player", "Level", level);
    Design("Star_Player: Level", level);
}

// The coins travel as text in the last progression part: 120 coins are sent as "Score 120".
void LevelCompleted(int level, bool bonus, int coins) {
    if (auto* t = Tracker())
        t->ProgressionEvent(ProgressionStatus::Complete, LevelName(level, bonus),
                            "Score " + std::to_string(coins));
}

void LevelFailed(int level) {
    if (auto* t = Tracker()) t->ProgressionEvent(ProgressionStatus::Fail, LevelName(level, false));
}

void LevelRevived(int level) {
    GatedNumber("Level_Revive", "Level", level);
    Design("Level_Revive:Level", level);
}

void BoostUnlocked(std::string_view event, std::string_view parameter) {
    GatedText(event, parameter, "Unlocked");
    // A string_view cannot be joined with + here, so both parts are copied into strings first.
    Design(std::string(event) + ": " + std::string(parameter) + ": Unlocked");
}

void SpeedUnlocked() {
    BoostUnlocked("Unlock_Speed", "Speed");
}

void ScoreUnlocked() {
    BoostUnlocked("Unlock_Score", "Score");
}

void MagnetUnlocked() {
    BoostUnlocked("Unlock_Magnet", "Magnet");
}

void ShieldUnlocked() {
    BoostUnlocked("Unlock_Shield", "Shield");
}

void WinScoreDoubled() {
    GatedText("Score", "Win_Score", "Doubled");
    Design("Socre: Win_Score: Doubled");
}

void ShapeUnlockClaimed(ShapeClaim claim) {
    const bool percent = claim == ShapeClaim::Percent;
    GatedText("Shape_Unlock", "Claimed", percent ? "Percent" : "Shape");
    Design(percent ? "Shape_Unlock: Claimed: Percent" : "Shape_Unlock: Claimed: Shape");
}

void StoreUnlock(bool withAd) {
    // Design does not look at the gate, so this early return is what keeps the tracker event back
    // as well. GatedText then checks the gate a second time.
    if (!ServicesLoaded()) return;
    GatedText("Shape_Unlock", "Claimed", withAd ? "WithAd" : "WithCash");
    Design(withAd ? "Shape_Unlock: Claimed: WithAd" : "Shape_Unlock: Claimed: WithCash");
}

void DailyPrizeDoubled() {
    GatedText("Daily_Prize", "Claimed", "Double_Prize");
    Design("Daily_Prize: Claimed: Double_Prize");
}

void DailyPrizeClaimed() {
    GatedText("Daily_Prize", "Claimed", "Prize");
    Design("Daily_Prize: Claimed: Prize");
}

void GameExit(bool exited) {
    GatedText("Game_Exit", "Exit", exited ? "Exited" : "Not Exited");
    Design(exited ? "Game_Exit: Exit: Exited" : "Game_Exit: Exit: Not Exited");
}

void AdUnitShown(std::string_view parameter, std::string_view adUnitId) {
    GatedText("Max_ads", parameter, adUnitId);
}

// With gated false only the gate is skipped; a missing service still drops the report.
void AdImpression(const sdk::ads::AdInfo& info, bool gated) {
    if (gated && !ServicesLoaded()) return;
    auto* e = Events();
    if (!e) return;
    e->LogParameterEvent("ad_impression", {{"ad_platform", std::string("AppLovin")},
                                           {"ad_source", info.networkName},
                                           {"ad_unit_name", info.adUnitId},
                                           {"ad_format", std::string(info.formatName())},
                                           {"value", info.revenue},
                                           {"currency", std::string("USD")}});
}

void AdEvent(sdk::game_analytics::AdAction action, sdk::game_analytics::AdType type,
             std::string_view adUnitId) {
    if (auto* t = Tracker()) t->AdEvent(action, type, "MaxAd", adUnitId);
}

void InterstitialWatched() {
    Design("AdWatched: AdWatched: Interstitial");
}

void RewardedWatched() {
    Design("MyAdEvent: AdWatched: Rewarded");
}

}  // namespace sugarloop::Analytics
