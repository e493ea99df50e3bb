#pragma once
// services/: the game's doors to the outside services. The advert gate is the single door of
// every advert request (rewarded, interstitial, banner, MREC): it applies the game's rules
// (adverts removed, something loaded, the SDK initialised) and hands what passes to the ad
// network behind it. No network is plugged in yet, so every request is refused; the ad manager
// plugs itself in by implementing AdNetwork and claiming AdvertGate::network.
#include <functional>

#include "engine/core/component.hpp"
#include "game/state/game_constants.hpp"

namespace sugarloop {

// What the gate asks of the ad mediation.
class AdNetwork : public engine::Component {
  public:
    virtual void ShowInterstitial() = 0;
    // Runs onReward once if and when the reward is granted; false when nothing was shown.
    virtual bool ShowRewardedAd(std::function<void()> onReward) = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void ShowMrec() = 0;
    virtual void HideMrec() = 0;
};

class AdvertGate {
  public:
    // The network behind the gate; empty until the ad manager registers.
    static inline InstanceOf<AdNetwork> network;

    // An interstitial, unless adverts are removed, none is loaded or the SDK is not initialised.
    static void ShowInterstitialAd();
    // A rewarded advert when one is loaded and the SDK is initialised; `callback` runs once if
    // and when the reward is granted. False when nothing was shown: the callback is dropped.
    static bool ShowRewardedAds(std::function<void()> callback);
    // The banner, or with adverts removed its withdrawal, once the SDK is initialised.
    static void ShowBannerAd();
    static void ShowMRECAd();
    static void HideMRECAd();
};

}  // namespace sugarloop
