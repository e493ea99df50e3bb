/*
 * Each request first settles on a network pointer, null standing for refusal, and its outcome is
 * recorded whether or not anything is shown. Whether an advert is loaded is read from the flags in
 * GameConstants, not asked of the network here.
 */
#include "game/services/advert_gate.hpp"

#include "game/services/game_services.hpp"

namespace sugarloop {
namespace {

// The network, when the SDK behind it reports itself initialised.
AdNetwork* Ready() {
    return GameConstants::isMaxInitialized ? AdvertGate::network.get() : nullptr;
}

// Every request is kept with the services' advert records, whether it passed or not.
void Note(const char* request, bool passed) {
    if (GameServices* s = GameServices::Current()) s->ads().Request(request, passed);
}

}  // namespace

void AdvertGate::ShowInterstitialAd() {
    AdNetwork* n =
        GameConstants::AdsRemoved || !GameConstants::isInterstitialAdReady ? nullptr : Ready();
    Note("ShowInterstitialAd", n != nullptr);
    if (n) n->ShowInterstitial();
}

bool AdvertGate::ShowRewardedAds(std::function<void()> callback) {
    // AdsRemoved is not consulted, so rewarded adverts stay on offer when the others are removed.
    AdNetwork* n = GameConstants::isRewardedAdReady ? Ready() : nullptr;
    // The show comes before the record because the network can still refuse after the flags have
    // passed; its answer is what gets recorded.
    const bool shown = n && n->ShowRewardedAd(std::move(callback));
    Note("ShowRewardedAds", shown);
    return shown;
}

void AdvertGate::ShowBannerAd() {
    AdNetwork* n = Ready();
    Note("ShowBannerAd", n != nullptr);
    if (!n) return;
    // With adverts removed the request still counts as passed, but it takes the banner down.
    if (GameConstants::AdsRemoved)
        n->HideBanner();
    else
        n->ShowBanner();
}

void AdvertGate::ShowMRECAd() {
    AdNetwork* n = GameConstants::AdsRemoved ? nullptr : Ready();
    Note("ShowMRECAd", n != nullptr);
    if (n) n->ShowMrec();
}

// AdsRemoved is not tested, so an MREC that is already up can still be hidden after adverts are
// removed.
void AdvertGate::HideMRECAd() {
    AdNetwork* n = Ready();
    Note("HideMRECAd", n != nullptr);
    if (n) n->HideMrec();
}

}  // namespace sugarloop
