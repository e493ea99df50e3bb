/*
 * Sets a level up and brings the start screen to its opening state. LoadScene runs
 * InitializeLevel, which turns saved values into an active level, and then OnLevelLoaded, which
 * opens or closes the panels from the level number and tutorial flag just stored. Both write into
 * the GameManager, since this class keeps nothing but a reference to it. A one-shot request in
 * GameConstants::bonusLevel makes the next set-up take a bonus level in place of a regular one.
 * Preferences go through Saved, so the order of reads and writes matters where a key is both read
 * and replaced.
 */
#include "game/flow/level_setup.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/required.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "game/camera/dg_advanced_cam_follow.hpp"
#include "game/chain/player_movement.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/flow/data.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/hud_util.hpp"
#include "game/state/game_constants.hpp"
#include "game/telemetry/analytics_events.hpp"
#include "game/telemetry/saved_progress.hpp"

namespace sugarloop {

using hud::Show;
using hud::ShowChild;

void LevelSetup::LoadScene() {
    InitializeLevel();
    OnLevelLoaded();
    // Earnings of a win whose screen was never left (the game stopped there) are credited here,
    // plain, in the same commit that removes them.
    const int pending = Saved::Get(Keys::PendingEarnings, 0);
    gm.UpdateCoins(pending);
    if (pending != 0) engine::Log::Info("GameManager: {} coins of the last win credited", pending);
    Saved::Delete(Keys::PendingEarnings);
    if (Saved::Get(Keys::Internet_Must, 1) == 1) gm.CheckedForInternet();
}

// Level numbers count from 1 and indices from 0, and each bonus level played moves the regular
// ones back by a slot. With n = 10, L = 5 and one bonus level played, the index is 5 - 1 - 1 = 3.
// Beyond the list, at L = 11, a usable restartIndex is taken, otherwise one of 2 to 9 is drawn.
// The subtraction runs in 64 bits so that extreme stored values cannot overflow before the clamp.
// The result is -1 if there are no levels.
int LevelSetup::ChooseLevelIndex(int L, int n, int played, int restartIndex, engine::Random& rng) {
    if (n <= 0) return -1;
    // Stored values out of step with each other (more bonus levels than levels, a replay index
    // beyond the list) still name a level that is there.
    if (L <= n) return static_cast<int>(std::clamp<int64_t>(int64_t{L} - played - 1, 0, n - 1));
    // A stored index is preferred to a new draw, so a retry gets the same level. The -1 that
    // InitializeLevel passes when nothing is stored fails this test.
    if (restartIndex >= 0 && restartIndex < n) return restartIndex;
    // With one or two levels the range below would be empty, so the last one is used: index 0 or
    // 1.
    if (n <= 2) return n - 1;
    return rng.Range(2, n);  // 2 … n-1: the first two levels are never chosen again
}

// Takes the zero-based index, not the level number on screen. An index without a case, -1
// included, gets the pink.
engine::Color LevelSetup::BackgroundColor(int levelIndex) {
    switch (levelIndex) {
        case 2:
        case 4:
        case 6:
        case 8:
            return GameManager::greenBGColor;
        case 7:
        case 13:
        case 17:
        case 21:
            return GameManager::brownBGColor;
        case 5:
        case 11:
        case 18:
        case 22:
            return GameManager::blueBGColor;
        default:
            return GameManager::defaultPinkColor;
    }
}

void LevelSetup::InitializeLevel() {
    gm.gameSetting = Saved::Get(Keys::Game_Setting, 0);
    gm.moveCamera = Saved::Get(Keys::Move_Camera, 0);

    // The preset is skipped if there is no camera or if its node has no follow component.
    if (dg_advancedCamFollow* follow =
            gm.mainCam ? gm.mainCam->node().GetComponent<dg_advancedCamFollow>() : nullptr) {
        follow->minDistance = 6.f;
        follow->generalOffset = {0.f, 13.f, -9.f};
        follow->followSideways = gm.moveCamera == 1;
    }

    // The tutorial needs both its saved flag and enough coins for the shape. With neither amount
    // stored the test is 100 >= 1500, so it stays off.
    if (Saved::Get(Keys::StoreTutorial, 0) != 0)
        gm.showTutorial = Saved::Get(Keys::Coins, 100) >= Saved::Get(Keys::ShapePrice, 1500);
    else
        gm.showTutorial = false;

    if (!gm.AdsManager) gm.AdsManager = Data::Instance()->AdsManager;

    gm.m_currentLevel = Saved::Get(Keys::Level, 1);
    hud::SetText(gm.levelText, "LEVEL " + std::to_string(gm.m_currentLevel));
    // Each bonus level takes a level number of its own, so a count above the levels before this
    // one comes from an edited or foreign store. Left as it is, every level set up in place
    // would land on the first slot, already played; held at that bound, each next level takes
    // the next slot. It is stored so that a retry comes back to the same slot.
    if (gm.playedBonusLvlCount > gm.m_currentLevel - 1) {
        engine::Log::Warn(
            "GameManager: \"BonuslvlPlayed\" {} is more than the {} level(s) before "
            "level {}; counting {}",
            gm.playedBonusLvlCount, gm.m_currentLevel - 1, gm.m_currentLevel,
            gm.m_currentLevel - 1);
        // At level 5 a stored count of 9 becomes 4, which gives index 5 - 4 - 1 = 0, and level 6
        // then gives index 1.
        gm.playedBonusLvlCount = gm.m_currentLevel - 1;
        Saved::Set(Keys::BonuslvlPlayed, gm.playedBonusLvlCount);
    }

    // Both lists are cleared first because a set-up in place may still have the last level
    // showing, whether regular or bonus.
    gm.Levels.HideAll();
    gm.BonusLevels.HideAll();

    const int n = gm.Levels.count();
    engine::Random& rng = gm.world().random();
    // Worked out for a bonus level too, since the background colour below depends on it, and with
    // the count as it was before this bonus level is added.
    gm.m_levelActive = ChooseLevelIndex(gm.m_currentLevel, n, gm.playedBonusLvlCount,
                                        Saved::Get(Keys::Restart, -1), rng);

    if (GameConstants::bonusLevel) {
        const int count = gm.BonusLevels.count();
        const int pick = rng.Range(0, count);
        gm.activeLevel = gm.BonusLevels.Get(pick);
        // Counting the bonus level keeps the regular one it displaced. At level 6 with a count of
        // 0 the regular index was 5; with the count now 1, level 7 also gives 7 - 1 - 1 = 5.
        gm.playedBonusLvlCount = Saved::AddSaturated(gm.playedBonusLvlCount, 1);
        Saved::Set(Keys::BonuslvlPlayed, gm.playedBonusLvlCount);
        Analytics::BonusLevelSetUp(gm.playedBonusLvlCount);
        // The request is used up here, so the next set-up is regular unless it is raised again.
        // isBonusLevel carries the fact on for the level now running.
        GameConstants::bonusLevel = false;
        gm.isBonusLevel = true;
    } else {
        gm.isBonusLevel = false;
        gm.activeLevel = gm.Levels.Get(gm.m_levelActive);
        if (!gm.activeLevel)
            engine::Log::Error("GameManager: no level at index {} of {}", gm.m_levelActive, n);
    }
    Show(gm.activeLevel, true);

    if (gm.mainCam) gm.mainCam->backgroundColor = BackgroundColor(gm.m_levelActive);

    // Comes last, when the active level and its index are already in place.
    if (gm.PlayerController) gm.PlayerController->InitializeLevel();
}

// Closes panels first and then opens the ones this level calls for, so a set-up in place does not
// inherit what the previous run left open. It relies on m_currentLevel and showTutorial from
// InitializeLevel.
void LevelSetup::OnLevelLoaded() {
    for (const engine::NodeRef* panel :
         {&gm.ui_winMultiplier, &gm.ui_unlockShape, &gm.ui_claimDonut, &gm.ui_levelFail,
          &gm.ui_Store, &gm.ui_exitPanel, &gm.ui_BonusPlayUI})
        Show(*panel, false);
    Show(gm.ui_settingButton, true);
    Show(gm.ui_SettingPanel, false);
    Show(gm.button_Name, false);
    gm.showingSettings = false;

    gm.UpdateBoostButtonUI();

    Show(gm.button_dailyReward, true);
    Show(gm.ui_NoInternetPanel, false);
    GameConstants::magnetRecieved = false;

    if (gm.ui_dailyRewardPanel && gm.ui_dailyRewardPanel->parent())
        gm.ui_dailyRewardPanel->parent()->SetActive(true);
    gm.HideDailyRewardpanel();

    Show(gm.ui_tutorialSwipe, false);
    Show(gm.ui_coin, true);
    Show(gm.ui_swipe, true);
    const engine::NodeRef* boostButtons[] = {&gm.ui_IncreaseScore, &gm.ui_IncreaseSpeed,
                                             &gm.ui_Shield, &gm.ui_magnetButton};
    Show(gm.button_Store, false);
    for (const engine::NodeRef* button : boostButtons) Show(*button, false);
    // The store from level 3 on, the boosts and the magnet from level 4 on.
    if (gm.m_currentLevel >= kStoreFromLevel) Show(gm.button_Store, true);
    if (gm.m_currentLevel >= kBoostsFromLevel)
        for (const engine::NodeRef* button : boostButtons) Show(*button, true);

    if (gm.showTutorial) Show(gm.ui_tutorialSwipe, true);

    // bonusOnce keeps the offer from coming straight back. Accepting or skipping it runs LoadScene
    // again with the same level; the flag is then true, so the offer stays hidden and the flag is
    // cleared for a later one.
    if (gm.checkBonusLevel % 5 == 0 && !GameConstants::bonusLevel && !gm.bonusOnce) {
        Show(gm.ui_BonusPlayUI, true);
        gm.bonusOnce = true;
    } else {
        Show(gm.ui_BonusPlayUI, false);
        gm.bonusOnce = false;
    }

    Show(gm.button_CloseMrec, false);
    SnakeController::m_cash = 1;
    GameConstants::IsPlayerMoving = false;

    if (gm.PlayerController) {
        gm.PlayerController->ChangeShape();
        gm.PlayerController->ChangePlayerHand();
    }

    // Read before it is overwritten: reviewCount receives the level of the previous set-up. After
    // a set-up at level 4, the one at level 5 reads 4 and stores 5.
    gm.reviewCount = Saved::Get(Keys::ShowReview, 1);
    Saved::Set(Keys::ShowReview, gm.m_currentLevel);

    // Must follow the bonus offer block, which has just set bonusOnce: the advert gives way while
    // the offer or the tutorial is showing.
    if (gm.m_currentLevel < 2 || gm.showTutorial || gm.bonusOnce)
        gm.HideMRECAd();
    else
        gm.ShowMRECAd();

    // A missing key counts as free. Exactly one of the two children is shown, so the button never
    // carries both marks.
    const bool firstMagnetFree = Saved::Get(Keys::FirstMagnet, 1) == 1;
    ShowChild(gm.ui_magnetButton, 3, !firstMagnetFree);
    ShowChild(gm.ui_magnetButton, 1, firstMagnetFree);

    gm.Invoke("ShowBannerAd", 2.f);
}

void LevelSetup::PlaceStartingDonut() {
    if (!engine::Required(gm.PlayerController, gm, "PlayerController") ||
        !engine::Required(gm.Snake, gm, "Snake"))
        return;
    const int i = Saved::Get(Keys::Shape, 5);
    const auto& prefabs = gm.PlayerController->changePrefab;
    // The index comes from the store, so it is checked against the list and against an empty
    // entry; a bad one is logged and no donut is placed.
    if (i < 0 || i >= static_cast<int>(prefabs.size()) || !prefabs[static_cast<size_t>(i)]) {
        engine::Log::Error("GameManager: no donut template for shape {}", i);
        return;
    }
    const engine::Node& t = *prefabs[static_cast<size_t>(i)];
    engine::Node* donut = gm.world().Instantiate(
        t, gm.Snake->position() + engine::Vector3{0.f, 0.45f, 0.f}, t.rotation(), nullptr);
    donut->tag = "Coin";
}

// Sets both speeds to one value, so a change made here leaves no difference between them.
void LevelSetup::SetPlayerSpeed(float m_Speed) {
    if (!engine::Required(gm.PlayerMovement, gm, "PlayerMovement")) return;
    gm.PlayerMovement->playerSpeed = m_Speed;
    gm.PlayerMovement->bodySpeed = m_Speed;
}

}  // namespace sugarloop
