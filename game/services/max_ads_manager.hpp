#pragma once
// The game's only door to the ad mediation SDK: starts it, keeps one interstitial, rewarded,
// banner, MREC and app-open advert loaded (failed interstitial and rewarded loads are retried
// after 2, 4, 8 … 64 s), shows them when asked, pays rewards through a callback, publishes
// readiness in the shared game state and reports advert events and revenue to analytics.
//
// A rewarded advert pays at most once: the reward of a showing is paid on its first reward
// event, and any further reward event of that showing (or of no showing the manager knows) is
// logged and ignored. Events are matched to their showing by the network's impression id, so a
// reward that arrives late (after the hidden event, after the lost-close watch gave up, or while
// the next advert is up) still pays its own showing, once. An advert that ends without paying
// (closed early, or failed to display once shown) gives the run back as a close would: a revive
// offer returns to the fail panel, a magnet offer lets the run move on; should its reward still
// come, the reward callback runs then. An advert that has left the screen and still has not
// reported its close after kLostCloseSeconds is taken as closed, so a network that loses the
// hidden event never leaves the player in front of an empty screen.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "base/signal.hpp"
#include "game/services/advert_gate.hpp"
#include "game/state/generic_singleton.hpp"
#include "sdk/ads/ad_types.hpp"

namespace sugarloop {

class TracedAdNetwork;

// It stands behind the AdvertGate, which every advert request of the game passes first.
class MaxAdsManager : public GenericSingletonClass<MaxAdsManager, AdNetwork> {
  public:
    static constexpr const char* kNodeName = "MaxAdsManager";

    MaxAdsManager() = default;
    // A copy takes the settings, not the subscriptions or an advert under way.
    MaxAdsManager(const MaxAdsManager& o);

    // Raised when a rewarded advert has loaded, and when loading one failed. Like the two unit
    // ids below, they belong to the current world's run state.
    static inline Shared<&RunState::OnAdsLoaded> OnAdsLoaded;
    static inline Shared<&RunState::OnAdsLoadedFailed> OnAdsLoadedFailed;
    // 1: revenue of every network is reported; otherwise not that of networks named "AdMob…".
    int maxAdmobImpression = 1;
    static inline Shared<&RunState::MRecAdUnitId> MRecAdUnitId;
    static inline Shared<&RunState::AppOpenAdUnitId> AppOpenAdUnitId;

    void Awake() override;
    void DeclareOperations(engine::Operations& ops) override;

    void InitializeMaxAds();
    // Whether the SDK reports itself initialised (false without an ad network attached).
    bool IsSdkInitialized() const;

    void ShowInterstitial() override;
    bool Is_InterstitialReady() const;
    void LoadInterstitial();
    // Shows a rewarded advert when one is ready; `m_RewardRecieved` runs once if and when its
    // reward is granted. False when nothing was shown (the callback is dropped).
    bool ShowRewardedAd(std::function<void()> m_RewardRecieved) override;
    bool Is_RewardedReady() const;
    void LoadRewardedAd();
    void ShowBanner() override;
    void HideBanner() override;
    void ShowMrec() override;
    void HideMrec() override;
    void ToggleMRecVisibility();
    bool Is_MRecReady() const { return isMRecReady; }
    // The app-open advert when one is ready and the SDK is initialised, else a load of one.
    static void ShowAdIfReady();
    void CanShowAppOpenAd();
    void StartShowingAppOpen();
    static void InitAction();

    // A rewarded advert shown by ShowRewardedAd is on screen (until its hidden event).
    bool rewardedShowing() const { return OnScreen() != nullptr; }
    static constexpr double kLostCloseSeconds = 5.0;
    // Closed showings that have not paid yet and whose reward may still come.
    static constexpr size_t kUnpaidKept = 4;

  private:
    struct RewardedShowing {
        uint64_t id = 0;
        uint64_t impression = 0;  // the network's advert; 0 until known
        std::function<void()> OnRewardRecieved;
        bool paid = false;
        bool closed = false;  // hidden, taken as closed, or failed to display
    };

    TracedAdNetwork* Ads() const;
    void OnSdkInitialized();
    void SubscribeHandlers(TracedAdNetwork& ads);
    void RevenueReport(const sdk::ads::AdEvent& e);
    void OnRewardedReward(const sdk::ads::AdEvent& e);
    void OnRewardedHidden(const sdk::ads::AdEvent& e);
    void OnRewardedDisplayFailed(const sdk::ads::AdEvent& e);
    RewardedShowing* OnScreen();
    const RewardedShowing* OnScreen() const;
    // The showing an event is about: the one with its impression, else (an event that names no
    // advert, or a showing whose advert was not known) the one on screen.
    RewardedShowing* ShowingOf(const sdk::ads::AdEvent& e);
    // Forgets showings with nothing left to happen, and the oldest unpaid ones past the limit.
    void PruneShowings();
    // A rewarded advert has closed: the run goes on, the next one loads.
    void CloseRewarded(RewardedShowing& s, const std::string& unit);
    // Closes the showing `id` once its advert has left the screen without a hidden event.
    engine::Routine WatchRewardedClose(uint64_t id);
    // The run after a rewarded advert that paid nothing.
    void NoReward();

    std::string InterstitialadUnitId;
    int retryAttemptInterstitial = 0;
    std::string bannerAdUnitId;
    std::string adUnitId;
    int retryAttempt = 0;
    bool isMRecShowing = false;
    bool isMRecReady = false;

    std::deque<RewardedShowing> showings_;  // oldest first; at most one is on screen
    uint64_t rewardedShown_ = 0;
    bool handlersSubscribed_ = false;
    base::Subscription initialized_;
    base::Subscription initLoaded_, initFailed_;  // InitAction, first in both lists
    std::vector<base::Subscription> handlers_;
};

}  // namespace sugarloop
