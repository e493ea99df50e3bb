/*
 * Runs the game's adverts on the network behind the gate. Awake claims the gate and copies the
 * unit ids, InitializeMaxAds starts the SDK, and the initialised event subscribes the handlers and
 * requests the first adverts. From then on the network's events keep things going: a failed
 * interstitial or rewarded load is retried after a growing delay, and a closed full-screen advert
 * has its successor loaded. Each rewarded showing has a record that joins its reward to its close,
 * because the two may come in either order.
 */
#include "game/services/max_ads_manager.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/app/application.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/world.hpp"
#include "game/services/ads_configuration.hpp"
#include "game/services/game_services.hpp"
#include "game/state/chain_host.hpp"
#include "game/state/game_constants.hpp"
#include "game/telemetry/analytics_events.hpp"
#include "game/telemetry/saved_progress.hpp"
#include "sdk/common/log.hpp"

namespace sugarloop {

using sdk::ads::AdEvent;
using sdk::ads::AdFormat;
using sdk::game_analytics::AdAction;
using sdk::game_analytics::AdType;

namespace {

// 2, 4, 8, 16, 32, 64, 64, … seconds after the n-th failure in a row.
float RetryDelay(int failures) {
    return static_cast<float>(std::pow(2.0, std::min(6, failures)));
}

}  // namespace

// The subscriptions and the rewarded showings are not copied: the handlers capture the object that
// subscribed them, and a showing belongs to the manager that started it.
MaxAdsManager::MaxAdsManager(const MaxAdsManager& o)
    : GenericSingletonClass<MaxAdsManager, AdNetwork>(o),
      maxAdmobImpression(o.maxAdmobImpression),
      InterstitialadUnitId(o.InterstitialadUnitId),
      retryAttemptInterstitial(o.retryAttemptInterstitial),
      bannerAdUnitId(o.bannerAdUnitId),
      adUnitId(o.adUnitId),
      retryAttempt(o.retryAttempt),
      isMRecShowing(o.isMRecShowing),
      isMRecReady(o.isMRecReady) {}

void MaxAdsManager::Awake() {
    GenericSingletonClass<MaxAdsManager, AdNetwork>::Awake();
    // Only the instance the singleton has kept claims the gate, so a duplicate cannot take it
    // over.
    if (Instance() == this) AdvertGate::network = this;
    const sdk::ads::AdUnitIds& units = AdsConfiguration().adUnits;
    InterstitialadUnitId = units.interstitial;
    bannerAdUnitId = units.banner;
    adUnitId = units.rewarded;
    MRecAdUnitId = units.mrec;
    AppOpenAdUnitId = units.appOpen;
}

// The Invoke calls further down find their target by these names, so a name changed here has to
// change there too.
void MaxAdsManager::DeclareOperations(engine::Operations& ops) {
    ops.Call("InitializeMaxAds", [this] { InitializeMaxAds(); });
    ops.Call("LoadInterstitial", [this] { LoadInterstitial(); });
    ops.Call("LoadRewardedAd", [this] { LoadRewardedAd(); });
    ops.Call("CanShowAppOpenAd", [this] { CanShowAppOpenAd(); });
    ops.Call("StartShowingAppOpen", [this] { StartShowingAppOpen(); });
    ops.Call("ShowBanner", [this] { ShowBanner(); });
    ops.Call("HideBanner", [this] { HideBanner(); });
    ops.Call("ShowMrec", [this] { ShowMrec(); });
    ops.Call("HideMrec", [this] { HideMrec(); });
    ops.Call("ToggleMRecVisibility", [this] { ToggleMRecVisibility(); });
}

// Looked up at each use and not stored, so no pointer outlives the services. It is null while the
// current world has none attached, which callers have to allow for.
TracedAdNetwork* MaxAdsManager::Ads() const {
    GameServices* s = GameServices::Current();
    return s ? &s->ads() : nullptr;
}

bool MaxAdsManager::IsSdkInitialized() const {
    TracedAdNetwork* ads = Ads();
    return ads && ads->IsInitialized();
}

void MaxAdsManager::InitAction() {
    sdk::Logger()->info("Make sure functions are assigned");
}

// ---- Initialisation -----------------------------------------------------------------------

void MaxAdsManager::InitializeMaxAds() {
    // The lists keep the buttons that listen to them: a button created before this call still
    // hears when a rewarded advert becomes ready. The log line comes first, once.
    initLoaded_ = OnAdsLoaded->Subscribe([] { InitAction(); });
    initFailed_ = OnAdsLoadedFailed->Subscribe([] { InitAction(); });
    GameConstants::AdsCounter = 1;

    const int memory = world().app().systemMemorySize;
    if (memory < GameConstants::memorySize) {
        sdk::Logger()->info("The device has {} MB of memory, adverts need {} MB: no ad SDK", memory,
                            static_cast<int>(GameConstants::memorySize));
        return;
    }
    // Asked again before the initialised event has come, the flag is still false and the start is
    // repeated; assigning initialized_ then replaces the earlier subscription, so one event still
    // runs OnSdkInitialized once.
    if (GameConstants::isMaxInitialized) return;
    TracedAdNetwork* ads = Ads();
    if (!ads) {
        sdk::Logger()->warn("No ad network is attached: adverts are off");
        return;
    }
    // One initialised handler, however often the start is asked for.
    initialized_ = ads->initialized().Subscribe([this] { OnSdkInitialized(); });
    // The handler above is subscribed before Initialize, so an initialised event raised inside
    // that call is heard too.
    ads->SetKey(AdsConfiguration().sdkKey);
    ads->SetUserId("USER_ID");
    ads->Initialize();
}

void MaxAdsManager::OnSdkInitialized() {
    TracedAdNetwork* ads = Ads();
    if (!ads) return;
    GameConstants::isMaxInitialized = true;
    // The network may report itself initialised more than once (another start after the boot
    // reset): the handlers and the two views are made the first time only.
    const bool first = !handlersSubscribed_;
    // The handlers come before the first loads, so that no loaded or failed event of those loads
    // is missed.
    if (first) SubscribeHandlers(*ads);
    LoadInterstitial();
    if (first)
        ads->CreateView(AdFormat::Banner, bannerAdUnitId,
                        {sdk::ads::ViewPosition::BottomCenter, {1.f, 0.92f, 0.016f, 1.f}});
    LoadRewardedAd();
    if (first) {
        ads->CreateView(AdFormat::Mrec, MRecAdUnitId, {sdk::ads::ViewPosition::Centered, {}});
        ads->StartAutoRefresh(AdFormat::Mrec, MRecAdUnitId);
    }
    ads->Load(AdFormat::AppOpen, AppOpenAdUnitId);
    // With nothing saved the value is 1, which lets AdMob revenue through RevenueReport.
    maxAdmobImpression = Saved::Get(Keys::MaxAdmob_Impression, 1);
}

void MaxAdsManager::SubscribeHandlers(TracedAdNetwork& ads) {
    handlersSubscribed_ = true;
    // Keeps the subscription in handlers_, so that the handler stays connected after this method
    // returns.
    auto on = [&](base::Signal<const AdEvent&>& signal, std::function<void(const AdEvent&)> h) {
        handlers_.push_back(signal.Subscribe(std::move(h)));
    };

    sdk::ads::FormatEvents& inter = ads.events(AdFormat::Interstitial);
    on(inter.loaded, [](const AdEvent&) { GameConstants::isInterstitialAdReady = true; });
    on(inter.loaded, [this](const AdEvent&) { retryAttemptInterstitial = 0; });
    on(inter.loadFailed, [this](const AdEvent&) {
        // The first failure waits 2 s, the second 4 s, and from the sixth on it is 64 s. A
        // successful load sets the count back to 0, so the next failure waits 2 s again.
        retryAttemptInterstitial += 1;
        Invoke("LoadInterstitial", RetryDelay(retryAttemptInterstitial));
    });
    on(inter.displayed, [](const AdEvent& e) {
        Analytics::AdEvent(AdAction::Show, AdType::Interstitial, e.adUnitId);
        Analytics::AdUnitShown("Interstitial_Ad_Id", e.adUnitId);
    });
    on(inter.clicked, [this](const AdEvent& e) {
        Analytics::AdEvent(AdAction::Clicked, AdType::Interstitial, e.adUnitId);
        Invoke("CanShowAppOpenAd", 5.f);
    });
    on(inter.hidden, [this](const AdEvent&) {
        Analytics::InterstitialWatched();
        // The advert just shown is used up, so the next one is requested at once to be ready for
        // the next show.
        LoadInterstitial();
    });
    on(inter.displayFailed, [this](const AdEvent& e) {
        Analytics::AdEvent(AdAction::FailedShow, AdType::Interstitial, e.adUnitId);
        LoadInterstitial();
    });
    on(inter.revenuePaid, [this](const AdEvent& e) { RevenueReport(e); });

    sdk::ads::FormatEvents& banner = ads.events(AdFormat::Banner);
    on(banner.revenuePaid, [this](const AdEvent& e) {
        // Revenue that arrives before the analytics services are loaded is dropped, not kept for
        // later.
        if (Analytics::ServicesLoaded()) RevenueReport(e);
    });
    on(banner.clicked,
       [](const AdEvent& e) { Analytics::AdEvent(AdAction::Clicked, AdType::Banner, e.adUnitId); });
    // A failed banner load is only reported; unlike the interstitial and rewarded handlers, this
    // one schedules no retry.
    on(banner.loadFailed, [](const AdEvent& e) {
        Analytics::AdEvent(AdAction::FailedShow, AdType::Banner, e.adUnitId);
    });

    sdk::ads::FormatEvents& rewarded = ads.events(AdFormat::Rewarded);
    on(rewarded.loaded, [this](const AdEvent&) {
        // Set before the raise, so a listener that reads the flag finds it already true.
        GameConstants::isRewardedAdReady = true;
        OnAdsLoaded->Raise();
        retryAttempt = 0;
    });
    on(rewarded.loadFailed, [this](const AdEvent&) {
        OnAdsLoadedFailed->Raise();
        // Counted apart from the interstitial failures, so trouble with one format does not
        // lengthen the wait of the other.
        retryAttempt += 1;
        GameConstants::isRewardedAdReady = false;
        Invoke("LoadRewardedAd", RetryDelay(retryAttempt));
    });
    on(rewarded.displayed,
       [](const AdEvent& e) { Analytics::AdUnitShown("Rewarded_Ad_Id", e.adUnitId); });
    on(rewarded.displayFailed, [this](const AdEvent& e) { OnRewardedDisplayFailed(e); });
    on(rewarded.rewardReceived, [this](const AdEvent& e) { OnRewardedReward(e); });
    on(rewarded.hidden, [this](const AdEvent& e) { OnRewardedHidden(e); });
    on(rewarded.revenuePaid, [this](const AdEvent& e) { RevenueReport(e); });

    sdk::ads::FormatEvents& mrec = ads.events(AdFormat::Mrec);
    on(mrec.loaded, [this](const AdEvent&) {
        isMRecReady = true;
        sdk::Logger()->info("MRec ad loaded");
    });
    on(mrec.loadFailed, [this](const AdEvent& e) {
        // MREC events are booked under the OfferWall type, here and in the click handler below.
        Analytics::AdEvent(AdAction::FailedShow, AdType::OfferWall, e.adUnitId);
        isMRecReady = false;
    });
    on(mrec.clicked, [](const AdEvent& e) {
        Analytics::AdEvent(AdAction::Clicked, AdType::OfferWall, e.adUnitId);
    });
    on(mrec.revenuePaid, [this](const AdEvent& e) {
        if (Analytics::ServicesLoaded()) RevenueReport(e);
    });

    sdk::ads::FormatEvents& appOpen = ads.events(AdFormat::AppOpen);
    on(appOpen.hidden, [](const AdEvent&) {
        if (GameServices* s = GameServices::Current())
            s->ads().Load(AdFormat::AppOpen, AppOpenAdUnitId);
    });
    on(appOpen.revenuePaid, [this](const AdEvent& e) { RevenueReport(e); });
}

void MaxAdsManager::RevenueReport(const AdEvent& e) {
    // The name is searched for "AdMob" anywhere, case included. With maxAdmobImpression at 0 a
    // network whose name contains it is skipped, while any other network is still reported.
    if (e.info.networkName.find("AdMob") != std::string::npos && maxAdmobImpression != 1) return;
    sdk::Logger()->info("Network {}", e.info.networkName);
    // Banner and MREC reports reach here only through the gate; the others are never gated.
    Analytics::AdImpression(e.info, false);
}

// ---- Interstitial -------------------------------------------------------------------------

bool MaxAdsManager::Is_InterstitialReady() const {
    TracedAdNetwork* ads = Ads();
    return ads && ads->IsInitialized() &&
           ads->IsReady(AdFormat::Interstitial, InterstitialadUnitId);
}

void MaxAdsManager::ShowInterstitial() {
    // An advert that is not ready is skipped without a new request: the load and close handlers
    // see to the loading.
    if (!Is_InterstitialReady()) return;
    GameConstants::canShowAd = false;
    Ads()->Show(AdFormat::Interstitial, InterstitialadUnitId);
}

void MaxAdsManager::LoadInterstitial() {
    if (TracedAdNetwork* ads = Ads()) ads->Load(AdFormat::Interstitial, InterstitialadUnitId);
}

// ---- Rewarded -----------------------------------------------------------------------------

bool MaxAdsManager::Is_RewardedReady() const {
    TracedAdNetwork* ads = Ads();
    return ads && ads->IsInitialized() && ads->IsReady(AdFormat::Rewarded, adUnitId);
}

// True means the network accepted the show, not that a reward was earned. On false the callback
// has been dropped without running.
bool MaxAdsManager::ShowRewardedAd(std::function<void()> m_RewardRecieved) {
    if (!Is_RewardedReady()) return false;
    GameConstants::canShowAd = false;
    TracedAdNetwork* ads = Ads();
    if (!ads->Show(AdFormat::Rewarded, adUnitId)) return false;
    RewardedShowing s;
    // Gives the showing a number of its own, by which WatchRewardedClose tells it from a later
    // one.
    s.id = ++rewardedShown_;
    s.OnRewardRecieved = std::move(m_RewardRecieved);
    // Unknown for an advert that is about to fail to display; its failure closes it.
    if (auto on = ads->network().showing(); on && on->ad.format == AdFormat::Rewarded)
        s.impression = on->ad.impressionId;
    showings_.push_back(std::move(s));
    // Pruning removes only closed showings, so the one just added is still at the back for the
    // next line.
    PruneShowings();
    StartRoutine(WatchRewardedClose(showings_.back().id), "WatchRewardedClose");
    return true;
}

void MaxAdsManager::LoadRewardedAd() {
    if (TracedAdNetwork* ads = Ads()) ads->Load(AdFormat::Rewarded, adUnitId);
}

// Only the newest showing can be on screen; older records wait for a late reward. The pointer
// leads into showings_, so adding or pruning makes it stale.
MaxAdsManager::RewardedShowing* MaxAdsManager::OnScreen() {
    return showings_.empty() || showings_.back().closed ? nullptr : &showings_.back();
}

const MaxAdsManager::RewardedShowing* MaxAdsManager::OnScreen() const {
    return showings_.empty() || showings_.back().closed ? nullptr : &showings_.back();
}

// Finds the showing an event belongs to, closed ones included, so that a reward arriving after the
// close still reaches its own callback. An event without an impression id is taken to mean the
// showing on screen.
MaxAdsManager::RewardedShowing* MaxAdsManager::ShowingOf(const AdEvent& e) {
    const uint64_t impression = e.info.impressionId;
    if (impression == 0) return OnScreen();
    for (RewardedShowing& s : showings_)
        if (s.impression == impression) return &s;
    // No record has this id. The showing on screen takes the event only if its own id was unknown
    // when it started: an event for impression 8 is refused by a showing known as 7 but accepted
    // by one that holds 0.
    RewardedShowing* s = OnScreen();
    return s && s->impression == 0 ? s : nullptr;
}

// Drops the showings that are finished with and limits those still waiting for a reward. It erases
// from showings_, so pointers and references into the list must not be used afterwards.
void MaxAdsManager::PruneShowings() {
    std::erase_if(showings_, [](const RewardedShowing& s) { return s.closed && s.paid; });
    size_t unpaid = 0;
    // Paid and closed showings are gone by now, so each closed one counted here is unpaid.
    for (const RewardedShowing& s : showings_) unpaid += s.closed;
    // Goes from the oldest on and passes over an open showing. With two more unpaid ones than
    // kUnpaidKept, the two oldest are erased and a reward for them can no longer be paid.
    for (auto it = showings_.begin(); unpaid > kUnpaidKept && it != showings_.end();) {
        if (!it->closed) {
            ++it;
            continue;
        }
        it = showings_.erase(it);
        --unpaid;
    }
}

void MaxAdsManager::OnRewardedReward(const AdEvent& e) {
    RewardedShowing* s = ShowingOf(e);
    if (!s || s->paid) {
        sdk::Logger()->warn("Rewarded user: {} {} ignored: {}", e.reward.amount, e.reward.label,
                            !s          ? "no rewarded advert is on screen"
                            : s->closed ? "the advert has paid already"
                                        : "the advert on screen has paid already");
        return;
    }
    // Marked before the callback runs, so a repeated reward event finds it paid and is ignored.
    s->paid = true;
    Analytics::AdEvent(AdAction::RewardReceived, AdType::RewardedVideo, e.adUnitId);
    // After an unpaid close NoReward has already acted on these flags, and by now they may belong
    // to a later advert, so a late reward leaves them alone.
    if (!s->closed) {
        // Paid before it closed: the close has nothing to give back.
        GameConstants::magnetAd = false;
        GameConstants::revive = false;
    }
    // Moved out first: the callback may show the next advert.
    std::function<void()> pay = std::move(s->OnRewardRecieved);
    // The showing may be erased here if it was closed, so s is not used from this point on.
    PruneShowings();
    if (pay) pay();
    sdk::Logger()->info("Rewarded user: {} {}", e.reward.amount, e.reward.label);
    Invoke("CanShowAppOpenAd", 5.f);
}

void MaxAdsManager::OnRewardedHidden(const AdEvent& e) {
    RewardedShowing* s = ShowingOf(e);
    // A second close of the same showing ends here, so the analytics and NoReward run once for
    // each showing.
    if (!s || s->closed) {
        sdk::Logger()->warn("A rewarded advert closed that is not on screen: ignored");
        return;
    }
    CloseRewarded(*s, e.adUnitId);
}

// The common end of a rewarded showing, reached from the hidden event or from WatchRewardedClose
// when that event stays away.
void MaxAdsManager::CloseRewarded(RewardedShowing& s, const std::string& unit) {
    s.closed = true;
    // Copied out because the pruning below erases a showing that is both paid and closed, and s
    // with it.
    const bool paid = s.paid;
    PruneShowings();
    Analytics::RewardedWatched();
    Analytics::AdEvent(AdAction::Show, AdType::RewardedVideo, unit);
    Invoke("CanShowAppOpenAd", 5.f);
    // An advert closed before its reward counts as unrewarded at once. If the reward still comes,
    // OnRewardedReward runs the callback then.
    if (!paid) NoReward();
    LoadRewardedAd();
}

// Stands in for a hidden event that never comes, which would leave the showing open and the next
// advert unrequested. It checks once a frame and goes by unscaled time, so the wait also runs
// while the game is frozen.
engine::Routine MaxAdsManager::WatchRewardedClose(uint64_t id) {
    // Negative while the advert is on screen; otherwise the time it was first found gone.
    double goneSince = -1;
    for (;;) {
        co_await engine::NextFrame{};
        RewardedShowing* s = OnScreen();
        // The showing has closed in the usual way, or a newer one has taken its place, so there is
        // nothing left to watch.
        if (!s || s->id != id) co_return;
        const TracedAdNetwork* ads = Ads();
        const double now = world().unscaledTime();
        if (ads && ads->FullscreenOnScreen()) {
            // Seeing a full-screen advert again restarts the wait. If it is found gone at 20 s,
            // the close is forced on the first frame at or after 20 s plus kLostCloseSeconds,
            // provided it stays gone.
            goneSince = -1;
        } else if (goneSince < 0) {
            goneSince = now;
        } else if (now - goneSince >= kLostCloseSeconds) {
            sdk::Logger()->warn("A rewarded advert left the screen without closing: closed now");
            // There is no event to take the unit id from, so the manager's own rewarded unit is
            // reported.
            CloseRewarded(*s, adUnitId);
            co_return;
        }
    }
}

void MaxAdsManager::OnRewardedDisplayFailed(const AdEvent& e) {
    Analytics::AdEvent(AdAction::FailedShow, AdType::RewardedVideo, e.adUnitId);
    // A show the network refused at once was never on screen: its caller carried on already.
    RewardedShowing* s = OnScreen();
    // A showing whose id is unknown takes any display failure; one known as impression 7 ignores a
    // failure of impression 8. A showing that has paid is left to its close.
    if (s && !s->paid && (s->impression == 0 || s->impression == e.info.impressionId)) {
        // It was never seen, so no reward of it can follow.
        s->closed = s->paid = true;
        PruneShowings();
        NoReward();
    }
    LoadRewardedAd();
}

// Carries the game on when a rewarded advert brought nothing: a refused revive fails the level, a
// refused magnet sets the player moving. If both flags are set, revive is dealt with and magnetAd
// stays as it is.
void MaxAdsManager::NoReward() {
    if (GameConstants::revive) {
        // Cleared even when there is no chain host, so the flag does not carry over to a later
        // advert.
        GameConstants::revive = false;
        if (ChainHost* host = ChainHost::Current.get()) host->LevelFail();
    } else if (GameConstants::magnetAd) {
        // Used up here, so a later advert closed early does not set a run moving.
        GameConstants::magnetAd = false;
        GameConstants::IsPlayerMoving = true;
    }
}

// ---- Banner and MREC ----------------------------------------------------------------------

void MaxAdsManager::ShowBanner() {
    if (!IsSdkInitialized()) return;
    Ads()->ShowView(AdFormat::Banner, bannerAdUnitId);
    // Counts calls of ShowBanner, not the adverts the banner goes through while it is visible.
    Analytics::AdUnitShown("Banner_Ad_Id", bannerAdUnitId);
}

void MaxAdsManager::HideBanner() {
    if (TracedAdNetwork* ads = Ads()) ads->HideView(AdFormat::Banner, bannerAdUnitId);
}

void MaxAdsManager::ShowMrec() {
    // A repeated call while the MREC is showing stops here, so it is neither shown nor counted
    // again.
    if (isMRecShowing || !GameConstants::isMaxInitialized) return;
    TracedAdNetwork* ads = Ads();
    if (!ads) return;
    sdk::Logger()->info("Showing mRec");
    ads->ShowView(AdFormat::Mrec, MRecAdUnitId);
    isMRecShowing = true;
    Analytics::AdUnitShown("Mrec_Ad_Id", MRecAdUnitId.ref());
}

void MaxAdsManager::HideMrec() {
    if (!isMRecShowing) return;
    if (TracedAdNetwork* ads = Ads()) ads->HideView(AdFormat::Mrec, MRecAdUnitId);
    // Cleared even without a network, so that a later ShowMrec is not held back by the old state.
    isMRecShowing = false;
}

void MaxAdsManager::ToggleMRecVisibility() {
    TracedAdNetwork* ads = Ads();
    if (ads) {
        if (isMRecShowing)
            ads->HideView(AdFormat::Mrec, MRecAdUnitId);
        else
            ads->ShowView(AdFormat::Mrec, MRecAdUnitId);
    }
    isMRecShowing = !isMRecShowing;
}

// ---- App-open -----------------------------------------------------------------------------

void MaxAdsManager::ShowAdIfReady() {
    GameServices* s = GameServices::Current();
    if (!s) return;
    TracedAdNetwork& ads = s->ads();
    // When nothing can be shown, this call only requests an advert, and a later call can show it
    // once it has loaded.
    if (ads.IsReady(AdFormat::AppOpen, AppOpenAdUnitId) && GameConstants::isMaxInitialized)
        ads.Show(AdFormat::AppOpen, AppOpenAdUnitId);
    else
        ads.Load(AdFormat::AppOpen, AppOpenAdUnitId);
}

// Raises the flag that ShowInterstitial and ShowRewardedAd lower. It is mostly reached by name, 5
// s after an event such as a rewarded close.
void MaxAdsManager::CanShowAppOpenAd() {
    GameConstants::canShowAd = true;
}

void MaxAdsManager::StartShowingAppOpen() {
    Invoke("CanShowAppOpenAd", 5.f);
}

}  // namespace sugarloop
