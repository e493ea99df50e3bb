#pragma once
// The shared game state: process-wide flags and counters that every subsystem polls.
#include "engine/core/node.hpp"

namespace sugarloop {

struct GameConstants {
    // Run state
    static inline bool IsPlayerMoving = false;
    static inline bool LevelStarted = false;
    static inline bool LevelLoaded = false;
    static inline int CurrentCash = 0;
    static inline int TotalCash = 0;
    // Advert cadence and state
    static inline int AdsCounter = 1;
    static inline int RestartAdsCounter = 0;
    static inline bool LevelFailed = false;
    static inline bool bonusLevel = false;
    static inline bool revive = false;
    static inline bool canShowAd = false;
    static inline bool isMaxInitialized = false;
    static inline bool isAdmobInitialized = false;
    static inline bool isRewardedAdReady = false;
    static inline bool isInterstitialAdReady = false;
    static inline bool AdsRemoved = false;
    static inline int memorySize = 1024;
    static inline engine::NodeRef AdsManager;
    static inline bool magnetAd = false;
    // Bought for the coming run
    static inline bool magnetRecieved = false;
    static inline bool shieldRecieved = false;
    static inline float shieldTime = 10.f;
    static inline int scoreToAdd = 0;
    // Settings
    static inline bool Haptic = false;
    static inline bool Sound = false;
    static inline bool Music = false;

    // The boot reset, run once per process when the splash loader finishes.
    static void InitializeConstants();
    // Back to the values of a fresh process (tests and the simulator start from here).
    static void ResetProcessState();
};

}  // namespace sugarloop
