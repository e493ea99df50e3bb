// Boot: the dependency check on its worker, game analytics, the SDK start 5 s after boot, the
// app-open advert on return to the foreground, and the loaders' fetch and splash event.
#include <gtest/gtest.h>

#include <string>

#include "content/content.hpp"
#include "engine/app/application.hpp"
#include "engine/core/scenes.hpp"
#include "game/state/game_constants.hpp"
#include "game/telemetry/analytics_events.hpp"
#include "game/telemetry/saved_progress.hpp"
#include "services_fixture.hpp"

using namespace sugarloop;
using namespace sugarloop::testing;
using sdk::ads::AdFormat;
using sdk::services::DependencyStatus;

namespace {

GameServicesOptions Check(DependencyStatus status, double seconds) {
    GameServicesOptions o;
    o.dependencyOutcome = status;
    o.dependencyCheckSeconds = seconds;
    return o;
}

double LogTime(const ServicesWorld& s, const std::string& text) {
    for (const auto& l : s.services->log().lines())
        if (l.text.find(text) != std::string::npos) return l.time;
    return -1;
}

}  // namespace

TEST(Boot, ADependencyCheckThatFailsKeepsTheGateShutForTheWholeProcess) {
    ServicesWorld s(Check(DependencyStatus::UnavailableMissing, 0.5));
    s.RunUntil(0.4);
    EXPECT_FALSE(s.services->eventAnalytics().collectionEnabled());
    s.RunUntil(1.5);
    EXPECT_FALSE(s.data->servicesLoaded);
    EXPECT_TRUE(s.Logged("Could not resolve all service dependencies: unavailable_missing"));
    // Collection is switched on whatever the result; nothing is fetched.
    EXPECT_TRUE(s.services->eventAnalytics().collectionEnabled());
    EXPECT_TRUE(s.services->crashReporting().collectionEnabled());
    EXPECT_FALSE(s.Logged("Fetching data..."));
    s.data->FetchRemoteData();
    s.Run(1.0);
    EXPECT_FALSE(s.Logged("Fetching data..."));
    EXPECT_EQ(Saved::Get(Keys::ShowMaxAds, -1), -1);
    // Gated events are dropped, game analytics goes on, and so does the SDK start.
    Analytics::LevelStarted(3, false);
    Analytics::LevelEnded(3);
    EXPECT_TRUE(s.EventNames().empty());
    EXPECT_EQ(s.services->gameAnalytics().Events().size(), 1u);
    s.RunUntil(7.0);
    EXPECT_TRUE(GameConstants::isMaxInitialized);
}

TEST(Boot, TheDependencyCheckCompletesAtItsTimeAndStartsTheFirstFetch) {
    ServicesWorld s(Check(DependencyStatus::Available, 1.5));
    s.Frame();  // the boot object's first tick
    EXPECT_TRUE(s.services->gameAnalytics().initialized());
    EXPECT_EQ(s.services->platform().WaitingChecks(), 1);
    const double due = *s.services->dependencyCheckDue();
    EXPECT_NEAR(due, 1.5 + 1.0 / 60, 1e-6);  // 1.5 s after the first tick
    while (s.now() < due) s.Frame();
    EXPECT_FALSE(s.data->servicesLoaded);
    s.Frame();  // the pump of this frame releases the worker and waits for it
    EXPECT_TRUE(s.data->servicesLoaded);
    EXPECT_EQ(s.services->platform().WaitingChecks(), 0);
    EXPECT_NEAR(LogTime(s, "Fetching data..."), due, 0.02);
    EXPECT_TRUE(s.services->eventAnalytics().collectionEnabled());
    s.Run(0.6);
    EXPECT_EQ(Saved::Get(Keys::ShowMaxAds, -1), 1);
    EXPECT_EQ(Saved::Get(Keys::AdmobMemoryLimit, -1), 1024);
}

TEST(Boot, TheAdSdkStartsFiveSecondsAfterBootUnlessTheSwitchIsOff) {
    {
        ServicesWorld s;
        s.RunUntil(4.9);
        EXPECT_TRUE(s.Records("initialize").empty());
        s.RunUntil(5.1);
        auto init = s.Records("initialize");
        ASSERT_EQ(init.size(), 1u);
        EXPECT_NEAR(init[0].time, 5.0, 0.05);
    }
    {
        // Switched off before the boot (and the remote server agrees): never started.
        ServicesWorld s(Check(DependencyStatus::UnavailableOther, 0.5));
        Saved::Set(Keys::ShowMaxAds, 0);
        s.RunUntil(8.0);
        s.data->StartLoadingSDKS();  // as after a level
        s.Run(2.0);
        EXPECT_TRUE(s.Records("initialize").empty());
        EXPECT_FALSE(GameConstants::isMaxInitialized);
    }
}

struct ForegroundCase {
    const char* name;
    bool canShowAd, adsRemoved, sdkReady;
    size_t shows, loads;  // app-open shows and loads after the return
};

class ReturnToForeground : public ::testing::TestWithParam<ForegroundCase> {};

TEST_P(ReturnToForeground, ShowsTheAppOpenAdvertOnlyWhenAllowed) {
    const ForegroundCase& c = GetParam();
    ServicesWorld s;
    if (c.sdkReady) {
        s.ads->InitializeMaxAds();
        s.Run(2.1);
    }
    GameConstants::canShowAd = c.canShowAd;
    GameConstants::AdsRemoved = c.adsRemoved;
    const size_t loadsBefore = s.Records("load", AdFormat::AppOpen).size();
    s.world().app().SetPaused(true);  // going away does nothing
    EXPECT_EQ(s.Records("load", AdFormat::AppOpen).size(), loadsBefore);
    s.world().app().SetPaused(false);
    EXPECT_EQ(s.Records("show", AdFormat::AppOpen).size(), c.shows);
    EXPECT_EQ(s.Records("load", AdFormat::AppOpen).size() - loadsBefore, c.loads);
}

INSTANTIATE_TEST_SUITE_P(
    Gate, ReturnToForeground,
    ::testing::Values(ForegroundCase{"ready", true, false, true, 1, 0},
                      ForegroundCase{"after_a_full_screen_advert", false, false, true, 0, 0},
                      ForegroundCase{"adverts_removed", true, true, true, 0, 0},
                      ForegroundCase{"nothing_loaded_yet", true, false, false, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Boot, TheInternetCheckAtLevelOneAsksForTheMrec) {
    for (bool online : {true, false}) {
        ServicesWorld s;
        s.ads->InitializeMaxAds();
        s.Run(2.1);
        if (!online)
            s.world().app().internetReachability = engine::NetworkReachability::NotReachable;
        s.BootGame();  // level 1: the level load hides the MREC, the internet check shows it
        EXPECT_EQ(s.gm()->m_currentLevel, 1);
        auto mrec = s.services->adNetwork().view(TestAdsConfig().adUnits.mrec);
        ASSERT_TRUE(mrec);
        EXPECT_EQ(mrec->visible, online);
        std::vector<AdRecord> calls;
        for (const AdRecord& r : s.services->ads().records())
            if (r.kind == AdRecord::Kind::Call) calls.push_back(r);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().what, online ? "show_view" : "hide_view") << online;
        EXPECT_EQ(calls.back().format, AdFormat::Mrec);
        EXPECT_EQ(s.gm()->ui_NoInternetPanel->activeSelf(), !online);
    }
}

namespace {

// The game's own scenes from the boot scene on, with the services attached.
struct BootedGame {
    engine::World world;
    std::unique_ptr<GameServices> services;
    std::vector<std::pair<double, int>> loads;

    explicit BootedGame(double checkSeconds) {
        world.MakeCurrent();
        GameServicesOptions o;
        o.release = sdk::services::Release::WhenReleased;
        o.dependencyCheckSeconds = checkSeconds;
        o.echoLog = false;
        o.journal.writeFile = false;
        o.adsConfig = TestAdsConfig();
        services = std::make_unique<GameServices>(world, std::move(o));
        world.scenes().onLoaded.Add([this](int i) { loads.push_back({world.time(), i}); });
        content::RegisterScenes(world);
        world.scenes().LoadNow(content::kBootScene);
    }
    ~BootedGame() { services.reset(); }
    void RunUntil(double t) {
        while (world.unscaledTime() + 1e-9 < t) {
            services->Pump();
            world.Frame(1.f / 60.f);
        }
    }
    int Count(const std::string& event) const {
        int n = 0;
        for (const auto& e : services->eventAnalytics().Events()) n += e.name == event;
        return n;
    }
    int Fetches() const {
        int n = 0;
        for (const auto& l : services->log().lines()) n += l.text == "Fetching data...";
        return n;
    }
};

}  // namespace

TEST(Boot, AFreshInstallRunsBootSplashGameplayWithTheSplashEventBehindTheGate) {
    {
        // The check completes before the splash's first tick: the splash fetches too, and its
        // event is sent as the bar fills.
        BootedGame g(0.0);
        g.RunUntil(3.0);
        ASSERT_EQ(g.loads.size(), 3u);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(g.loads[i].second, i);
        EXPECT_GE(g.loads[2].first - g.loads[1].first, 2.0);
        EXPECT_EQ(g.Count("Splash_Screen"), 1);
        EXPECT_EQ(g.Fetches(), 2);
        EXPECT_EQ(g.Count("Level_Start"), 0);  // nobody has started the run
        EXPECT_TRUE(GameConstants::canShowAd) << "the boot reset ran";
    }
    {
        // The check completes after the splash: no splash event, one fetch.
        BootedGame g(2.5);
        g.RunUntil(3.0);
        ASSERT_EQ(g.loads.size(), 3u);
        EXPECT_EQ(g.Count("Splash_Screen"), 0);
        EXPECT_EQ(g.Fetches(), 1);
        g.RunUntil(6.5);
        std::vector<std::string> calls;
        for (const AdRecord& r : g.services->ads().records())
            if (r.kind == AdRecord::Kind::Call) calls.push_back(r.what);
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(calls[0], "set_key");
        EXPECT_EQ(calls[1], "set_user_id");
        EXPECT_EQ(calls[2], "initialize");
    }
}
