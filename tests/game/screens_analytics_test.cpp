// The rows each screen operation sends to the two analytics services, driven the way the screen
// is used (buttons and advert rewards), with the gate open and shut. The screens' adverts are
// granted twice and their buttons pressed twice: a row goes out once per action that pays.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analytics_rows.hpp"
#include "game/flow/data.hpp"
#include "screens_fixture.hpp"
#include "services_fixture.hpp"

using namespace sugarloop;
using namespace sugarloop::testing;

namespace {

// The screens scene with the services attached, the advert network holding each rewarded
// advert until granted, and level 3 set up.
struct ScreensWithServices {
    ScreensScene s;
    std::unique_ptr<GameServices> services;
    HeldNetwork* net = nullptr;

    explicit ScreensWithServices(const std::function<void(engine::Preferences&)>& prepare) {
        s.world.MakeCurrent();
        GameServicesOptions o;
        o.release = sdk::services::Release::WhenReleased;
        o.echoLog = false;
        o.journal.writeFile = false;
        o.adsConfig = TestAdsConfig();
        services = std::make_unique<GameServices>(s.world, std::move(o));
        s.world.prefs().SetInt("Level", 3);
        if (prepare) prepare(s.world.prefs());
        Data::Instance();  // the boot object: its first tick initialises game analytics
        s.Boot();
        s.world.Frame(1.f / 60.f);  // the prize box's first tick
        services->eventAnalytics().SetCollectionEnabled(true);
        net = &s.Adverts();
    }
    void Gate(bool open) { Data::Instance()->servicesLoaded = open; }
    void Forget() {
        services->eventAnalytics().ClearEvents();
        services->gameAnalytics().ClearEvents();
    }
};

using Drive = std::function<void(ScreensWithServices&)>;

struct Row {
    const char* name;
    Drive open;                       // brings the screen up; what this sends is not counted
    Drive act;                        // the player's action on it
    std::vector<std::string> events;  // event analytics, only while the gate is open
    std::vector<std::string> game;    // game analytics
    bool gameGated = false;           // a store unlock: nothing at all while the gate is shut
    std::function<void(engine::Preferences&)> prepare = nullptr;
};

std::string DesignRow(const std::string& name) {
    return R"({"kind":"design","name":")" + name + R"("})";
}

const Drive kWinScreen = [](ScreensWithServices& w) { w.s.Win(150); };
const Drive kUnlockScreen = [](ScreensWithServices& w) {
    w.s.gm->ShowUnlockPanel();
    w.s.Seconds(2.5f);  // the fill, then the bonus bar (an advert is ready) or the claim panel
};
const Drive kStore = [](ScreensWithServices& w) { w.s.gm->ShowStore(); };
const Drive kPrizeBox = [](ScreensWithServices& w) {
    w.s.gm->ShowDailyRewardPanel();
    w.s.Seconds(1.5f);  // the box opens and shows the claim buttons
};
void GrantTwice(ScreensWithServices& w) {
    w.net->Grant();
    w.net->Grant();
}

std::vector<Row> Rows() {
    return {
        {"win_multiply_advert",
         kWinScreen,
         [](ScreensWithServices& w) {
             w.s.win->WatchVideo(true);
             GrantTwice(w);
         },
         {R"(Score(Win_Score="Doubled"))"},
         {DesignRow("Socre: Win_Score: Doubled")}},
        {"win_unlock_advert",
         kWinScreen,
         [](ScreensWithServices& w) {
             w.s.win->WatchVideo(false);
             GrantTwice(w);
         },
         {},
         {}},
        {"win_collect_and_stop",
         kWinScreen,
         [](ScreensWithServices& w) {
             w.s.win->StopPointer();
             w.s.win->GetCoins();
         },
         {},
         {}},
        {"unlock_bonus_advert",
         kUnlockScreen,
         [](ScreensWithServices& w) {
             w.s.unlock->WatchVideo();
             GrantTwice(w);
         },
         {R"(Shape_Unlock(Claimed="Percent"))"},
         {DesignRow("Shape_Unlock: Claimed: Percent")}},
        {"unlock_claim_advert",
         kUnlockScreen,
         [](ScreensWithServices& w) {
             ASSERT_TRUE(w.s.unlock->ui_ClaimPanel->activeSelf());
             w.s.unlock->ClaimReward();
             GrantTwice(w);
         },
         {R"(Shape_Unlock(Claimed="Shape"))"},
         {DesignRow("Shape_Unlock: Claimed: Shape")},
         false,
         [](engine::Preferences& p) {
             p.SetFloat("Render", 0.2f);  // this level fills the bar
             p.SetInt("UnlockIndex", 1);
         }},
        {"unlock_claim_closed",
         kUnlockScreen,
         [](ScreensWithServices& w) { w.s.unlock->ClaimReward(); },
         {},
         {},
         false,
         [](engine::Preferences& p) { p.SetFloat("Render", 0.2f); }},
        // Leaving completes the level: its progression row is the only one.
        {"unlock_skip",
         kUnlockScreen,
         [](ScreensWithServices& w) { w.s.unlock->StartNextLevel(); },
         {},
         {R"({"kind":"progression","status":"complete","first":"Level 3","second":"Score 100"})"}},
        {"store_with_cash",
         [](ScreensWithServices& w) {
             w.s.gm->UpdateCoins(1600 - w.s.Coins());
             w.s.gm->ShowStore();
         },
         [](ScreensWithServices& w) {
             w.s.store->UnlockWithCash(0);
             w.s.store->UnlockWithCash(0);  // the new item waits on the use-now panel
         },
         {R"(Shape_Unlock(Claimed="WithCash"))"},
         {DesignRow("Shape_Unlock: Claimed: WithCash")},
         true},
        {"store_too_few_coins",
         kStore,
         [](ScreensWithServices& w) { w.s.store->UnlockWithCash(0); },
         {},
         {}},
        {"store_with_advert",
         kStore,
         [](ScreensWithServices& w) {
             w.s.store->WatchVideo(3);
             GrantTwice(w);
         },
         {R"(Shape_Unlock(Claimed="WithAd"))"},
         {DesignRow("Shape_Unlock: Claimed: WithAd")},
         true},
        {"store_advert_closed",
         kStore,
         [](ScreensWithServices& w) { w.s.store->WatchVideo(-1); },
         {},
         {}},
        {"prize_claimed",
         kPrizeBox,
         [](ScreensWithServices& w) {
             w.s.box->ClaimPrize();
             w.s.box->ClaimPrize();
         },
         {R"(Daily_Prize(Claimed="Prize"))"},
         {DesignRow("Daily_Prize: Claimed: Prize")}},
        // The doubled claim sends its own row before the claim's.
        {"prize_doubled",
         kPrizeBox,
         [](ScreensWithServices& w) {
             w.s.box->WatchDoubleClaim();
             GrantTwice(w);
             w.s.box->ClaimPrize();  // the plain button after the doubled claim
         },
         {R"(Daily_Prize(Claimed="Double_Prize"))", R"(Daily_Prize(Claimed="Prize"))"},
         {DesignRow("Daily_Prize: Claimed: Double_Prize"),
          DesignRow("Daily_Prize: Claimed: Prize")}},
        {"prize_get_now",
         [](ScreensWithServices& w) { w.s.gm->ShowDailyRewardPanel(); },
         [](ScreensWithServices& w) {
             w.s.box->WatchGetNow();
             GrantTwice(w);
             w.s.Seconds(1.5f);  // the box opens
         },
         {},
         {},
         false,
         [](engine::Preferences& p) {
             p.SetInt("RewardDay", 1);
             p.SetInt("LastReward", 1);
             p.SetString("LastRewardTime", "2024-03-01T07:00:00.0000000+00:00");  // an hour ago
         }},
        {"fail_revive",
         [](ScreensWithServices& w) { w.s.gm->LevelFail(); },
         [](ScreensWithServices& w) {
             w.s.gm->Revive();
             w.net->Grant();  // the ad manager pays each advert once
         },
         {"Level_Revive(Level=3)"},
         {R"({"kind":"design","name":"Level_Revive:Level","value":3.0})"}},
        {"bonus_offer_accepted",
         [](ScreensWithServices& w) { w.s.gm->ui_BonusPlayUI->SetActive(true); },
         [](ScreensWithServices& w) {
             w.s.bonusOffer->WatchAd();
             GrantTwice(w);
         },
         {"Bonus_Level(Level_Count=1)"},
         {R"({"kind":"design","name":"Bonus_Level: LevelCount","value":1.0})"}},
        {"bonus_offer_skipped",
         [](ScreensWithServices& w) { w.s.gm->ui_BonusPlayUI->SetActive(true); },
         [](ScreensWithServices& w) { w.s.bonusOffer->SkipBonusLevel(); },
         {},
         {}},
    };
}

class ScreenAnalytics : public ::testing::TestWithParam<size_t> {};

TEST_P(ScreenAnalytics, SendsItsRowsByTheGate) {
    const Row row = Rows()[GetParam()];
    for (bool open : {true, false}) {
        SCOPED_TRACE(open ? "gate open" : "gate shut");
        ScreensWithServices w(row.prepare);
        w.Gate(open);
        row.open(w);
        w.Forget();
        row.act(w);
        const AnalyticsRows got = RowsReceived(*w.services);
        EXPECT_EQ(got.events, open ? row.events : std::vector<std::string>{});
        EXPECT_EQ(got.game, open || !row.gameGated ? row.game : std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ScreenAnalytics, ::testing::Range<size_t>(0, Rows().size()),
                         [](const auto& info) { return std::string(Rows()[info.param].name); });

}  // namespace
