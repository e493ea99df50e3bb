#include "game/services/advert_gate.hpp"

namespace sugarloop {
namespace {

// The network, when the SDK behind it reports itself initialised.
AdNetwork* Ready() {
    return GameConstants::isMaxInitialized ? AdvertGate::network.get() : nullptr;
}

}  // namespace

void AdvertGate::ShowInterstitialAd() {
    if (GameConstants::AdsRemoved || !GameConstants::isInterstitialAdReady) return;
    if (AdNetwork* n = Ready()) n->ShowInterstitial();
}

bool AdvertGate::ShowRewardedAds(std::function<void()> callback) {
    if (!GameConstants::isRewardedAdReady) return false;
    AdNetwork* n = Ready();
    return n && n->ShowRewardedAd(std::move(callback));
}

void AdvertGate::ShowBannerAd() {
    AdNetwork* n = Ready();
    if (!n) return;
    if (GameConstants::AdsRemoved)
        n->HideBanner();
    else
        n->ShowBanner();
}

void AdvertGate::ShowMRECAd() {
    if (GameConstants::AdsRemoved) return;
    if (AdNetwork* n = Ready()) n->ShowMrec();
}

void AdvertGate::HideMRECAd() {
    if (AdNetwork* n = Ready()) n->HideMrec();
}

}  // namespace sugarloop
