/*
 * Runs the scenes that lead into the game: boot hands over to the splash, and both the splash and
 * the restart scene take about two seconds before loading the gameplay scene. LoaderScenes
 * registers these under indices 0 to 3 and opens the one under test, with a gameplay scene that
 * merely counts its loads. Only the splash resets the shared GameConstants on its way, and the
 * last test covers the Data object, which is persistent and keeps to a single instance.
 */
#include <gtest/gtest.h>

#include "engine/core/scenes.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/data.hpp"
#include "game/flow/smooth_loader.hpp"
#include "game/flow/start_game.hpp"
#include "game/state/game_constants.hpp"

using namespace sugarloop;

namespace {

// The registered builders capture this, so the object has to stay in place while its world can
// still load scenes.
template <class Loader>
struct LoaderScenes {
    engine::World world;
    int gameplayLoads = 0;
    Loader* loader = nullptr;
    engine::Text* text = nullptr;
    engine::Slider* bar = nullptr;

    explicit LoaderScenes(int loaderScene) {
        engine::SceneManager::Builder empty = [](engine::World&) {};
        engine::SceneManager::Builder build = [this](engine::World& w) {
            engine::Node* n = w.CreateNode("Loader");
            // The node is kept inactive until the bar and the text are assigned, so the loader
            // does not start without them.
            n->SetActive(false);
            loader = n->template AddComponent<Loader>();
            bar = w.CreateNode("Bar", n)->template AddComponent<engine::Slider>();
            text = w.CreateNode("Percent", n)->template AddComponent<engine::Text>();
            loader->progressBar = bar;
            loader->m_LoadingText = text;
            n->SetActive(true);
        };
        world.scenes().Register(
            0, "Boot", [](engine::World& w) { w.CreateNode("Boot")->AddComponent<StartGame>(); });
        world.scenes().Register(1, "Splash", loaderScene == 1 ? build : empty);
        world.scenes().Register(2, "Gameplay", [this](engine::World&) { ++gameplayLoads; });
        world.scenes().Register(3, "Restart", loaderScene == 3 ? build : empty);
        world.scenes().LoadNow(loaderScene);
    }
};

}  // namespace

TEST(Loaders, BootSceneMovesOnToTheSplash) {
    LoaderScenes<SmoothLoader> s(1);
    s.world.scenes().LoadNow(0);
    s.world.Frame(1.f / 60.f);
    EXPECT_EQ(s.world.scenes().activeIndex(), 1);
}

TEST(Loaders, SplashBarFillsAtHalfABarASecondThenResetsTheSharedState) {
    LoaderScenes<SmoothLoader> s(1);
    // Both values differ from what the reset gives, 1 and true, so it is visible whether and when
    // it ran.
    GameConstants::AdsCounter = 7;
    GameConstants::canShowAd = false;
    s.world.RunSeconds(1.f);
    EXPECT_EQ(s.world.scenes().activeIndex(), 1);
    EXPECT_NEAR(s.bar->value(), 0.5f, 0.01f);
    // The frame steps may add up to a shade under 0.5, which shows as 49%.
    EXPECT_TRUE(s.text->text == "49%" || s.text->text == "50%") << s.text->text;
    EXPECT_EQ(GameConstants::AdsCounter, 7);
    s.world.RunSeconds(1.1f);
    EXPECT_EQ(s.world.scenes().activeIndex(), 2);
    EXPECT_EQ(s.gameplayLoads, 1);
    EXPECT_EQ(GameConstants::AdsCounter, 1);  // the boot reset ran
    EXPECT_TRUE(GameConstants::canShowAd);
}

TEST(Loaders, RestartSceneLoadsTheGameplaySceneWithoutTheBootReset) {
    LoaderScenes<SmoothRestart> s(3);
    GameConstants::AdsCounter = 7;
    // The checks at 1.9 and 2.1 seconds enclose the moment the load is due, at two seconds.
    s.world.RunSeconds(1.9f);
    EXPECT_EQ(s.gameplayLoads, 0);
    s.world.RunSeconds(0.2f);
    EXPECT_EQ(s.world.scenes().activeIndex(), 2);
    EXPECT_EQ(s.gameplayLoads, 1);
    EXPECT_EQ(GameConstants::AdsCounter, 7);
    // The advert SDK start is retried on the way.
    ASSERT_TRUE(Data::HasInstance());
}

TEST(BootObject, SchedulesTheAdvertStartAndStaysSingle) {
    engine::World world;
    engine::Node* boot = world.CreateNode("Data");
    auto* data = boot->AddComponent<Data>();
    engine::Node* again = world.CreateNode("Data");
    again->AddComponent<Data>();
    // The frame gives the second Data object the chance to remove itself; the first one stays the
    // instance.
    world.Frame(0.02f);
    EXPECT_EQ(Data::Instance(), data);
    EXPECT_EQ(world.FindObjectsOfType<Data>(true).size(), 1u);  // the duplicate removed itself
    EXPECT_TRUE(world.IsPersistent(boot));
    EXPECT_TRUE(world.app().neverSleep);
    EXPECT_FALSE(data->servicesLoaded);
    EXPECT_TRUE(data->IsInvoking("StartLoadingSDKS"));
    // The start is a single timed call: pending at first, and not scheduled again once it has run.
    world.RunSeconds(5.1f);
    EXPECT_FALSE(data->IsInvoking("StartLoadingSDKS"));
}
