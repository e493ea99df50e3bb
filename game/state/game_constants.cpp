/*
 * Puts the shared counters and flags back to their starting values, while the memory limit and the
 * removed-ads choice are read again from saved progress.
 */
#include "game/state/game_constants.hpp"

#include "game/telemetry/saved_progress.hpp"

namespace sugarloop {

void GameConstants::InitializeConstants() {
    AdsCounter = 1;
    RestartAdsCounter = 0;
    shieldTime = 10.f;
    scoreToAdd = 0;
    LevelFailed = bonusLevel = revive = magnetAd = magnetRecieved = shieldRecieved = false;
    canShowAd = true;
    isMaxInitialized = isAdmobInitialized = isRewardedAdReady = isInterstitialAdReady = false;
    memorySize = Saved::Get(Keys::AdmobMemoryLimit, 1024);
    // Any nonzero stored value counts as removed.
    AdsRemoved = Saved::Get(Keys::RemoveAds, 0) != 0;
}

}  // namespace sugarloop
