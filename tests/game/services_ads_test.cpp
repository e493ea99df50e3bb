// The ad manager against the scripted network: start-up, retries, rewards, closes and revenue.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/application.hpp"
#include "engine/ui/button.hpp"
#include "game/services/ads_button.hpp"
#include "game/state/game_constants.hpp"
#include "game/telemetry/saved_progress.hpp"
#include "services_fixture.hpp"

using namespace sugarloop;
using namespace sugarloop::testing;
using sdk::ads::AdFormat;

namespace {

// The script lists outcomes for each format, used up in order, one per load or show. What it does
// not mention keeps the network's friendly behaviour; the other options stay at their defaults.
GameServicesOptions WithScript(const std::string& script) {
    GameServicesOptions o;
    o.adScript = sdk::ads::NetworkScript::Parse(script, "test script");
    return o;
}

// An offer button as the HUD makes one: a Button with an AdsButton on its node.
struct Offer {
    engine::Button* button;
    AdsButton* ads;
    explicit Offer(engine::World& w) {
        engine::Node* n = w.CreateNode("Offer");
        // The node is inactive while it is put together, so AdIcon is already set when the
        // AdsButton first becomes active. Activating it earlier would let the component run
        // without its button.
        n->SetActive(false);
        button = n->AddComponent<engine::Button>();
        ads = n->AddComponent<AdsButton>();
        ads->AdIcon = button;
        n->SetActive(true);
    }
};

// The SDK started and every format loaded (the friendly network fills after 1 s).
void StartAds(ServicesWorld& s) {
    s.ads->InitializeMaxAds();
    s.Run(2.1);
    // A failed assertion in a helper leaves just the helper: the calling test carries on and may
    // then fail in places that are merely a consequence.
    ASSERT_TRUE(GameConstants::isMaxInitialized);
}

}  // namespace

TEST(AdManager, BelowTheMemoryLimitTheSdkNeverStartsAndNothingShows) {
    ServicesWorld s;
    // The size is set before time passes the boot object's own start at 5 s, so that start and the
    // explicit one below both meet the limit.
    s.world().app().systemMemorySize = 512;
    Offer offer(s.world());
    s.RunUntil(12.0);  // past the boot object's start at 5 s
    s.ads->InitializeMaxAds();
    s.Run(2.0);
    EXPECT_TRUE(s.Records("initialize").empty());
    EXPECT_FALSE(GameConstants::isMaxInitialized);
    // The callback fails the test if it is ever run, so a reward paid later in the test would be
    // caught as well.
    EXPECT_FALSE(s.ads->ShowRewardedAd([] { FAIL() << "no advert, no reward"; }));
    s.ads->ShowInterstitial();
    s.ads->ShowBanner();
    s.ads->ShowMrec();
    s.ads->ShowAdIfReady();
    s.Run(1.0);
    // Full-screen adverts are recorded as show, banners and MRECs as show_view, so both lists must
    // stay empty.
    EXPECT_TRUE(s.Records("show").empty());
    EXPECT_TRUE(s.Records("show_view").empty());
    EXPECT_FALSE(offer.button->interactable);
    EXPECT_TRUE(s.Logged("adverts need 1024 MB"));
}

TEST(AdManager, FailedRewardedLoadsAreRetriedAfterTwoFourAndEightSeconds) {
    ServicesWorld s(WithScript(R"({"rewarded": {"load": [
        {"fail": 204, "message": "no fill"}, {"fail": 204, "after": 0.5},
        {"fail": -1009, "message": "offline"}]}})"));
    // Made before the SDK start, which keeps its subscription.
    Offer offer(s.world());
    int failedRaised = 0, loadedRaised = 0;
    base::Subscription f = MaxAdsManager::OnAdsLoadedFailed->Subscribe([&] { ++failedRaised; });
    base::Subscription ok = MaxAdsManager::OnAdsLoaded->Subscribe([&] { ++loadedRaised; });
    s.ads->InitializeMaxAds();
    s.Run(1.0 + 2 + 0.5 + 4 + 8 - 0.2);  // just before the fourth load
    EXPECT_EQ(failedRaised, 3);
    EXPECT_EQ(loadedRaised, 0);
    EXPECT_FALSE(GameConstants::isRewardedAdReady);
    EXPECT_FALSE(offer.button->interactable);
    s.Run(1.5);
    auto loads = s.Records("load", AdFormat::Rewarded);
    ASSERT_EQ(loads.size(), 4u);
    // A failure 0 s (then 0.5 s, then 0 s) after its load; the retry a delay after the failure,
    // in the first frame at or past it.
    const double failAfter[] = {0, 0.5, 0};
    const double delay[] = {2, 4, 8};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(loads[i + 1].time - loads[i].time, failAfter[i] + delay[i], 0.02) << i;
    EXPECT_EQ(loadedRaised, 1);
    EXPECT_TRUE(GameConstants::isRewardedAdReady);
    EXPECT_TRUE(offer.button->interactable);
}

// Seven failed loads in a row, a fill, a show, and one more failure after it: the retries wait
// 2, 4, 8, 16, 32, 64 and 64 s, and after the fill the count starts again at 2 s. For both
// formats that the game retries.
TEST(AdManager, FailedLoadsBackOffToSixtyFourSecondsAndStartAgainAfterAFill) {
    for (const AdFormat format : {AdFormat::Rewarded, AdFormat::Interstitial}) {
        const std::string name(sdk::ads::FormatName(format));
        SCOPED_TRACE(name);
        std::string loads;
        for (int i = 0; i < 7; ++i) loads += R"({"fail": 204},)";
        ServicesWorld s(WithScript(R"({")" + name + R"(": {"load": [)" + loads +
                                   R"({"fill_after": 1}, {"fail": 204}, {"fill_after": 1}]}})"));
        s.ads->InitializeMaxAds();
        s.Run(1.0 + 2 + 4 + 8 + 16 + 32 + 64 + 64 + 1.5);  // past the eighth load's fill
        ASSERT_EQ(s.Records("load", format).size(), 8u);
        if (format == AdFormat::Rewarded) {
            ASSERT_TRUE(GameConstants::isRewardedAdReady);
            ASSERT_TRUE(s.ads->ShowRewardedAd([] {}));
        } else {
            ASSERT_TRUE(GameConstants::isInterstitialAdReady);
            s.ads->ShowInterstitial();
        }
        s.Run(5.0 + 2 + 0.5);  // watched, hidden, the next load fails at once and is retried
        const std::vector<AdRecord> made = s.Records("load", format);
        ASSERT_EQ(made.size(), 10u);
        // Each failure comes at its load, the retry in the first frame at or past its delay.
        const double delay[] = {2, 4, 8, 16, 32, 64, 64};
        for (int i = 0; i < 7; ++i)
            EXPECT_NEAR(made[i + 1].time - made[i].time, delay[i], 0.02)
                << "after failure " << i + 1;
        EXPECT_NEAR(made[9].time - made[8].time, 2, 0.02) << "the first failure after a fill";
    }
}

// A watched rewarded advert pays once, whatever the order and delay of its ending: late past the
// lost-close watch (which gives the run back first), its reward after its close, its close
// doubled or missing. An early close pays nothing, however late its ending comes.
TEST(AdManager, AWatchedAdvertPaysOnceHoweverLateItsRewardComes) {
    struct Case {
        const char* show;
        int paid;
        bool closeEarly;
    };
    const Case cases[] = {
        {R"({"outcome": "watched", "late": 7})", 1, false},
        {R"({"outcome": "watched", "late": 30})", 1, false},
        {R"({"outcome": "watched", "late": 7, "reward_after_hidden": true, "rewards": 2})", 1,
         false},
        {R"({"outcome": "watched", "reward_after_hidden": true})", 1, false},
        {R"({"outcome": "watched", "hidden": 0, "late": 9})", 1, false},
        {R"({"outcome": "watched", "hidden": 2, "rewards": 2, "late": 12})", 1, false},
        {R"({"outcome": "watched", "late": 7})", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.show);
        // The late showing, then a second advert watched while the first one's ending is due.
        ServicesWorld s(WithScript(std::string(R"({"rewarded": {"show": [)") + c.show +
                                   R"(, {"outcome": "watched", "duration": 2}]}})"));
        s.BootGame();
        StartAds(s);
        s.gm()->ui_levelFail->SetActive(false);
        int first = 0, second = 0;
        GameConstants::magnetAd = true;
        GameConstants::IsPlayerMoving = false;
        ASSERT_TRUE(s.ads->ShowRewardedAd([&] { ++first; }));
        if (c.closeEarly) {
            s.Run(1.0);
            s.services->adNetwork().CloseShowing();
        } else {
            s.Run(5.1);  // watched to the end
        }
        s.Run(5.5);
        // The lost-close watch gave the run back without waiting for the reward.
        EXPECT_TRUE(GameConstants::IsPlayerMoving);
        EXPECT_FALSE(s.ads->rewardedShowing());
        s.Run(1.0);
        ASSERT_TRUE(GameConstants::isRewardedAdReady);
        ASSERT_TRUE(s.ads->ShowRewardedAd([&] { ++second; }));
        s.Run(40.0);
        EXPECT_EQ(first, c.paid);
        EXPECT_EQ(second, 1) << "the next advert pays for itself, not for the late one";
    }
}

// A revive advert whose reward comes after the fail panel was given back revives the run and
// takes the panel away; once the level has been restarted, it revives nothing.
TEST(AdManager, ALateReviveRewardRevivesTheLevelItWasFor) {
    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "level restarted" : "same level");
        ServicesWorld s(
            WithScript(R"({"rewarded": {"show": [{"outcome": "watched", "late": 8}]}})"));
        s.BootGame();
        StartAds(s);
        s.gm()->LevelFail();
        s.gm()->Revive();
        s.Run(5.1 + 5.5);
        ASSERT_TRUE(s.gm()->ui_levelFail->activeSelf()) << "given back by the lost-close watch";
        auto revived = [&] {
            int n = 0;
            for (const auto& e : s.services->gameAnalytics().Events())
                n += e.kind == sdk::game_analytics::EventKind::Design &&
                     e.name.rfind("Level_Revive", 0) == 0;
            return n;
        };
        GameManager* before = s.gm();
        if (restarted) s.world().Destroy(&before->node());
        s.Run(4.0);
        EXPECT_EQ(revived(), restarted ? 0 : 1);
        if (!restarted) {
            EXPECT_FALSE(s.gm()->ui_levelFail->activeSelf());
        }
    }
}

// Two worlds in one process share no advert state: a rewarded advert that loads in one tells
// that world's offers only, and the other world's lists, flags and units are its own.
TEST(AdManager, TwoWorldsInOneProcessShareNoAdvertState) {
    ServicesWorld first;
    Offer firstOffer(first.world());
    int firstHeard = 0;
    base::Subscription heard = MaxAdsManager::OnAdsLoaded->Subscribe([&] { ++firstHeard; });
    {
        ServicesWorld second;  // the current world from here
        Offer secondOffer(second.world());
        StartAds(second);
        EXPECT_TRUE(GameConstants::isRewardedAdReady);
        EXPECT_TRUE(secondOffer.button->interactable);
        EXPECT_FALSE(firstOffer.button->interactable) << "the other world's offer stays off";
        EXPECT_EQ(firstHeard, 0);
        EXPECT_EQ(MaxAdsManager::MRecAdUnitId.ref(), TestAdsConfig().adUnits.mrec);
        first.world().MakeCurrent();
        EXPECT_FALSE(GameConstants::isMaxInitialized);
        EXPECT_FALSE(GameConstants::isRewardedAdReady);
        second.world().MakeCurrent();
    }
    // The first world's ads start after the second world is gone: its own lists still work.
    first.world().MakeCurrent();
    EXPECT_FALSE(GameConstants::isMaxInitialized);
    StartAds(first);
    EXPECT_EQ(firstHeard, 1);
    EXPECT_TRUE(firstOffer.button->interactable);
    EXPECT_TRUE(first.ads->Is_RewardedReady());
}

TEST(AdManager, AStartAskedForTwiceSubscribesItsHandlersOnce) {
    ServicesWorld s;
    int loadedRaised = 0;
    base::Subscription ok = MaxAdsManager::OnAdsLoaded->Subscribe([&] { ++loadedRaised; });
    s.ads->InitializeMaxAds();
    s.Frame();
    s.ads->InitializeMaxAds();  // still initialising
    s.Run(2.1);
    EXPECT_EQ(s.Records("initialized").size(), 1u);
    EXPECT_EQ(s.Records("load", AdFormat::Rewarded).size(), 1u);
    EXPECT_EQ(s.Records("create_view", AdFormat::Banner).size(), 1u);
    EXPECT_EQ(loadedRaised, 1);
    // Asked again once initialised after the boot reset cleared the flag: loads again (the
    // network ignores a load of what is ready), no second banner or MREC view.
    GameConstants::isMaxInitialized = false;
    s.ads->InitializeMaxAds();
    s.Run(1.1);
    EXPECT_TRUE(GameConstants::isMaxInitialized);
    EXPECT_EQ(s.Records("create_view", AdFormat::Banner).size(), 1u);
    EXPECT_EQ(s.Records("create_view", AdFormat::Mrec).size(), 1u);
    EXPECT_EQ(loadedRaised, 1);
}

// What a rewarded offer leaves behind for each way its advert can end.
struct RewardedCase {
    // It becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores.
    const char* name;
    const char* show;  // the script's show outcome
    // The kind decides which global flag is set before the show, and with it what a close without
    // a reward does: a magnet resumes the run, a revive fails the level, a boost does neither.
    enum Offer { Magnet, Revive, Boost } offer;
    int rewards;     // reward callbacks
    bool moving;     // IsPlayerMoving afterwards
    int failPanels;  // LevelFail calls
};

// The fixture is empty because the advert script depends on the parameter and must be in the
// options when the world is built, inside the test body.
class RewardedOffer : public ::testing::TestWithParam<RewardedCase> {};

TEST_P(RewardedOffer, EndsTheWayItsAdvertEnds) {
    const RewardedCase& c = GetParam();
    // The case's outcome becomes the one entry of the show list. Loads are left out of the script,
    // so both the first and the later one succeed.
    ServicesWorld s(WithScript(std::string(R"({"rewarded": {"show": [)") + c.show + "]}}"));
    s.BootGame();
    StartAds(s);
    // The panel is hidden first, so that finding it active at the end can be put down to this
    // advert.
    s.gm()->ui_levelFail->SetActive(false);
    int rewards = 0;
    // The count comes from the recorded progression events, which pile up from the boot on. That
    // is why the test compares the difference with failsBefore and not the total.
    auto countFails = [&] {
        int n = 0;
        for (const auto& e : s.services->gameAnalytics().Events())
            n += e.kind == sdk::game_analytics::EventKind::Progression &&
                 e.status == sdk::game_analytics::ProgressionStatus::Fail;
        return n;
    };
    const int failsBefore = countFails();
    // The run starts stopped, so a true value at the end must have been set by the reward or by
    // the close.
    GameConstants::IsPlayerMoving = false;
    bool shown = false;
    switch (c.offer) {
        case RewardedCase::Magnet:
            GameConstants::magnetAd = true;
            shown = s.gm()->ShowRewardedAds([&] {
                ++rewards;
                // For a magnet the reward callback itself resumes the run. Where no reward comes,
                // the expected true has to come from the manager's handling of the close or the
                // failed display.
                GameConstants::IsPlayerMoving = true;
            });
            break;
        case RewardedCase::Revive:
            GameConstants::revive = true;
            shown = s.gm()->ShowRewardedAds([&] { ++rewards; });
            break;
        case RewardedCase::Boost:
            // No flag is set for a boost, so an early close leaves the run stopped and the fail
            // panel hidden.
            shown = s.gm()->ShowRewardedAds([&] { ++rewards; });
            break;
    }
    ASSERT_TRUE(shown);
    EXPECT_TRUE(s.ads->rewardedShowing());
    EXPECT_FALSE(GameConstants::canShowAd);
    // Six seconds let the advert end and the next one fill, which the last two checks depend on.
    s.Run(6.0);
    EXPECT_EQ(rewards, c.rewards);
    EXPECT_EQ(GameConstants::IsPlayerMoving, c.moving);
    EXPECT_EQ(countFails() - failsBefore, c.failPanels);
    EXPECT_EQ(s.gm()->ui_levelFail->activeSelf(), c.failPanels > 0);
    EXPECT_FALSE(GameConstants::magnetAd) << "used up by the reward or the close";
    EXPECT_FALSE(GameConstants::revive);
    EXPECT_FALSE(s.ads->rewardedShowing());
    // Another rewarded advert is loaded for the next offer.
    EXPECT_TRUE(GameConstants::isRewardedAdReady);
    // One load comes from the start and one from the end of this advert. A failed display must
    // also lead to the second, or no later offer could be shown.
    EXPECT_EQ(s.Records("load", AdFormat::Rewarded).size(), 2u);
}

// For magnet and revive, an early close and a failed display must leave the same state. The
// watched boost uses the clicked outcome, which shows that a click does not cost the player the
// reward.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, RewardedOffer,
    ::testing::Values(
        RewardedCase{"magnet_watched", R"({"outcome": "watched"})", RewardedCase::Magnet, 1, true,
                     0},
        RewardedCase{"magnet_closed_early", R"({"outcome": "closed_early", "after": 2})",
                     RewardedCase::Magnet, 0, true, 0},
        RewardedCase{"magnet_display_failed", R"({"outcome": "display_failed"})",
                     RewardedCase::Magnet, 0, true, 0},
        RewardedCase{"revive_watched", R"({"outcome": "watched"})", RewardedCase::Revive, 1, false,
                     0},
        RewardedCase{"revive_closed_early", R"({"outcome": "closed_early", "after": 2})",
                     RewardedCase::Revive, 0, false, 1},
        RewardedCase{"revive_display_failed", R"({"outcome": "display_failed"})",
                     RewardedCase::Revive, 0, false, 1},
        RewardedCase{"boost_watched", R"({"outcome": "clicked"})", RewardedCase::Boost, 1, false,
                     0},
        RewardedCase{"boost_closed_early", R"({"outcome": "closed_early", "after": 1})",
                     RewardedCase::Boost, 0, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A revive whose advert paid nothing fails the level through the current controller; with no
// controller awake (before the gameplay scene's, or after it is gone) it only ends.
TEST(AdManager, AnUnpaidReviveWithoutAControllerOnlyEnds) {
    for (const bool controllerGone : {false, true}) {
        SCOPED_TRACE(controllerGone ? "controller destroyed" : "controller never woken");
        ServicesWorld s(
            WithScript(R"({"rewarded": {"show": [{"outcome": "closed_early", "after": 1}]}})"));
        if (controllerGone) {
            s.BootGame();
            ASSERT_TRUE(GameManager::inst);
            s.world().Destroy(&s.gm()->node());
            s.Frame();
        }
        ASSERT_FALSE(GameManager::inst);
        StartAds(s);
        GameConstants::revive = true;
        ASSERT_TRUE(s.ads->ShowRewardedAd([] { ADD_FAILURE() << "an early close pays nothing"; }));
        s.Run(3.0);
        EXPECT_EQ(s.Records("hidden", AdFormat::Rewarded).size(), 1u);
        EXPECT_FALSE(s.ads->rewardedShowing());
        EXPECT_FALSE(GameConstants::revive);
        for (const auto& e : s.services->gameAnalytics().Events())
            EXPECT_FALSE(e.kind == sdk::game_analytics::EventKind::Progression &&
                         e.status == sdk::game_analytics::ProgressionStatus::Fail);
    }
}

TEST(AdManager, AMagnetAdvertWatchedResumesThroughItsRewardOnly) {
    ServicesWorld s;
    s.BootGame();
    StartAds(s);
    GameConstants::magnetAd = true;
    GameConstants::IsPlayerMoving = false;
    int magnets = 0;
    ASSERT_TRUE(s.gm()->ShowRewardedAds([&] {
        ++magnets;
        GameConstants::IsPlayerMoving = true;
    }));
    // Something stops the run between the reward and the close: the close must leave it so.
    base::Subscription stop = s.services->adNetwork()
                                  .events(AdFormat::Rewarded)
                                  .rewardReceived.Subscribe([](const sdk::ads::AdEvent&) {
                                      GameConstants::IsPlayerMoving = false;
                                  });
    s.Run(5.1);
    EXPECT_EQ(magnets, 1);
    EXPECT_EQ(s.Records("hidden", AdFormat::Rewarded).size(), 1u);
    EXPECT_FALSE(GameConstants::IsPlayerMoving);
}

TEST(AdManager, ARewardIsPaidOncePerShowingWhateverTheEventsSay) {
    ServicesWorld s;
    s.BootGame();
    StartAds(s);
    auto& rewarded = s.services->adNetwork().events(AdFormat::Rewarded);
    // The event is built by hand with the configured rewarded unit, so the test can raise it at
    // moments the network would not choose.
    sdk::ads::AdEvent reward;
    reward.type = sdk::ads::AdEventType::RewardReceived;
    reward.format = AdFormat::Rewarded;
    reward.adUnitId = TestAdsConfig().adUnits.rewarded;
    reward.reward = {"coins", 5};

    rewarded.rewardReceived.Raise(reward);  // nothing on screen
    int paid = 0;
    ASSERT_TRUE(s.ads->ShowRewardedAd([&] { ++paid; }));
    s.Run(1.0);
    // The first of these pays although the advert is still running. The second, and the one the
    // network sends at its end, find it already paid.
    rewarded.rewardReceived.Raise(reward);  // early, then the network's own at the end
    rewarded.rewardReceived.Raise(reward);
    // This reaches 5.5 s after the show, past the advert's end, so the real reward and close have
    // both been handled.
    s.Run(4.5);
    EXPECT_EQ(paid, 1);
    EXPECT_TRUE(s.Logged("Rewarded user: 5 coins"));
    EXPECT_TRUE(s.Logged("ignored: no rewarded advert is on screen"));
    EXPECT_TRUE(s.Logged("ignored: the advert on screen has paid already"));
    // A second close of the same advert changes nothing.
    GameConstants::revive = true;
    sdk::ads::AdEvent hidden = reward;
    hidden.type = sdk::ads::AdEventType::Hidden;
    rewarded.hidden.Raise(hidden);
    // A close that was handled again would use up the revive flag and bring up the fail panel.
    // Both staying as they were shows that the late event was dropped.
    EXPECT_TRUE(GameConstants::revive);
    EXPECT_FALSE(s.gm()->ui_levelFail->activeSelf());
    int grants = 0;
    for (const auto& e : s.services->gameAnalytics().Events())
        grants += e.kind == sdk::game_analytics::EventKind::Ad &&
                  e.action == sdk::game_analytics::AdAction::RewardReceived;
    // Three rewards were raised by hand and one by the network, but just the paid one reaches the
    // analytics.
    EXPECT_EQ(grants, 1);
}

// Whether one paid impression produces an "ad_impression" event.
struct RevenueCase {
    const char* name;
    const char* network;
    int admobSetting;  // "MaxAdmob_Impression" when the SDK became ready
    AdFormat format;
    // This gates banner and MREC revenue. The three full-screen formats are reported without it.
    bool servicesLoaded;
    bool reported;
};

class Revenue : public ::testing::TestWithParam<RevenueCase> {};

TEST_P(Revenue, IsReportedByTheRules) {
    const RevenueCase& c = GetParam();
    ServicesWorld s;
    // The setting is read when the SDK becomes ready, so it must be saved before StartAds; a later
    // change would not affect the case.
    Saved::Set(Keys::MaxAdmob_Impression, c.admobSetting);
    StartAds(s);
    s.data->servicesLoaded = c.servicesLoaded;
    s.services->eventAnalytics().SetCollectionEnabled(true);
    // Whatever the start itself logged is dropped, so the count below belongs to the one
    // impression raised here.
    s.services->eventAnalytics().ClearEvents();
    sdk::ads::AdEvent e;
    e.type = sdk::ads::AdEventType::RevenuePaid;
    e.format = c.format;
    e.info = {c.network, 0.0125, "00000000000000ff", c.format};
    e.adUnitId = e.info.adUnitId;
    s.services->adNetwork().events(c.format).revenuePaid.Raise(e);
    auto events = s.services->eventAnalytics().Events();
    // This has to be an assertion: with the wrong count the test must stop before events[0] is
    // read.
    ASSERT_EQ(events.size(), c.reported ? 1u : 0u);
    if (!c.reported) return;
    using P = sdk::services::Parameter;
    EXPECT_EQ(events[0].name, "ad_impression");
    // The vectors are compared in order and by value type, so the parameter order is part of what
    // is checked, and the value must be a number and not text.
    EXPECT_EQ(events[0].parameters,
              (std::vector<P>{{"ad_platform", std::string("AppLovin")},
                              {"ad_source", std::string(c.network)},
                              {"ad_unit_name", std::string("00000000000000ff")},
                              {"ad_format", std::string(sdk::ads::FormatName(c.format))},
                              {"value", 0.0125},
                              {"currency", std::string("USD")}}));
    EXPECT_TRUE(s.Logged(std::string("Network ") + c.network));
}

// The AdMob rows use two different network names, and both obey the setting: 1 reports, 0 and 2 do
// not. Another network is reported even at 0. Banner and MREC rows also need the services loaded,
// so a banner has two ways to be held back.
INSTANTIATE_TEST_SUITE_P(
    Rules, Revenue,
    ::testing::Values(
        RevenueCase{"admob_switched_off", "AdMob Sandbox", 0, AdFormat::Rewarded, true, false},
        RevenueCase{"admob_switched_on", "AdMob Sandbox", 1, AdFormat::Rewarded, true, true},
        RevenueCase{"admob_by_another_name", "Google AdMob", 2, AdFormat::Interstitial, true,
                    false},
        RevenueCase{"other_network_switched_off", "Pier Network", 0, AdFormat::Rewarded, true,
                    true},
        RevenueCase{"admob_banner_switched_off", "AdMob Sandbox", 0, AdFormat::Banner, true, false},
        RevenueCase{"banner_gated", "Pier Network", 1, AdFormat::Banner, false, false},
        RevenueCase{"mrec_gated", "Pier Network", 1, AdFormat::Mrec, false, false},
        RevenueCase{"mrec_loaded", "Pier Network", 1, AdFormat::Mrec, true, true},
        RevenueCase{"rewarded_ungated", "Pier Network", 1, AdFormat::Rewarded, false, true},
        RevenueCase{"interstitial_ungated", "Pier Network", 1, AdFormat::Interstitial, false, true},
        RevenueCase{"app_open_ungated", "Pier Network", 1, AdFormat::AppOpen, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AdManager, AppOpenAdvertWaitsForTheGateAfterAFullScreenAdvert) {
    // The first interstitial ends without a click and the second is clicked after 1 s. The two
    // halves of the test compare what each does to the gate.
    ServicesWorld s(WithScript(R"({"interstitial": {"show": [
        {"outcome": "watched"}, {"outcome": "clicked", "clicked_after": 1}]}})"));
    s.BootGame();
    StartAds(s);
    // The boot reset would have opened the gate; here the splash did not run.
    GameConstants::canShowAd = true;
    s.ads->ShowInterstitial();
    EXPECT_FALSE(GameConstants::canShowAd);
    s.Run(6.0);  // closed without a click
    // Pausing and resuming stands for leaving the app and coming back, the moment at which an
    // app-open advert may be shown.
    s.world().app().SetPaused(true);
    s.world().app().SetPaused(false);
    // Ten seconds is twice the 5 s delay that follows a click, so a gate that opened without one
    // would be seen here.
    s.Run(10.0);
    EXPECT_TRUE(s.Records("show", AdFormat::AppOpen).empty());
    EXPECT_FALSE(GameConstants::canShowAd);

    s.ads->ShowInterstitial();  // clicked 1 s after display: the gate opens 5 s later
    // The click at 1 s plus the 5 s delay puts the opening at 6 s. The checks at 5.9 and 6.1 s
    // hold it between them.
    s.Run(5.9);
    EXPECT_FALSE(GameConstants::canShowAd);
    s.Run(0.2);
    EXPECT_TRUE(GameConstants::canShowAd);
    s.world().app().SetPaused(true);
    s.world().app().SetPaused(false);
    // No time runs after the return, so the advert must be shown from the resume itself.
    EXPECT_EQ(s.Records("show", AdFormat::AppOpen).size(), 1u);
    s.Run(6.0);
    // Closed: the next one is loaded.
    EXPECT_EQ(s.Records("load", AdFormat::AppOpen).size(), 2u);
}

TEST(AdManager, BannerAndMrecFollowTheRequests) {
    ServicesWorld s;
    s.BootGame();
    s.gm()->ShowBannerAd();  // before the SDK: the gate stops it
    s.ads->ShowBanner();
    s.ads->ShowMrec();
    EXPECT_TRUE(s.Records("show_view").empty());
    ASSERT_FALSE(s.Records("ShowBannerAd").empty());
    // A refused request is recorded too, with passed set to false. The test can therefore tell a
    // request that was stopped from one that was never made.
    EXPECT_FALSE(s.Records("ShowBannerAd").back().passed);
    StartAds(s);
    ASSERT_EQ(s.Records("create_view", AdFormat::Banner).size(), 1u);
    auto view = s.services->adNetwork().view(TestAdsConfig().adUnits.banner);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->layout.position, sdk::ads::ViewPosition::BottomCenter);
    EXPECT_NEAR(view->layout.background[1], 0.92f, 1e-6);
    // The level load asked for the banner 2 s later, by then the SDK was ready.
    EXPECT_TRUE(view->visible);
    // Nothing in the test asks for the banner again after the start, so this single showing comes
    // from the level's own delayed request.
    EXPECT_EQ(s.Records("show_view", AdFormat::Banner).size(), 1u);
    EXPECT_TRUE(s.Records("ShowBannerAd").back().passed);
    auto mrec = s.services->adNetwork().view(TestAdsConfig().adUnits.mrec);
    ASSERT_TRUE(mrec);
    EXPECT_EQ(mrec->layout.position, sdk::ads::ViewPosition::Centered);
    EXPECT_TRUE(mrec->autoRefresh);
    EXPECT_TRUE(s.ads->Is_MRecReady());

    s.ads->ShowMrec();
    s.ads->ShowMrec();  // already showing
    // A repeated show or hide must not reach the network: two calls of each leave one record.
    EXPECT_EQ(s.Records("show_view", AdFormat::Mrec).size(), 1u);
    s.ads->HideMrec();
    s.ads->HideMrec();
    EXPECT_EQ(s.Records("hide_view", AdFormat::Mrec).size(), 1u);
    // Adverts removed: the level's banner request withdraws it.
    GameConstants::AdsRemoved = true;
    // With adverts removed the same request that normally shows the banner hides it instead, so
    // the level load needs no separate path for players without adverts.
    s.gm()->ShowBannerAd();
    EXPECT_EQ(s.Records("hide_view", AdFormat::Banner).size(), 1u);
    EXPECT_FALSE(s.services->adNetwork().view(TestAdsConfig().adUnits.banner)->visible);
    GameConstants::AdsRemoved = false;
    // Clearing the flag and asking again brings the banner back, so removal hid the existing view
    // and did not end its use.
    s.gm()->ShowBannerAd();
    EXPECT_TRUE(s.services->adNetwork().view(TestAdsConfig().adUnits.banner)->visible);
}
