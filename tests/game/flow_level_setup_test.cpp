/*
 * Drives the level controller through the life of a level: choosing its index, setting up the
 * start screen, running, winning or failing, and loading the next one. FlowScene or ScreensScene
 * supplies a wired world; saved values that the set-up should find are written before Boot or
 * LoadScene, which read them. Progress is kept in the prefs and in static members of GameConstants
 * and SnakeController, so results are read from both. The restartLoads counter tells a level set
 * up in place from one reached through the restart scene.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/app/application.hpp"
#include "engine/audio/haptics.hpp"
#include "engine/core/random.hpp"
#include "engine/input/input.hpp"
#include "engine/prefs/preferences.hpp"
#include "flow_fixture.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/flow/player_options.hpp"
#include "game/telemetry/saved_progress.hpp"
#include "screens_fixture.hpp"

using namespace sugarloop;
using sugarloop::testing::FlowScene;
using sugarloop::testing::ScreensScene;

// While regular levels remain, the index is the level number less one and less the bonus levels
// played: level 10 with 2 of them gives 10 - 1 - 2 = 7. A restart of -1 stands for no stored
// replay.
TEST(LevelChoice, FixedIndicesAndStoredReplay) {
    struct Case {
        int level, count, bonusPlayed, restart, expected;
    } cases[] = {
        {1, 30, 0, -1, 0},    // the first level
        {30, 30, 0, -1, 29},  // the last regular level
        {31, 30, 0, 17, 17},  // beyond the count: the failed level is replayed
        {10, 30, 2, -1, 7},   // two bonus levels already set up
        {10, 30, 2, 4, 7},    // a stored replay means nothing while regular levels remain
        {25, 24, 0, 9, 9},   {24, 24, 0, -1, 23},
    };
    // The seed has no bearing on these rows: each is either within the count or has a stored
    // replay, so none of them needs a draw.
    engine::Random rng(7);
    for (const Case& c : cases)
        EXPECT_EQ(LevelSetup::ChooseLevelIndex(c.level, c.count, c.bonusPlayed, c.restart, rng),
                  c.expected)
            << "level " << c.level << " of " << c.count;
}

TEST(LevelChoice, BeyondTheCountDrawsFromTheThirdLevelOn) {
    struct Case {
        int level, count;
    } cases[] = {{31, 30}, {25, 24}, {500, 24}};
    engine::Random rng(3);
    for (const Case& c : cases) {
        std::set<int> seen;
        // With at most 28 possible values, 3000 draws make it practically certain that each turns
        // up. The smallest, the largest and the number of distinct values together then prove the
        // range has no gaps: for a count of 30 that is 2 to 29, 28 values.
        for (int i = 0; i < 3000; ++i)
            seen.insert(LevelSetup::ChooseLevelIndex(c.level, c.count, 0, -1, rng));
        EXPECT_EQ(*seen.begin(), 2) << c.count;
        EXPECT_EQ(*seen.rbegin(), c.count - 1) << c.count;
        EXPECT_EQ(static_cast<int>(seen.size()), c.count - 2) << c.count;
    }
}

// The table goes by index and not by level number, so green at index 2 belongs to the third slot.
// Indices without a colour of their own, among them -1 and the tested ones from 23 up, fall back
// to pink.
TEST(LevelChoice, BackgroundColourByIndex) {
    const engine::Color pink = GameManager::defaultPinkColor, green = GameManager::greenBGColor,
                        brown = GameManager::brownBGColor, blue = GameManager::blueBGColor;
    EXPECT_EQ(pink, engine::Color(1.f, 0.8235295f, 1.f, 1.f));
    EXPECT_EQ(green, engine::Color(0.85f, 1.f, 0.85f, 1.f));
    EXPECT_EQ(brown, engine::Color(1.f, 0.88f, 0.7f, 1.f));
    EXPECT_EQ(blue, engine::Color(0.5f, 0.88f, 1.f, 1.f));
    struct Case {
        int index;
        engine::Color colour;
    } cases[] = {{-1, pink},  {0, pink},  {1, pink},   {2, green}, {3, pink},   {4, green},
                 {5, blue},   {6, green}, {7, brown},  {8, green}, {9, pink},   {10, pink},
                 {11, blue},  {12, pink}, {13, brown}, {14, pink}, {15, pink},  {16, pink},
                 {17, brown}, {18, blue}, {19, pink},  {20, pink}, {21, brown}, {22, blue},
                 {23, pink},  {29, pink}, {1000, pink}};
    for (const Case& c : cases)
        EXPECT_EQ(LevelSetup::BackgroundColor(c.index), c.colour) << c.index;
}

// Nothing is saved before Boot here, so each value checked is a default of the set-up.
TEST(LevelSetUp, FreshInstallShowsTheFirstLevelStartScreen) {
    FlowScene s;
    s.Boot();
    GameManager& gm = *s.gm;
    EXPECT_EQ(GameManager::inst.get(), &gm);
    EXPECT_EQ(gm.m_currentLevel, 1);
    EXPECT_EQ(gm.m_levelActive, 0);
    EXPECT_EQ(s.ActiveLevel(), s.levels->GetChild(0));
    EXPECT_EQ(s.ActiveCount(), 1);
    EXPECT_FALSE(gm.isBonusLevel);
    EXPECT_EQ(s.cam->backgroundColor, GameManager::defaultPinkColor);
    EXPECT_EQ(gm.levelText->text, "LEVEL 1");
    EXPECT_FALSE(gm.button_Store->activeSelf());
    EXPECT_FALSE(gm.ui_IncreaseSpeed->activeSelf());
    EXPECT_FALSE(gm.ui_IncreaseScore->activeSelf());
    EXPECT_FALSE(gm.ui_Shield->activeSelf());
    EXPECT_FALSE(gm.ui_magnetButton->activeSelf());
    // The button itself is hidden at level 1, yet its children are already set: activeSelf reads a
    // node's own flag, whatever the state of its parent.
    EXPECT_TRUE(gm.ui_magnetButton->GetChild(1)->activeSelf());  // the first magnet is free
    EXPECT_FALSE(gm.ui_magnetButton->GetChild(3)->activeSelf());
    EXPECT_FALSE(gm.button_CloseMrec->activeSelf());
    EXPECT_TRUE(gm.ui_swipe->activeSelf());
    EXPECT_TRUE(gm.ui_coin->activeSelf());
    // The holder of the daily reward panel is on while the panel is off, so the two have to be
    // switched separately.
    EXPECT_TRUE(gm.ui_dailyRewardPanel->parent()->activeSelf());
    EXPECT_FALSE(gm.ui_dailyRewardPanel->activeSelf());
    EXPECT_FALSE(gm.ui_BonusPlayUI->activeSelf());
    // The first load writes the default balance.
    EXPECT_EQ(s.world.prefs().GetInt("Coins", -1), 100);
    EXPECT_EQ(s.CoinText(), "100");
    // Reading with a default of -1 proves the key was really written, since a missing key would
    // give -1 and not 1.
    EXPECT_EQ(s.world.prefs().GetInt("ShowReview", -1), 1);
    // The start screen keeps the follow camera at a minimum distance of 6; starting the run brings
    // it down to 2.
    EXPECT_FLOAT_EQ(s.follow->minDistance, 6.f);
    EXPECT_EQ(s.follow->generalOffset, engine::Vector3(0.f, 13.f, -9.f));
    // The run money starts from 1, not 0, and goes back to 1 whenever a run is over.
    EXPECT_EQ(SnakeController::m_cash, 1);
    EXPECT_FALSE(GameConstants::IsPlayerMoving);
    // Settings restored on: all three on, icons for on.
    EXPECT_TRUE(GameConstants::Haptic && GameConstants::Sound && GameConstants::Music);
    EXPECT_TRUE(gm.soundImage->node().GetChild(0)->activeSelf());
    EXPECT_FALSE(gm.soundImage->node().GetChild(1)->activeSelf());
}

// The store button appears from level 3 and the boosts, with the magnet, from level 4. The colour
// follows the index, one below the level: level 3 has index 2, green, and level 23 has index 22,
// blue.
TEST(LevelSetUp, StartScreenButtonsByLevelNumber) {
    struct Case {
        int level;
        bool store, boosts;
        engine::Color colour;
    } cases[] = {
        {2, false, false, GameManager::defaultPinkColor},
        {3, true, false, GameManager::greenBGColor},
        {4, true, true, GameManager::defaultPinkColor},
        {23, true, true, GameManager::blueBGColor},
        {24, true, true, GameManager::defaultPinkColor},
    };
    for (const Case& c : cases) {
        // Each row gets a scene of its own because the saved level is read during Boot.
        FlowScene s;
        s.world.prefs().SetInt("Level", c.level);
        s.Boot();
        GameManager& gm = *s.gm;
        EXPECT_EQ(gm.m_levelActive, c.level - 1) << c.level;
        EXPECT_EQ(gm.levelText->text, "LEVEL " + std::to_string(c.level));
        EXPECT_EQ(gm.button_Store->activeSelf(), c.store) << c.level;
        EXPECT_EQ(gm.ui_IncreaseSpeed->activeSelf(), c.boosts) << c.level;
        EXPECT_EQ(gm.ui_IncreaseScore->activeSelf(), c.boosts) << c.level;
        EXPECT_EQ(gm.ui_Shield->activeSelf(), c.boosts) << c.level;
        EXPECT_EQ(gm.ui_magnetButton->activeSelf(), c.boosts) << c.level;
        EXPECT_EQ(s.cam->backgroundColor, c.colour) << c.level;
    }
}

TEST(LevelSetUp, BonusLevelTakesABonusChildAndTheIndexColour) {
    FlowScene s(30, 4);
    s.world.prefs().SetInt("Level", 10);
    // The index is worked out from the count of bonus levels before this one is added: 10 - 1 - 2
    // = 7, which is brown. Adding first would give 10 - 1 - 3 = 6, which is green. The count goes
    // up to 3 afterwards, in the controller and in the prefs.
    s.world.prefs().SetInt("BonuslvlPlayed", 2);
    GameConstants::bonusLevel = true;
    s.Boot();
    GameManager& gm = *s.gm;
    EXPECT_TRUE(gm.isBonusLevel);
    EXPECT_FALSE(GameConstants::bonusLevel);  // a one-shot request
    ASSERT_TRUE(gm.activeLevel);
    EXPECT_EQ(gm.activeLevel->parent(), s.bonus);
    EXPECT_EQ(s.ActiveCount(), 1);
    EXPECT_EQ(gm.playedBonusLvlCount, 3);
    EXPECT_EQ(s.world.prefs().GetInt("BonuslvlPlayed", 0), 3);
    EXPECT_EQ(gm.m_levelActive, 7);
    EXPECT_EQ(s.cam->backgroundColor, GameManager::brownBGColor);
}

TEST(LevelSetUp, ReplaysTheFailedLevelBeyondTheCount) {
    FlowScene s(24);
    s.world.prefs().SetInt("Level", 25);
    s.Boot();
    GameManager& gm = *s.gm;
    // Level 25 lies beyond the 24 levels and no replay is stored yet, so the index is drawn from 2
    // to 23.
    EXPECT_GE(gm.m_levelActive, 2);
    EXPECT_LE(gm.m_levelActive, 23);
    gm.m_levelActive = 9;  // as if the draw had given 9
    // Failing stores the current slot under Restart. The load that follows takes it instead of
    // drawing, because level 25 is still beyond the count.
    gm.LevelFail();
    EXPECT_EQ(s.world.prefs().GetInt("Restart", -1), 9);
    EXPECT_TRUE(gm.ui_levelFail->activeSelf());
    gm.LoadScene();
    EXPECT_EQ(gm.m_levelActive, 9);
    EXPECT_EQ(s.ActiveLevel(), s.levels->GetChild(9));
    EXPECT_FALSE(gm.ui_levelFail->activeSelf());
}

TEST(LevelSetUp, BonusOfferShowsOnOneLoadInARow) {
    FlowScene s;
    s.Boot();
    GameManager& gm = *s.gm;
    // A counter of 5 qualifies for the offer. The load that makes the offer sets bonusOnce; the
    // next one finds it set, holds the offer back and clears it.
    gm.checkBonusLevel = 5;
    gm.LoadScene();
    EXPECT_TRUE(gm.ui_BonusPlayUI->activeSelf());
    EXPECT_TRUE(gm.bonusOnce);
    gm.LoadScene();
    EXPECT_FALSE(gm.ui_BonusPlayUI->activeSelf());
    EXPECT_FALSE(gm.bonusOnce);
    // A pending bonus request suppresses the offer.
    gm.LoadScene();
    GameConstants::bonusLevel = true;
    gm.OnLevelLoaded();
    EXPECT_FALSE(gm.ui_BonusPlayUI->activeSelf());
}

TEST(LevelSetUp, BannerIsRequestedTwoSecondsAfterEveryLoad) {
    FlowScene s;
    s.Boot();
    EXPECT_TRUE(s.gm->IsInvoking("ShowBannerAd"));
    // The request is a timed call: still pending right after the load, and gone once its two
    // seconds have passed. Each LoadScene has to schedule it again.
    s.world.RunSeconds(2.1f);
    EXPECT_FALSE(s.gm->IsInvoking("ShowBannerAd"));
    s.gm->LoadScene();
    EXPECT_TRUE(s.gm->IsInvoking("ShowBannerAd"));
}

// Showing needs both the saved flag and a balance of at least 1500: 1499 is too little and 1500 is
// enough. Without the flag even 5000 coins show nothing.
TEST(LevelSetUp, StoreTutorialFollowsTheSavedFlagAndBalance) {
    struct Case {
        int storeTutorial, coins;
        bool shown;
    } cases[] = {{0, 5000, false}, {1, 1499, false}, {1, 1500, true}, {1, 9000, true}};
    for (const Case& c : cases) {
        FlowScene s;
        s.world.prefs().SetInt("StoreTutorial", c.storeTutorial);
        s.world.prefs().SetInt("Coins", c.coins);
        s.Boot();
        EXPECT_EQ(s.gm->showTutorial, c.shown) << c.storeTutorial << " " << c.coins;
        EXPECT_EQ(s.gm->ui_tutorialSwipe->activeSelf(), c.shown);
    }
}

TEST(LevelOutcome, RunStartHidesTheStartScreen) {
    FlowScene s;
    s.world.prefs().SetInt("Level", 5);
    s.Boot();
    GameManager& gm = *s.gm;
    gm.OnLevelStarted();
    EXPECT_TRUE(GameConstants::LevelStarted);
    EXPECT_TRUE(GameConstants::IsPlayerMoving);
    EXPECT_EQ(gm.checkBonusLevel, 2);
    EXPECT_FLOAT_EQ(s.follow->minDistance, 2.f);
    // The list holds pointers to the controller's own references, and the node name in the message
    // tells which one was left on.
    for (engine::NodeRef* n :
         {&gm.button_Store, &gm.button_Name, &gm.button_dailyReward, &gm.ui_swipe, &gm.ui_coin,
          &gm.ui_settingButton, &gm.ui_SettingPanel, &gm.ui_magnetButton, &gm.ui_IncreaseScore,
          &gm.ui_IncreaseSpeed, &gm.ui_Shield})
        EXPECT_FALSE((*n)->activeSelf()) << (*n)->name;
}

TEST(LevelOutcome, WonLevelsFollowEachOtherInPlaceUpToLevel23) {
    ScreensScene s;
    s.world.prefs().SetInt("Level", 22);
    s.Boot();
    GameManager& gm = *s.gm;
    // The balance is noted before the run, so that the credit can be checked as a difference.
    const int coins = s.Coins();
    gm.OnLevelStarted();
    SnakeController::m_cash = 40;
    gm.ScoreMultiplier();
    EXPECT_TRUE(gm.ui_winMultiplier->activeSelf());
    // The win is saved at once, before a reward screen has been passed, while m_currentLevel moves
    // on only when the next level is set up. Leaving during the screens therefore does not lose
    // the level.
    EXPECT_EQ(s.world.prefs().GetInt("Level", 0), 23);
    EXPECT_FALSE(GameConstants::IsPlayerMoving);
    // The camera lets go of the run and holds on to a fixed target of the controller while the win
    // screen is up.
    EXPECT_EQ(s.follow->targets[0], gm.cameraTarget);
    EXPECT_FALSE(s.follow->followTargetsCenter);
    // Win screen: collect; 2 s later the unlock screen; its skip completes the level.
    auto playScreens = [&] {
        s.world.Frame(1.f / 60.f);
        s.win->GetCoins();
        // The wait runs just past the two seconds of the hand-over, so that a frame after the
        // deadline is included.
        s.Seconds(2.1f);
        EXPECT_TRUE(gm.ui_unlockShape->activeSelf());
        s.Seconds(2.f);
        s.unlock->StartNextLevel();
        s.world.Frame(1.f / 60.f);
    };
    playScreens();
    EXPECT_EQ(gm.m_currentLevel, 23);
    EXPECT_EQ(s.ActiveLevel(), s.levels->GetChild(22));
    EXPECT_FALSE(gm.ui_winMultiplier->activeSelf());
    EXPECT_FALSE(gm.ui_unlockShape->activeSelf());
    // The 40 is credited exactly once, by the collect press, although the balance passes through
    // both reward screens; the run money is then back at 1.
    EXPECT_EQ(s.Coins(), coins + 40);  // the run money was credited
    EXPECT_EQ(SnakeController::m_cash, 1);
    EXPECT_EQ(s.restartLoads, 0);

    // Completing level 23 sets 24 up in place; completing 24 goes through the restart scene.
    gm.ScoreMultiplier();
    playScreens();
    EXPECT_EQ(gm.m_currentLevel, 24);
    EXPECT_EQ(s.restartLoads, 0);
    gm.ScoreMultiplier();
    playScreens();
    EXPECT_EQ(s.restartLoads, 1);
    EXPECT_EQ(s.world.prefs().GetInt("Level", 0), 25);
}

// Level 3 with 10 bonus levels would give 3 - 1 - 10 = -8, so the count is cut to level - 1 = 2,
// which gives slot 0. The cut value has to be saved: levels 4, 5 and 6 then give 4 - 1 - 2 = 1,
// then 2 and 3. Holding only the index at 0 and keeping the 10 would give -7 to -5 for those
// levels and put them all on slot 0.
TEST(LevelOutcome, AStoredBonusCountAboveTheLevelGivesEachLevelInPlaceASlotOfItsOwn) {
    ScreensScene s;
    s.world.prefs().SetInt("Level", 3);
    s.world.prefs().SetInt("BonuslvlPlayed", 10);  // more bonus levels than levels played
    s.Boot();
    GameManager& gm = *s.gm;
    EXPECT_EQ(gm.m_levelActive, 0);
    EXPECT_EQ(s.world.prefs().GetInt("BonuslvlPlayed", -1), 2) << "the count is held at the bound";
    // The list begins with the slot of level 3 and gains one entry for each level won below.
    std::vector<int> slots = {gm.m_levelActive};
    for (int level = 4; level <= 6; ++level) {
        gm.OnLevelStarted();
        SnakeController::m_cash = 5;
        gm.ScoreMultiplier();
        s.world.Frame(1.f / 60.f);
        s.win->GetCoins();
        s.Seconds(2.1f);
        s.Seconds(2.f);
        s.unlock->StartNextLevel();
        s.world.Frame(1.f / 60.f);
        // The slot recorded next means something only if the level has really moved on, so a
        // failure here ends the test.
        ASSERT_EQ(gm.m_currentLevel, level);
        EXPECT_EQ(s.ActiveLevel(), s.levels->GetChild(gm.m_levelActive));
        slots.push_back(gm.m_levelActive);
    }
    EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 3})) << "no level lands on a slot already played";
    EXPECT_EQ(s.restartLoads, 0);
    // A retry sets the level up again from the store: the same slot.
    gm.LoadScene();
    EXPECT_EQ(gm.m_levelActive, 3);
}

// A regular level 3 is followed by level 4 in place, so it is the bonus level that sends the game
// through the restart scene. The saved level still goes up by one, from 3 to 4.
TEST(LevelOutcome, BonusLevelEndGoesThroughTheRestartScene) {
    FlowScene s;
    s.world.prefs().SetInt("Level", 3);
    GameConstants::bonusLevel = true;
    s.Boot();
    s.gm->LevelComplete();
    s.world.Frame(0.02f);
    EXPECT_EQ(s.restartLoads, 1);
    EXPECT_EQ(s.world.prefs().GetInt("Level", 0), 4);
}

TEST(LevelOutcome, CompletionWritesTheStoreTutorialAndForgetsTheReplay) {
    // The tutorial points at the store button, so it is armed only for a level that shows it
    // (level 3 on); before that it stays armable.
    struct Case {
        // The level is the one being completed, so the one after it has to show the button:
        // completing 2 leads to 3 and arms the tutorial, while completing 1 leads to 2 and leaves
        // it armable even with 99999 coins. The balance has to exceed 1500, as the rows with 1500
        // and 1501 show. Arming uses up CanShowTutorial, and a 0 there keeps StoreTutorial at 0.
        int level, coins, canShow, storeTutorial, canShowAfter;
    } cases[] = {{2, 1501, 1, 1, 0}, {5, 1501, 1, 1, 0}, {2, 1500, 1, 0, 1},
                 {2, 1501, 0, 0, 0}, {1, 1501, 1, 0, 1}, {1, 99999, 1, 0, 1}};
    for (const Case& c : cases) {
        FlowScene s;
        s.world.prefs().SetInt("Level", c.level);
        s.Boot();
        // These are written after Boot, so LevelComplete finds exactly these values and not what
        // the first load saved, such as the default balance.
        s.world.prefs().SetInt("Coins", c.coins);
        s.world.prefs().SetInt("CanShowTutorial", c.canShow);
        s.world.prefs().SetInt("Restart", 4);
        s.gm->LevelComplete();
        EXPECT_EQ(s.world.prefs().GetInt("StoreTutorial", -1), c.storeTutorial)
            << c.coins << " at level " << c.level;
        EXPECT_EQ(s.world.prefs().GetInt("CanShowTutorial", -1), c.canShowAfter)
            << c.coins << " at level " << c.level;
        // The key has to be gone after a win; if it stayed, a later level beyond the count would
        // be given slot 4 again instead of a draw.
        EXPECT_FALSE(s.world.prefs().HasKey("Restart"));
    }
}

TEST(LevelOutcome, RewardedAdvertRefusedWhenNoneIsReady) {
    FlowScene s;
    s.Boot();
    bool granted = false;
    // The flag stays false for the whole test, so the revive further down is refused for the same
    // reason as this direct request.
    GameConstants::isRewardedAdReady = false;
    EXPECT_FALSE(s.gm->ShowRewardedAds([&] { granted = true; }));
    EXPECT_FALSE(granted);
    // A refused revive brings the fail panel back and clears the revive request.
    s.gm->LevelFail();
    s.gm->Revive();
    EXPECT_FALSE(GameConstants::revive);
    EXPECT_TRUE(s.gm->ui_levelFail->activeSelf());
}

TEST(LevelOutcome, RetryReloadsThroughTheRestartScene) {
    FlowScene s;
    s.Boot();
    GameConstants::magnetRecieved = true;
    SnakeController::m_cash = 30;
    s.gm->Restart();
    EXPECT_EQ(GameConstants::RestartAdsCounter, 1);
    // The magnet and the run money are already reset when Restart returns; a frame then has to run
    // before the scene load is counted.
    EXPECT_FALSE(GameConstants::magnetRecieved);
    EXPECT_EQ(SnakeController::m_cash, 1);
    s.world.Frame(0.02f);
    EXPECT_EQ(s.restartLoads, 1);
}

namespace {

// Stands in for a reward screen: answers to the operations the controller sends it.
class ScreenProbe : public engine::Behaviour<ScreenProbe> {
  public:
    // The names to answer to. The test fills them in before Boot, so they are there when
    // DeclareOperations reads them.
    std::vector<std::string> ops;
    int calls = 0;
    void DeclareOperations(engine::Operations& o) override {
        // All names share one counter, so a probe with two names reports only their sum. The loop
        // variable is not captured, as the callback has no need of it.
        for (const std::string& name : ops) o.Call(name, [this] { ++calls; });
    }
};

}  // namespace

TEST(LevelOutcome, RewardScreensInTheSceneTakeOverTheHandOver) {
    FlowScene s;
    s.world.prefs().SetInt("Level", 2);
    // The probes are added before Boot, so the controller finds a screen on each panel and leaves
    // the timing of the next step to it.
    auto* win = s.gm->ui_winMultiplier->AddComponent<ScreenProbe>();
    win->ops = {"ShowUnlockPanel", "UpdateCoins"};
    auto* unlock = s.gm->ui_unlockShape->AddComponent<ScreenProbe>();
    unlock->ops = {"SetButton"};
    s.Boot();
    s.gm->ScoreMultiplier();
    EXPECT_EQ(win->calls, 1);  // the screen took the run money
    // With a screen on the panel no timed StartNextLevel may be pending, or the level would change
    // behind the player's back.
    EXPECT_FALSE(s.gm->IsInvoking("StartNextLevel"));
    // The probe only counts and never moves on, so the test makes the switch to the unlock panel
    // itself.
    s.gm->ShowUnlockPanel();
    EXPECT_EQ(unlock->calls, 1);
    EXPECT_FALSE(s.gm->ui_winMultiplier->activeSelf());
    EXPECT_TRUE(s.gm->ui_unlockShape->activeSelf());
    s.world.RunSeconds(3.f);
    EXPECT_EQ(s.gm->m_currentLevel, 2);  // nothing moves on by itself
}

TEST(LevelSetUp, StartingDonutIsACopyOfTheChosenShapeAboveTheSpawnPoint) {
    FlowScene s;
    engine::Node* headNode = s.world.CreateNode("Head");
    // The head stays inactive, as only its list of shapes is needed here.
    headNode->SetActive(false);
    auto* snake = headNode->AddComponent<SnakeController>();
    for (int i = 0; i < 6; ++i) {
        engine::Node* t = s.world.CreateTemplate("Donut" + std::to_string(i));
        // Each template has an angle of its own, 0 to 50 degrees in steps of 10, so the rotation
        // shows which one was copied.
        t->SetRotation(engine::Quaternion::Euler(0.f, 10.f * static_cast<float>(i), 0.f));
        snake->changePrefab.push_back(t);
    }
    s.gm->PlayerController = snake;
    s.gm->Snake->SetPosition({1.f, 2.f, 3.f});
    // The rows share one scene, so their order matters: the one without a stored shape has to come
    // first, before Shape is saved.
    struct Case {
        int storedShape;  // -1: none stored, the default 5
        int expected;
    } cases[] = {{-1, 5}, {0, 0}, {3, 3}};
    for (const Case& c : cases) {
        if (c.storedShape >= 0) s.world.prefs().SetInt("Shape", c.storedShape);
        size_t before = s.world.liveNodes().size();
        s.gm->PlaceStartingDonut();
        // Exactly one node may be added; only then is the last live node sure to be the new donut.
        ASSERT_EQ(s.world.liveNodes().size(), before + 1);
        engine::Node* donut = s.world.liveNodes().back();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test that allows the copy's name to carry a suffix.
        EXPECT_EQ(donut->name.rfind("Donut" + std::to_string(c.expected), 0), 0u) << donut->name;
        EXPECT_EQ(donut->tag, "Coin");
        EXPECT_EQ(donut->parent(), nullptr);
        // The donut sits 0.45 above the spawn point: a height of 2 becomes 2.45, with x and z
        // unchanged.
        EXPECT_EQ(donut->position(), engine::Vector3(1.f, 2.45f, 3.f));
        EXPECT_EQ(donut->rotation(),
                  snake->changePrefab[static_cast<size_t>(c.expected)]->rotation());
    }
}

TEST(LevelSetUp, SavedSettingsComeBackWithTheirIcons) {
    struct Case {
        int haptic, sound, music;
    } cases[] = {{1, 1, 1}, {0, 1, 1}, {1, 0, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        FlowScene s;
        s.world.prefs().SetInt("Haptic", c.haptic);
        s.world.prefs().SetInt("Sound", c.sound);
        s.world.prefs().SetInt("Music", c.music);
        s.Boot();
        GameManager& gm = *s.gm;
        EXPECT_EQ(GameConstants::Haptic, c.haptic != 0);
        EXPECT_EQ(GameConstants::Sound, c.sound != 0);
        EXPECT_EQ(GameConstants::Music, c.music != 0);
        // The haptic setting has to reach the device object of the world as well as the shared
        // flag.
        EXPECT_EQ(s.world.haptics().enabled(), c.haptic != 0);
        for (auto [icon, on] : {std::pair{gm.hapticImage.get(), c.haptic != 0},
                                {gm.soundImage.get(), c.sound != 0},
                                {gm.musicImage.get(), c.music != 0}}) {
            // Child 0 is the picture for on and child 1 the one for off, so exactly one of the two
            // is visible.
            EXPECT_EQ(icon->node().GetChild(0)->activeSelf(), on);
            EXPECT_EQ(icon->node().GetChild(1)->activeSelf(), !on);
        }
    }
}

// The player options: each key comes back into the application with its icon; a press of its
// switch (or F11 for fullscreen, also with no settings panel in sight) flips, saves and applies it.
TEST(PlayerOptions, SavedComeBackAndEachSwitchSavesAndApplies) {
    // These lambdas capture nothing, which lets them convert to the plain function pointer held in
    // Option::applied.
    auto fullscreen = [](engine::World& w) { return w.app().fullscreen; };
    auto reduced = [](engine::World& w) { return w.app().reducedMotion; };
    auto large = [](engine::World& w) {
        return w.app().textScale == PlayerOptions::kLargeTextScale;
    };
    // Describes one switch by its prefs key and by pointers to the controller's icon and toggle
    // members, so that the same checks run for all three. A new switch needs only a new row in the
    // table.
    struct Option {
        const char* key;
        engine::Handle<engine::Image> GameManager::*icon;
        void (GameManager::*toggle)();
        bool (*applied)(engine::World&);
    };
    const Option options[] = {
        {"Fullscreen", &GameManager::fullscreenImage, &GameManager::ToggleFullscreen, fullscreen},
        {"ReducedMotion", &GameManager::reducedMotionImage, &GameManager::ToggleReducedMotion,
         reduced},
        {"LargeText", &GameManager::largeTextImage, &GameManager::ToggleLargeText, large},
    };
    // Besides reading the state, this checks that the two pictures differ, so an icon showing both
    // or neither fails.
    auto iconOn = [](engine::Image* icon) {
        EXPECT_NE(icon->node().GetChild(0)->activeSelf(), icon->node().GetChild(1)->activeSelf());
        return icon->node().GetChild(0)->activeSelf();
    };
    for (const Option& o : options) {
        SCOPED_TRACE(o.key);
        for (int saved : {0, 1, 7}) {  // 7 is no value of a switch: off
            FlowScene s;
            s.world.prefs().SetInt(o.key, saved);
            s.Boot();
            GameManager& gm = *s.gm;
            EXPECT_EQ(o.applied(s.world), saved == 1) << saved;
            EXPECT_EQ(iconOn((gm.*o.icon).get()), saved == 1) << saved;
            // Only one key was saved, so the other two options have to stay off; this would catch
            // a key or an icon wired to the wrong option.
            for (const Option& other : options) {
                if (&other == &o) continue;
                EXPECT_FALSE(other.applied(s.world)) << other.key;
            }
        }
        // A new scene with nothing saved starts with the option off, so the first press has to
        // store 1 and the second 0.
        FlowScene s;
        s.Boot();
        GameManager& gm = *s.gm;
        (gm.*o.toggle)();
        EXPECT_EQ(s.world.prefs().GetInt(o.key, -1), 1);
        EXPECT_TRUE(o.applied(s.world));
        EXPECT_TRUE(iconOn((gm.*o.icon).get()));
        (gm.*o.toggle)();
        EXPECT_EQ(s.world.prefs().GetInt(o.key, -1), 0);
        EXPECT_FALSE(o.applied(s.world));
        EXPECT_FALSE(iconOn((gm.*o.icon).get()));
    }
    // F11 is the fullscreen switch wherever the game is; it does not wait for the panel.
    FlowScene s;
    s.Boot();
    s.world.input().PressKey(engine::Key::F11);
    // A key press is noticed only when a frame runs, unlike the direct toggle calls above.
    s.world.Frame(0.02f);
    EXPECT_TRUE(s.world.app().fullscreen);
    EXPECT_EQ(s.world.prefs().GetInt("Fullscreen", -1), 1);
    EXPECT_TRUE(iconOn(s.gm->fullscreenImage.get()));
    s.world.input().PressKey(engine::Key::F11);
    s.world.Frame(0.02f);
    EXPECT_FALSE(s.world.app().fullscreen);
    EXPECT_EQ(s.world.prefs().GetInt("Fullscreen", -1), 0);
}

TEST(LevelSetUp, TheRemoteCameraSwitchReachesTheFollowCameraAtEverySetUp) {
    FlowScene s;
    s.Boot();
    EXPECT_FALSE(s.follow->followSideways);
    // The switch is saved after Boot, so the camera can pick it up only if LoadScene reads the key
    // again.
    s.world.prefs().SetInt("Move_Camera", 1);
    s.gm->LoadScene();
    EXPECT_EQ(s.gm->moveCamera, 1);
    EXPECT_TRUE(s.follow->followSideways);
    s.world.prefs().SetInt("Move_Camera", 2);  // only 1 switches it on
    s.gm->LoadScene();
    EXPECT_FALSE(s.follow->followSideways);
}

TEST(LevelOutcome, TheStoreTutorialFirstShowsWithTheStoreButton) {
    // Enough coins from the first level on: the tutorial waits for level 3, where the button it
    // points at is shown, and then shows once.
    FlowScene s;
    s.world.prefs().SetInt("Coins", 5000);
    s.Boot();
    // Completing level 1 leads to a level without the button, so nothing is armed. Completing
    // level 2 arms the tutorial, as 5000 exceeds 1500, and level 3 shows it. That used up the
    // permission, so completing level 3 arms nothing and level 4 has the button alone.
    struct Step {
        int level;
        bool button, tutorial;
    } steps[] = {{2, false, false}, {3, true, true}, {4, true, false}};
    for (const Step& step : steps) {
        s.gm->LevelComplete();
        s.world.Frame(0.02f);
        ASSERT_EQ(s.gm->m_currentLevel, step.level);
        EXPECT_EQ(s.gm->button_Store->activeSelf(), step.button) << "level " << step.level;
        EXPECT_EQ(s.gm->showTutorial, step.tutorial) << "level " << step.level;
        EXPECT_EQ(s.gm->ui_tutorialSwipe->activeSelf(), step.tutorial) << "level " << step.level;
        s.gm->HideStore();  // the store is closed again before the next level
    }
}
