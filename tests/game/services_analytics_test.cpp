// Every analytics sender: its event-analytics event (behind the gate) and its game-analytics
// event, by exact name, parameters and order.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analytics_rows.hpp"
#include "game/telemetry/analytics_events.hpp"
#include "services_fixture.hpp"

using namespace sugarloop;
using namespace sugarloop::testing;
using sdk::game_analytics::AdAction;
using sdk::game_analytics::AdType;
using sdk::services::Parameter;

namespace {

// One sender with its arguments already bound, and what each channel must receive from it. An
// empty list is a claim too: splash must send nothing to game analytics, and level_complete must
// leave event analytics silent.
struct Row {
    const char* name;
    std::function<void()> send;
    std::vector<std::string> gated;  // event analytics, only while the gate is open
    std::vector<std::string> game;   // game analytics
    // Defaults to false so that a row may leave it out; only the two store rows set it.
    bool gameGated = false;          // a store unlock: nothing at all while the gate is shut
};

// Expected texts are matched verbatim, spacing included: "Star_Player: Level" has a space after
// the colon and "Level_Revive:Level" has none. Number forms differ by channel: for revive, level 7
// reads Level=7 in event analytics but 7.0 as a design value in game analytics. The table is built
// afresh on each call, and nothing is sent until a row's send runs.
std::vector<Row> Rows() {
    // The lambdas capture this by value because they run after Rows() has returned; a reference
    // would dangle.
    const std::string unit = "00000000000000b2";
    return {
        {"splash",
         [] { Analytics::SplashScreenViewed(); },
         {"Splash_Screen(Splash_View=\"Viewed\")"},
         {}},
        {"level_start",
         [] { Analytics::LevelStarted(7, false); },
         {"Level_Start(Level=7)"},
         {R"({"kind":"progression","status":"start","first":"Level 7"})"}},
        {"bonus_start",
         [] { Analytics::LevelStarted(7, true); },
         {"Bonus_Start(Bonus_Level=7)"},
         {R"({"kind":"progression","status":"start","first":"Bonus_Level 7"})"}},
        {"bonus_set_up",
         [] { Analytics::BonusLevelSetUp(3); },
         {"Bonus_Level(Level_Count=3)"},
         {R"({"kind":"design","name":"Bonus_Level: LevelCount","value":3.0})"}},
        {"level_end", [] { Analytics::LevelEnded(7); }, {"Level_End(Level=7)"}, {}},
        {"star_player",
         [] { Analytics::StarPlayer(4); },
         {"Star_Player(Level=4)"},
         {R"({"kind":"design","name":"Star_Player: Level","value":4.0})"}},
        {"level_complete",
         [] { Analytics::LevelCompleted(7, false, 250); },
         {},
         {R"({"kind":"progression","status":"complete","first":"Level 7","second":"Score 250"})"}},
        {"bonus_complete",
         [] { Analytics::LevelCompleted(7, true, 250); },
         {},
         {R"({"kind":"progression","status":"complete","first":"Bonus_Level 7","second":"Score 250"})"}},
        {"level_fail",
         [] { Analytics::LevelFailed(7); },
         {},
         {R"({"kind":"progression","status":"fail","first":"Level 7"})"}},
        {"revive",
         [] { Analytics::LevelRevived(7); },
         {"Level_Revive(Level=7)"},
         {R"({"kind":"design","name":"Level_Revive:Level","value":7.0})"}},
        {"speed",
         [] { Analytics::SpeedUnlocked(); },
         {"Unlock_Speed(Speed=\"Unlocked\")"},
         {R"({"kind":"design","name":"Unlock_Speed: Speed: Unlocked"})"}},
        {"score",
         [] { Analytics::ScoreUnlocked(); },
         {"Unlock_Score(Score=\"Unlocked\")"},
         {R"({"kind":"design","name":"Unlock_Score: Score: Unlocked"})"}},
        {"magnet",
         [] { Analytics::MagnetUnlocked(); },
         {"Unlock_Magnet(Magnet=\"Unlocked\")"},
         {R"({"kind":"design","name":"Unlock_Magnet: Magnet: Unlocked"})"}},
        {"shield",
         [] { Analytics::ShieldUnlocked(); },
         {"Unlock_Shield(Shield=\"Unlocked\")"},
         {R"({"kind":"design","name":"Unlock_Shield: Shield: Unlocked"})"}},
        {"win_doubled",
         [] { Analytics::WinScoreDoubled(); },
         {"Score(Win_Score=\"Doubled\")"},
         {R"({"kind":"design","name":"Socre: Win_Score: Doubled"})"}},
        {"shape_percent",
         [] { Analytics::ShapeUnlockClaimed(Analytics::ShapeClaim::Percent); },
         {"Shape_Unlock(Claimed=\"Percent\")"},
         {R"({"kind":"design","name":"Shape_Unlock: Claimed: Percent"})"}},
        {"shape_claim",
         [] { Analytics::ShapeUnlockClaimed(Analytics::ShapeClaim::Shape); },
         {"Shape_Unlock(Claimed=\"Shape\")"},
         {R"({"kind":"design","name":"Shape_Unlock: Claimed: Shape"})"}},
        {"store_with_ad",
         [] { Analytics::StoreUnlock(true); },
         {"Shape_Unlock(Claimed=\"WithAd\")"},
         {R"({"kind":"design","name":"Shape_Unlock: Claimed: WithAd"})"},
         true},
        {"store_with_cash",
         [] { Analytics::StoreUnlock(false); },
         {"Shape_Unlock(Claimed=\"WithCash\")"},
         {R"({"kind":"design","name":"Shape_Unlock: Claimed: WithCash"})"},
         true},
        {"prize_doubled",
         [] { Analytics::DailyPrizeDoubled(); },
         {"Daily_Prize(Claimed=\"Double_Prize\")"},
         {R"({"kind":"design","name":"Daily_Prize: Claimed: Double_Prize"})"}},
        {"prize",
         [] { Analytics::DailyPrizeClaimed(); },
         {"Daily_Prize(Claimed=\"Prize\")"},
         {R"({"kind":"design","name":"Daily_Prize: Claimed: Prize"})"}},
        {"exit",
         [] { Analytics::GameExit(true); },
         {"Game_Exit(Exit=\"Exited\")"},
         {R"({"kind":"design","name":"Game_Exit: Exit: Exited"})"}},
        {"exit_cancelled",
         [] { Analytics::GameExit(false); },
         {"Game_Exit(Exit=\"Not Exited\")"},
         {R"({"kind":"design","name":"Game_Exit: Exit: Not Exited"})"}},
        {"advert_unit",
         [unit] { Analytics::AdUnitShown("Rewarded_Ad_Id", unit); },
         {"Max_ads(Rewarded_Ad_Id=\"" + unit + "\")"},
         {}},
        {"advert_event",
         [unit] { Analytics::AdEvent(AdAction::FailedShow, AdType::OfferWall, unit); },
         {},
         {R"({"kind":"ad","action":"failed_show","ad_type":"offer_wall","sdk":"MaxAd","placement":")" +
          unit + R"("})"}},
        {"interstitial_watched",
         [] { Analytics::InterstitialWatched(); },
         {},
         {R"({"kind":"design","name":"AdWatched: AdWatched: Interstitial"})"}},
        {"rewarded_watched",
         [] { Analytics::RewardedWatched(); },
         {},
         {R"({"kind":"design","name":"MyAdEvent: AdWatched: Rewarded"})"}},
    };
}

// The parameter is an index into Rows(), not a row, so each test rebuilds its own copy of the
// table and is identified by a plain number.
class AnalyticsRow : public ::testing::TestWithParam<size_t> {};

// Runs the row twice, gate open and then shut, each time in a new ServicesWorld so that the second
// pass cannot see events from the first. With the gate shut, level_start loses its event-analytics
// entry but still sends its progression event, while store_with_ad sends nothing on either
// channel.
TEST_P(AnalyticsRow, SendsItsEventsByTheGate) {
    const Row row = Rows()[GetParam()];
    for (bool open : {true, false}) {
        ServicesWorld s;
        s.Frame();  // game analytics is initialised on the boot object's first tick
        // Collection is switched on by hand in both passes, which leaves servicesLoaded as the one
        // setting that differs between them.
        s.services->eventAnalytics().SetCollectionEnabled(true);
        // Set after the first frame and straight before the send, with no frame in between, so
        // nothing that runs on a tick can change the gate first.
        s.data->servicesLoaded = open;
        row.send();
        const AnalyticsRows got = RowsReceived(*s.services);
        // The lists are compared whole, so an extra, missing or reordered event fails. The gate
        // state is printed right after the name, as in splash0 for the shut pass.
        EXPECT_EQ(got.events, open ? row.gated : std::vector<std::string>{}) << row.name << open;
        // The condition groups as (open || !gameGated), so an ungated row expects its game events
        // in both passes.
        EXPECT_EQ(got.game, open || !row.gameGated ? row.game : std::vector<std::string>{})
            << row.name << open;
    }
}

// The range ends at the table's size, so a new row is tested with no change here. Row names become
// test name suffixes, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, AnalyticsRow, ::testing::Range<size_t>(0, Rows().size()),
                         [](const auto& info) { return std::string(Rows()[info.param].name); });

// Both calls carry the same AdInfo and differ in the flag alone. With the gate shut, one event out
// of two shows that the flag decides whether the gate applies.
TEST(Analytics, RevenueIsGatedOnlyWhereTheManagerSaysSo) {
    ServicesWorld s;
    s.Frame();
    s.services->eventAnalytics().SetCollectionEnabled(true);
    s.data->servicesLoaded = false;
    sdk::ads::AdInfo info{"Pier Network", 0.5, "00000000000000a1",
                          sdk::ads::AdFormat::Interstitial};
    Analytics::AdImpression(info, false);
    Analytics::AdImpression(info, true);
    auto ea = s.services->eventAnalytics().Events();
    // Must be fatal, because the next check reads ea[0], which an empty list does not have.
    ASSERT_EQ(ea.size(), 1u);
    // std::to_string prints six decimals, so the value reads 0.500000. The platform and the
    // currency are not among the values passed in above; the sender adds them.
    EXPECT_EQ(Describe(ea[0]),
              "ad_impression(ad_platform=\"AppLovin\", ad_source=\"Pier Network\", "
              "ad_unit_name=\"00000000000000a1\", ad_format=\"interstitial\", value=" +
                  std::to_string(0.5) + ", currency=\"USD\")");
}

// Covers a current world with no GameServices attached: the senders must return quietly rather
// than reach through a null pointer.
TEST(Analytics, NothingIsSentWithoutServices) {
    FlowScene scene;
    scene.world.MakeCurrent();
    // Stops the test if a services object is still current, since the loop would then send to it
    // and prove nothing about the null case.
    ASSERT_EQ(GameServices::Current(), nullptr);
    for (const Row& row : Rows()) row.send();  // and nothing breaks
    EXPECT_FALSE(Analytics::ServicesLoaded());
}

}  // namespace
