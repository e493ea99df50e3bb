/*
 * Drives the simulated ad network through loads, shows and views on a hand-moved clock and
 * compares the delivered events with exact times. Each test builds its own AdsHarness, whose
 * RunUntil moves the clock from one due time to the next, pumps the network and drains the main
 * queue, so events are seen only after such a run. Scripts are written as JSON and parsed by
 * Script; a harness without one gets the friendly network. Times add up from the calls: with the
 * default figures initialisation ends at 1 and a load fills 1 s later, so a first show usually
 * starts at t = 2.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "ads_harness.hpp"

namespace sdk_test {
namespace {

using sdk::ads::AdEventType;
using sdk::ads::AdFormat;
using sdk::ads::NetworkScript;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The name passed here stands in for a file name in the network's messages, which is why the
// uncovered show further down is reported as "test.json: rewarded show 2 ...".
NetworkScript Script(const std::string& json) {
    return NetworkScript::Parse(json, "test.json");
}

// Default figures are 1 s to initialise, 1 s to fill and 5 s for a rewarded advert: loaded at 1,
// ready at 2, rewarded and hidden at 7. The checks at 0.99 and 1.99 make sure that neither step
// comes early.
TEST(AdNetwork, FriendlyNetworkInitialisesFillsAndPaysEveryAdvertWatchedToTheEnd) {
    AdsHarness h;
    int initialised = 0;
    h.network.initialized().Add([&] { ++initialised; });
    h.network.SetKey(sdk::ads::SdkKey(std::string(86, 'k')));
    h.network.Initialize();
    h.RunUntil(0.99);
    EXPECT_FALSE(h.network.IsInitialized());
    h.RunUntil(1.0);
    EXPECT_TRUE(h.network.IsInitialized());
    EXPECT_EQ(initialised, 1);

    h.network.Load(AdFormat::Rewarded, kRewardUnit);
    h.RunUntil(1.99);
    EXPECT_FALSE(h.network.IsReady(AdFormat::Rewarded, kRewardUnit));
    h.RunUntil(2.0);
    EXPECT_TRUE(h.network.IsReady(AdFormat::Rewarded, kRewardUnit));

    ASSERT_TRUE(h.network.Show(AdFormat::Rewarded, kRewardUnit));
    // Show uses up the loaded advert at once, before the next pump, so a second show needs a new
    // Load.
    EXPECT_FALSE(h.network.IsReady(AdFormat::Rewarded, kRewardUnit));
    ASSERT_TRUE(h.network.showing());
    EXPECT_EQ(h.network.showing()->duration, 5.0);
    h.RunUntil(10);
    // TakeTrace empties h.events together with the trace. The loop over h.events below relies on
    // that: the rewarded payment would otherwise fail its unit and format checks.
    EXPECT_THAT(h.TakeTrace(),
                ElementsAre("2 rewarded loaded", "2 rewarded displayed", "2 rewarded revenue_paid",
                            "7 rewarded reward_received", "7 rewarded hidden"));
    EXPECT_FALSE(h.network.showing());
    EXPECT_TRUE(h.network.errors().empty());

    // Revenue comes from a rotating list of networks, one of them an AdMob network.
    std::set<std::string> names;
    // Each round loads, waits 1 s for the fill, shows and runs 5 s more, so the shows start at 11,
    // 17 and 23 and the screen is free again before the next one.
    for (int i = 0; i < 3; ++i) {
        h.network.Load(AdFormat::Interstitial, kInterUnit);
        h.RunUntil(h.time.now + 1);
        ASSERT_TRUE(h.network.Show(AdFormat::Interstitial, kInterUnit));
        h.RunUntil(h.time.now + 5);
    }
    for (auto& e : h.events)
        if (e.type == AdEventType::RevenuePaid) {
            names.insert(e.info.networkName);
            EXPECT_GT(e.info.revenue, 0);
            EXPECT_EQ(e.info.adUnitId, kInterUnit);
            EXPECT_EQ(e.info.formatName(), "interstitial");
        }
    // Three payments with three different names mean that no network comes up twice within these
    // shows.
    EXPECT_EQ(names.size(), 3u);
    EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                            [](auto& n) { return n.find("AdMob") != std::string::npos; }));
}

// An event passes two gates: Pump moves what is due into the queue, and Drain runs it. The harness
// helper does both, so this test takes the steps by hand.
TEST(AdNetwork, EventsWaitForThePumpAndThenForTheMainThreadQueue) {
    AdsHarness h;
    h.Initialize();
    h.network.Load(AdFormat::Interstitial, kInterUnit);
    // The load was made at 1 and is due at 2; the clock now stands at 6. Draining alone delivers
    // nothing because the event has not been queued yet.
    h.time.now += 5;  // due, but nobody pumped
    h.queue.Drain();
    EXPECT_TRUE(h.trace.empty());
    // Pump returns how many events it handed over. IsReady changes only when the queued work runs,
    // so game code sees the new state and its event in the same drain.
    EXPECT_EQ(h.network.Pump(), 1);
    EXPECT_TRUE(h.trace.empty());
    EXPECT_FALSE(h.network.IsReady(AdFormat::Interstitial, kInterUnit));
    h.queue.Drain();
    EXPECT_THAT(h.trace, ElementsAre("2 interstitial loaded"));  // stamped with its due time
    EXPECT_TRUE(h.network.IsReady(AdFormat::Interstitial, kInterUnit));
}

// One row of the table below: a format key, one JSON entry for its "show" list, and the complete
// trace expected from that show.
struct OutcomeCase {
    const char* name;
    const char* format;
    const char* show;
    std::vector<std::string> trace;  // the show at t = 2 (init 1 s, fill 1 s)
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of OutcomeCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const OutcomeCase& c, std::ostream* os) {
    *os << c.name;
}

class ShowOutcomes : public ::testing::TestWithParam<OutcomeCase> {};

// Each case plays a single scripted show from t = 2 and compares the whole trace, so an extra,
// missing or misplaced event fails it.
TEST_P(ShowOutcomes, GiveTheirEventsInTheOrderOfARealNetwork) {
    const OutcomeCase& c = GetParam();
    // Doubled braces are literal ones for fmt. The first case becomes {"rewarded":
    // {"show_seconds": 6, "show": [{"outcome": "watched"}]}}.
    AdsHarness h(
        Script(fmt::format(R"({{"{}": {{"show_seconds": 6, "show": [{}]}}}})", c.format, c.show)));
    AdFormat format = *sdk::ads::ParseFormat(c.format);
    // The app_open case runs under the interstitial unit too; Load and Show only have to be given
    // the same format and unit.
    const std::string& unit = format == AdFormat::Rewarded ? kRewardUnit : kInterUnit;
    h.Initialize();
    h.network.Load(format, unit);
    h.RunUntil(2);
    // Drops the "loaded" event at 2, so the expected traces start with the show itself.
    h.TakeTrace();
    ASSERT_TRUE(h.network.Show(format, unit));
    // Must lie beyond the last event of the slowest case, which is the late ending at 12.5.
    h.RunUntil(20);
    EXPECT_EQ(h.TakeTrace(), c.trace);
    EXPECT_FALSE(h.network.showing());
}

// Times count from the show at 2 with the 6 s from show_seconds: a full view ends at 8, closing
// after 2.5 at 4.5, and an ending 4.5 s late arrives at 12.5. An entry's own duration wins over
// show_seconds, so 4 s ends at 6. At equal times the order matters: the click comes before the
// reward, and the reward before hidden unless reward_after_hidden is set. A failed display pays
// nothing. The last argument names the cases, and GoogleTest needs those names unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    AdNetwork, ShowOutcomes,
    ::testing::Values(
        OutcomeCase{"RewardedWatched",
                    "rewarded",
                    R"({"outcome": "watched"})",
                    {"2 rewarded displayed", "2 rewarded revenue_paid",
                     "8 rewarded reward_received", "8 rewarded hidden"}},
        OutcomeCase{"RewardedClosedEarly",
                    "rewarded",
                    R"({"outcome": "closed_early", "after": 2.5})",
                    {"2 rewarded displayed", "2 rewarded revenue_paid", "4.5 rewarded hidden"}},
        OutcomeCase{"RewardedDisplayFailed",
                    "rewarded",
                    R"({"outcome": "display_failed", "code": 7})",
                    {"2 rewarded display_failed"}},
        OutcomeCase{"RewardedClicked",
                    "rewarded",
                    R"({"outcome": "clicked", "clicked_after": 3})",
                    {"2 rewarded displayed", "2 rewarded revenue_paid", "5 rewarded clicked",
                     "8 rewarded reward_received", "8 rewarded hidden"}},
        OutcomeCase{"RewardedClickOnTheLastSecond",
                    "rewarded",
                    R"({"outcome": "watched", "duration": 4, "clicked_after": 4})",
                    {"2 rewarded displayed", "2 rewarded revenue_paid", "6 rewarded clicked",
                     "6 rewarded reward_received", "6 rewarded hidden"}},
        OutcomeCase{"RewardedTwiceAfterTheHiddenEvent",
                    "rewarded",
                    R"({"outcome": "watched", "rewards": 2, "reward_after_hidden": true})",
                    {"2 rewarded displayed", "2 rewarded revenue_paid", "8 rewarded hidden",
                     "8 rewarded reward_received", "8 rewarded reward_received"}},
        OutcomeCase{"RewardedWithoutRewardOrHiddenEvent",
                    "rewarded",
                    R"({"outcome": "watched", "rewards": 0, "hidden": 0})",
                    {"2 rewarded displayed", "2 rewarded revenue_paid"}},
        OutcomeCase{"RewardedClosedEarlyButPaidTwiceHidden",
                    "rewarded",
                    R"({"outcome": "closed_early", "after": 1, "rewards": 1, "hidden": 2})",
                    {"2 rewarded displayed", "2 rewarded revenue_paid",
                     "3 rewarded reward_received", "3 rewarded hidden", "3 rewarded hidden"}},
        OutcomeCase{"RewardedEndingArrivesLate",
                    "rewarded",
                    R"({"outcome": "watched", "late": 4.5})",
                    {"2 rewarded displayed", "2 rewarded revenue_paid",
                     "12.5 rewarded reward_received", "12.5 rewarded hidden"}},
        OutcomeCase{
            "InterstitialWatched",
            "interstitial",
            R"({"outcome": "watched"})",
            {"2 interstitial displayed", "2 interstitial revenue_paid", "8 interstitial hidden"}},
        OutcomeCase{"InterstitialClickedThenClosed",
                    "interstitial",
                    R"({"outcome": "closed_early", "after": 2, "clicked_after": 1})",
                    {"2 interstitial displayed", "2 interstitial revenue_paid",
                     "3 interstitial clicked", "4 interstitial hidden"}},
        OutcomeCase{"AppOpenWatched",
                    "app_open",
                    R"({"outcome": "watched", "duration": 3})",
                    {"2 app_open displayed", "2 app_open revenue_paid", "5 app_open hidden"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Listens through the per-format handlers instead of the harness's trace. Code that grants the
// reward in one handler and cleans up in the other depends on this order.
TEST(AdNetwork, TheRewardHandlerRunsBeforeTheHiddenHandler) {
    AdsHarness h;
    h.Initialize();
    std::vector<std::string> calls;
    auto& ev = h.network.events(AdFormat::Rewarded);
    ev.rewardReceived.Add([&](const sdk::ads::AdEvent& e) {
        calls.push_back("reward " + e.reward.label + " " + std::to_string(e.reward.amount));
    });
    ev.hidden.Add([&](const sdk::ads::AdEvent&) { calls.push_back("hidden"); });
    h.network.Load(AdFormat::Rewarded, kRewardUnit);
    h.RunUntil(2);
    ASSERT_TRUE(h.network.Show(AdFormat::Rewarded, kRewardUnit));
    h.RunUntil(30);
    // The first "reward" is the literal from the handler; the second, with the 1, is the default
    // label and amount of a script that sets no reward.
    EXPECT_THAT(calls, ElementsAre("reward reward 1", "hidden"));
}

// Provokes three refusals in turn: nothing loaded, another advert on screen, and a show past the
// end of the script's list. Each returns a false result with an error text, adds to errors() and
// delivers a display failure with its own code.
TEST(AdNetwork, RefusedShowsAreErrorsWithAReasonAndADisplayFailure) {
    AdsHarness h(Script(R"({"rewarded": {"show": [{"outcome": "watched"}]}})"));
    LogCapture log;
    h.Initialize();

    auto noAd = h.network.Show(AdFormat::Rewarded, kRewardUnit);
    EXPECT_FALSE(noAd);
    EXPECT_THAT(noAd.error, HasSubstr("without a loaded advert"));

    h.network.Load(AdFormat::Rewarded, kRewardUnit);
    h.network.Load(AdFormat::Interstitial, kInterUnit);
    h.RunUntil(3);
    ASSERT_TRUE(h.network.Show(AdFormat::Rewarded, kRewardUnit));
    // The rewarded advert started at 3 and stays until 8, so this show meets a busy screen.
    auto twice = h.network.Show(AdFormat::Interstitial, kInterUnit);
    EXPECT_FALSE(twice);
    EXPECT_THAT(twice.error, HasSubstr("while a rewarded advert is on screen"));
    EXPECT_TRUE(h.network.IsReady(AdFormat::Interstitial, kInterUnit));  // not used up
    h.RunUntil(10);

    h.network.Load(AdFormat::Rewarded, kRewardUnit);
    h.RunUntil(12);
    // This is the third rewarded Show call but counts as show 2: the refusal for want of an advert
    // used no entry of the list.
    auto uncovered = h.network.Show(AdFormat::Rewarded, kRewardUnit);
    EXPECT_FALSE(uncovered);
    EXPECT_EQ(uncovered.error, "test.json: rewarded show 2 is not covered (the script lists 1)");
    // The refusal's event goes through pump and queue like the others, so without this run the
    // last code would be missing below.
    h.RunUntil(13);

    EXPECT_EQ(h.network.errors().size(), 3u);
    EXPECT_TRUE(log.Contains("rewarded show 2 is not covered"));
    std::vector<int> codes;
    for (auto& e : h.events)
        if (e.type == AdEventType::DisplayFailed) codes.push_back(e.error.code);
    EXPECT_THAT(codes, ElementsAre(sdk::ads::errors::kNotReady, sdk::ads::errors::kAlreadyShowing,
                                   sdk::ads::errors::kScriptNotCovered));
}

// The load list is used up one entry per accepted load: the first at 0.5 fails at 0.75, the retry
// fills at 0.75 + 3 = 3.75, and the load at 20 is past the list and takes fill_seconds, so it
// lands at 22.
TEST(AdNetwork, ScriptedLoadsFailWithTheirCodeThenTheFormatFillsAsUsual) {
    AdsHarness h(Script(R"({
        "init_seconds": 0.5,
        "interstitial": {"fill_seconds": 2, "load": [
            {"fail": 204, "after": 0.25, "message": "no fill"},
            {"fill_after": 3, "network": "Pier Network", "revenue": 0.5}]}})"));
    h.Initialize();
    std::vector<std::string> seen;
    h.network.events(AdFormat::Interstitial).loadFailed.Add([&](const sdk::ads::AdEvent& e) {
        seen.push_back(fmt::format("{:g} failed {} {}", e.time, e.error.code, e.error.message));
        // Works only because the unit no longer counts as loading when its failure handler runs;
        // otherwise this call would be ignored like the doubled Load below.
        h.network.Load(AdFormat::Interstitial, kInterUnit);  // retry at once
    });
    h.network.events(AdFormat::Interstitial).loaded.Add([&](const sdk::ads::AdEvent& e) {
        seen.push_back(
            fmt::format("{:g} loaded {} {}", e.time, e.info.networkName, e.info.revenue));
    });
    h.network.Load(AdFormat::Interstitial, kInterUnit);
    // Were this call counted, it would take the second list entry and shift the times that follow.
    h.network.Load(AdFormat::Interstitial, kInterUnit);  // already loading: ignored
    h.RunUntil(10);
    ASSERT_TRUE(h.network.Show(AdFormat::Interstitial, kInterUnit));
    h.RunUntil(20);
    h.network.Load(AdFormat::Interstitial, kInterUnit);
    h.RunUntil(30);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], "0.75 failed 204 no fill");
    EXPECT_EQ(seen[1], "3.75 loaded Pier Network 0.5");
    EXPECT_THAT(seen[2], HasSubstr("22 loaded"));  // past the list: fill_seconds
}

// The advert would close by itself at 2 + 15 = 17. Running on to 30 after the close at 4 shows
// that the planned ending is gone, with no late reward and no second hidden event.
TEST(AdNetwork, ClosingTheAdvertOnScreenHidesItNowWithoutTheReward) {
    AdsHarness h(Script(R"({"rewarded": {"show_seconds": 15}})"));
    h.Initialize();
    h.network.Load(AdFormat::Rewarded, kRewardUnit);
    h.RunUntil(2);
    ASSERT_TRUE(h.network.Show(AdFormat::Rewarded, kRewardUnit));
    h.RunUntil(4);
    EXPECT_EQ(h.network.showing()->closesAt, 17.0);
    h.network.CloseShowing();
    h.RunUntil(30);
    EXPECT_THAT(h.TakeTrace(), ElementsAre("2 rewarded loaded", "2 rewarded displayed",
                                           "2 rewarded revenue_paid", "4 rewarded hidden"));
}

// Shown at 2 for 5 s, the advert leaves the screen at 7, but "late": 3 holds its reward and hidden
// events back until 10. In between, a load made at 8 is ready at 9, so a new advert can be waiting
// before the old one has paid its reward.
TEST(AdNetwork, ALateEndingLeavesTheScreenFreeBeforeItsEventsArrive) {
    AdsHarness h(Script(R"({"rewarded": {"show": [{"outcome": "watched", "late": 3}]}})"));
    h.Initialize();
    h.network.Load(AdFormat::Rewarded, kRewardUnit);
    h.RunUntil(2);
    ASSERT_TRUE(h.network.Show(AdFormat::Rewarded, kRewardUnit));
    h.RunUntil(8);
    EXPECT_FALSE(h.network.showing()) << "the advert has gone at its end";
    h.network.Load(AdFormat::Rewarded, kRewardUnit);
    h.RunUntil(9.5);
    EXPECT_TRUE(h.network.IsReady(AdFormat::Rewarded, kRewardUnit));
    h.TakeTrace();
    h.RunUntil(11);
    EXPECT_THAT(h.TakeTrace(), ElementsAre("10 rewarded reward_received", "10 rewarded hidden"));
}

// Creating a view loads it without a separate Load call: both are made at 1 and filled at 2.
// Payment waits until the view is shown.
TEST(AdNetwork, ViewsPayWhenSeenAndRefreshOnlyWhileShown) {
    AdsHarness h(Script(R"({"banner": {"refresh_seconds": 10},
                            "mrec": {"refresh_seconds": 10, "load": [{"fill_after": 1, "clicked_after": 2}]}})"));
    h.Initialize();  // t = 1
    h.network.CreateView(AdFormat::Banner, kBannerUnit);
    h.network.CreateView(AdFormat::Mrec, kMrecUnit, {sdk::ads::ViewPosition::Centered, {}});
    h.RunUntil(5);
    EXPECT_THAT(h.TakeTrace(), ElementsAre("2 banner loaded", "2 mrec loaded"));  // hidden: no pay

    // Both views are paid on being shown at 5. The MREC's click follows at 5 + 2 = 7, so
    // clicked_after counts from when the advert is seen, not from its fill at 2.
    h.network.ShowView(kBannerUnit);
    h.network.ShowView(kMrecUnit);
    h.RunUntil(26);
    // The banner refreshes every 10 s while shown; the MREC waits for StartAutoRefresh.
    EXPECT_THAT(h.TakeTrace(),
                ElementsAre("5 banner revenue_paid", "5 mrec revenue_paid", "7 mrec clicked",
                            "16 banner loaded", "16 banner revenue_paid"));

    // Shown at 5, the banner refreshes at 15 and fills at 16, then starts again at 26, which the
    // run above still includes. That load lands at 27, unpaid, and no further refresh starts while
    // the view is hidden.
    h.network.HideView(kBannerUnit);  // its refresh started at 26 still lands, unseen
    h.RunUntil(60);
    EXPECT_THAT(h.TakeTrace(), ElementsAre("27 banner loaded"));
    EXPECT_FALSE(h.network.view(kBannerUnit)->visible);

    // Started at 60, the first refresh comes at 70 and fills at 71. This load is past the script's
    // one entry, so no click follows at 73.
    h.network.StartAutoRefresh(kMrecUnit);
    h.RunUntil(75);
    EXPECT_THAT(h.TakeTrace(), ElementsAre("71 mrec loaded", "71 mrec revenue_paid"));
    EXPECT_EQ(h.network.view(kMrecUnit)->layout.position, sdk::ads::ViewPosition::Centered);
}

// Plays a chain of handlers twice, each time on a fresh harness, and compares the event lists as
// text.
TEST(AdNetwork, TheSameScriptAndCallsGiveTheSameEvents) {
    LogCapture log;  // the third show is refused
    auto play = [] {
        AdsHarness h(Script(R"({"rewarded": {"load": [{"fail": 3, "after": 1}],
                                             "show": [{"outcome": "clicked"}, {"outcome": "closed_early", "after": 1}]}})"));
        h.Initialize();
        h.network.events(AdFormat::Rewarded).loadFailed.Add([&](const sdk::ads::AdEvent&) {
            h.network.Load(AdFormat::Rewarded, kRewardUnit);
        });
        h.network.events(AdFormat::Rewarded).loaded.Add([&](const sdk::ads::AdEvent&) {
            h.network.Show(AdFormat::Rewarded, kRewardUnit);
        });
        h.network.events(AdFormat::Rewarded).hidden.Add([&](const sdk::ads::AdEvent&) {
            h.network.Load(AdFormat::Rewarded, kRewardUnit);
        });
        h.network.Load(AdFormat::Rewarded, kRewardUnit);
        // Walks 20 s in steps of 1/60 s, with one pump and one drain per frame as in a game,
        // instead of jumping to each due time as RunUntil does.
        for (int frame = 0; frame < 60 * 20; ++frame) {
            h.time.now = 1 + frame / 60.0;
            h.network.Pump();
            h.queue.Drain();
        }
        std::vector<std::string> out;
        for (auto& e : h.events)
            out.push_back(fmt::format("{} {} {} {}", e.time, sdk::ads::EventName(e.type),
                                      e.info.networkName, e.info.revenue));
        return out;
    };
    auto first = play();
    // Two empty lists would be equal as well, so the comparison counts only if the chain really
    // ran.
    EXPECT_GT(first.size(), 8u);
    EXPECT_EQ(first, play());
}

}  // namespace
}  // namespace sdk_test
