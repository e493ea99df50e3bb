#pragma once
// telemetry/: what the game records about itself: the preference keys it keeps
// (saved_progress.hpp) and the analytics events it sends (here), each name spelled in one place
// so that readers, writers and reports never drift apart.
//
// Every analytics event the game sends, each from one function here with its exact name and
// parameters. Event-analytics events are sent only while the boot object's servicesLoaded is
// set (the gate), except the revenue reports that the ad manager sends ungated; game-analytics
// events are sent always, except a store unlock's. Without services attached nothing is sent.
//
// The senders sit below the services and the boot object, so those plug in what the senders
// reach when they are made: the services (GameServices) the lookup of the current world's
// analytics services, the boot object (Data) its servicesLoaded gate. Until then nothing is
// sent and the gate is shut.
#include <string_view>

#include "sdk/ads/ad_types.hpp"
#include "sdk/game_analytics/tracker.hpp"

namespace sdk::services {
class EventAnalytics;
}

namespace sugarloop::Analytics {

// The current world's analytics services; each null when none are attached.
struct ServicesLookup {
    sdk::services::EventAnalytics* (*events)() = nullptr;
    sdk::game_analytics::Tracker* (*tracker)() = nullptr;
};
void PlugServices(ServicesLookup lookup);
// Whether the boot object exists and its servicesLoaded is set.
void PlugServicesLoaded(bool (*servicesLoaded)());

// The gate: the service platform passed its dependency check.
bool ServicesLoaded();

// Level progress
void SplashScreenViewed();
void LevelStarted(int level, bool bonus);
void BonusLevelSetUp(int bonusLevelsPlayed);
void LevelEnded(int level);
void StarPlayer(int level);
void LevelCompleted(int level, bool bonus, int coins);
void LevelFailed(int level);
void LevelRevived(int level);

// Boosts and power-ups: event `event` with the text parameter `parameter` = "Unlocked", design
// "<event>: <parameter>: Unlocked" ("Unlock_Speed", "Speed" …).
void BoostUnlocked(std::string_view event, std::string_view parameter);
void SpeedUnlocked();
void ScoreUnlocked();
void MagnetUnlocked();
void ShieldUnlocked();

// Reward screens, store and daily prize
void WinScoreDoubled();
enum class ShapeClaim { Percent, Shape };
void ShapeUnlockClaimed(ShapeClaim claim);
// Both services gated.
void StoreUnlock(bool withAd);
void DailyPrizeDoubled();
void DailyPrizeClaimed();

// Leaving the game
void GameExit(bool exited);

// Adverts
// "Max_ads" with one parameter ("Interstitial_Ad_Id", "Rewarded_Ad_Id", "Banner_Ad_Id",
// "Mrec_Ad_Id") naming the unit; gated.
void AdUnitShown(std::string_view parameter, std::string_view adUnitId);
// "ad_impression" with its six parameters; `gated` for banner and MREC revenue.
void AdImpression(const sdk::ads::AdInfo& info, bool gated);
// A game-analytics advert event of the "MaxAd" SDK, placed at the ad unit.
void AdEvent(sdk::game_analytics::AdAction action, sdk::game_analytics::AdType type,
             std::string_view adUnitId);
void InterstitialWatched();
void RewardedWatched();

}  // namespace sugarloop::Analytics
