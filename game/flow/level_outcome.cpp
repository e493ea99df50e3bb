/*
 * Carries a run from its start to its win, fail, revive or restart. A start hides the menu and
 * sets the chain moving. The win paths save the next level number; ScoreMultiplier and ShowSpinner
 * then go through OnLevelCompleted to reset the camera, head and HUD, while LevelComplete moves
 * straight on to the next load. A fail leads to the fail panel or an advert, from which Revive
 * continues the run and Restart reloads. Flags in GameConstants and the run money in
 * SnakeController are shared, so each path sets the ones it relies on.
 */
#include "game/flow/level_outcome.hpp"

#include <algorithm>

#include "engine/audio/haptics.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scenes.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "game/camera/dg_advanced_cam_follow.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/flow/build_index.hpp"
#include "game/flow/data.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/hud_util.hpp"
#include "game/flow/level_setup.hpp"
#include "game/flow/panel_calls.hpp"
#include "game/state/game_constants.hpp"
#include "game/telemetry/analytics_events.hpp"
#include "game/telemetry/saved_progress.hpp"

namespace sugarloop {

using hud::Show;

namespace {

// Gives null without a camera or without the follow component on its node, so callers test the
// result.
dg_advancedCamFollow* Follow(GameManager& gm) {
    return gm.mainCam ? gm.mainCam->node().GetComponent<dg_advancedCamFollow>() : nullptr;
}

}  // namespace

// The reward may arrive after the scene has changed. The callback therefore holds a handle instead
// of a reference, and does nothing once the controller is gone.
std::function<void()> LevelOutcome::ReviveLevelReward() {
    return [controller = engine::Handle<GameManager>(&gm)] {
        if (GameManager* g = controller.get()) g->ReviveLevel();
    };
}

void LevelOutcome::OnLevelStarted() {
    GameConstants::LevelStarted = true;
    Analytics::LevelStarted(gm.m_currentLevel, gm.isBonusLevel);
    for (const engine::NodeRef* n :
         {&gm.button_Store, &gm.button_Name, &gm.button_dailyReward, &gm.ui_swipe, &gm.ui_coin})
        Show(*n, false);
    if (dg_advancedCamFollow* follow = Follow(gm)) follow->minDistance = 2.f;
    // Awake sets this to 1, so it reads 2 once the first run has started.
    gm.checkBonusLevel += 1;
    gm.HideMRECAd();
    for (const engine::NodeRef* n : {&gm.ui_settingButton, &gm.ui_SettingPanel, &gm.ui_magnetButton,
                                     &gm.ui_IncreaseScore, &gm.ui_IncreaseSpeed, &gm.ui_Shield})
        Show(*n, false);
    GameConstants::IsPlayerMoving = true;
}

void LevelOutcome::ScoreMultiplier() {
    PlaySound(SoundKey::s_levelComplete);
    Show(gm.button_dailyReward, false);
    Show(gm.ui_winMultiplier, true);
    // The win screen takes the run money; it hands over to the unlock screen by itself.
    if (panels::Answers(gm.ui_winMultiplier, "UpdateCoins"))
        panels::Call(gm.ui_winMultiplier, "UpdateCoins");
    else
        engine::Log::Error("GameManager: the win panel has no win screen");
    Analytics::LevelEnded(gm.m_currentLevel);
    // The earnings go into the same end-of-frame commit as the new level number and stay there
    // until the win screen credits them, so stopping the game on that screen loses nothing.
    Saved::Set(Keys::Level, Saved::AddSaturated(gm.m_currentLevel, 1));
    const int earnings = SnakeController::m_cash;
    // A negative amount is stored as 0: earnings of -5 save 0, while 120 saves 120.
    Saved::Set(Keys::PendingEarnings, std::max(earnings, 0));
    OnLevelCompleted();
}

void LevelOutcome::ShowSpinner() {
    PlaySound(SoundKey::s_levelComplete);
    Show(gm.ui_winMultiplier, false);
    // Only the saved number moves on: after level 7, 8 is saved while m_currentLevel stays 7, so
    // OnLevelCompleted still sees the level just played.
    Saved::Set(Keys::Level, Saved::AddSaturated(gm.m_currentLevel, 1));
    OnLevelCompleted();
}

void LevelOutcome::OnLevelCompleted() {
    if (dg_advancedCamFollow* follow = Follow(gm)) {
        // Slots 0 and 1 are written next, so the list must hold at least two entries; a longer
        // list keeps its extra ones.
        if (follow->targets.size() < 2) follow->targets.resize(2);
        follow->targets[0] = gm.cameraTarget;
        follow->targets[1] = gm.cameraTarget;
        follow->minDistance = 6.f;
        follow->generalOffset = {0.f, 13.f, -9.f};
        follow->followTargetsCenter = false;
    }
    if (gm.PlayerController) gm.PlayerController->node().SetPosition(GameManager::startV);
    if (gm.Snake) {
        // Switched off and straight on again after the head is back at startV, so the node ends up
        // active whatever its state was before.
        gm.Snake->SetActive(false);
        gm.Snake->SetActive(true);
    }
    Show(gm.ui_swipe, true);
    Show(gm.ui_coin, true);
    GameConstants::IsPlayerMoving = false;
    gm.ShowBannerAd();
    GameConstants::RestartAdsCounter = 0;
    // One SDK that is not initialised is enough to start loading; the call is skipped only when
    // both are ready.
    if (!(GameConstants::isMaxInitialized && GameConstants::isAdmobInitialized))
        Data::Instance()->StartLoadingSDKS();
    if (gm.m_currentLevel == 4) Analytics::StarPlayer(4);
}

void LevelOutcome::LevelComplete() {
    PlaySound(SoundKey::s_levelComplete);
    // The run money goes back to 1, not 0, the same value Restart uses.
    SnakeController::m_cash = 1;
    Saved::Set(Keys::Level, Saved::AddSaturated(gm.m_currentLevel, 1));

    // The tutorial points at the store button: it is armed only for a level that shows it, and
    // waits (still armable) until then.
    const int c = Saved::Get(Keys::Coins, 0);
    // The test looks at the level about to be played: after level 5 it compares 6 with
    // kStoreFromLevel.
    const bool storeShownNext =
        Saved::AddSaturated(gm.m_currentLevel, 1) >= LevelSetup::kStoreFromLevel;
    // The balance must be above the price, not equal to it. At the default price of 1500, 1500
    // coins do not arm the tutorial but 1501 do.
    if (storeShownNext && Saved::Get(Keys::ShapePrice, 1500) < c &&
        Saved::Get(Keys::CanShowTutorial, 1) == 1) {
        Saved::Set(Keys::StoreTutorial, 1);
        // Cleared on arming, so the tutorial is not armed a second time after a later level.
        Saved::Set(Keys::CanShowTutorial, 0);
    } else {
        Saved::Set(Keys::StoreTutorial, 0);
    }

    // LevelFail saves this key for a retry; a finished level no longer needs it.
    Saved::Delete(Keys::Restart);
    Analytics::LevelCompleted(gm.m_currentLevel, gm.isBonusLevel, Saved::Get(Keys::Coins, 1));

    // Level 23 still continues through LoadScene and level 24 is the first to reload the scene; a
    // bonus level reloads it at any number.
    if (gm.m_currentLevel > 23 || gm.isBonusLevel)
        ReloadScene();
    else
        gm.LoadScene();
}

void LevelOutcome::LevelFail() {
    gm.world().haptics().Play(engine::HapticKind::Failure);
    PlaySound(SoundKey::s_levelFail);
    Show(gm.ui_levelFail, true);
    Saved::Set(Keys::Restart, gm.m_levelActive);
    Analytics::LevelFailed(gm.m_currentLevel);
}

void LevelOutcome::ShowFailAd() {
    // With adverts removed or none ready, the fail panel opens at once. Otherwise the advert is
    // requested and only the LevelFailed flag is set here, without opening the panel.
    if (GameConstants::AdsRemoved || !GameConstants::isInterstitialAdReady) {
        LevelFail();
    } else {
        gm.ShowInterstitialAd();
        GameConstants::LevelFailed = true;
    }
}

void LevelOutcome::Revive() {
    // Set before the advert is requested. ReviveLevel clears it once the reward is granted, and
    // the branch below clears it when no advert was shown.
    GameConstants::revive = true;
    gm.HideMRECAd();
    const bool shown = gm.ShowRewardedAds(ReviveLevelReward());
    gm.StopAllRoutines();
    Show(gm.ui_levelFail, false);
    if (!shown) {
        // Nothing was served: the player gets the fail panel back instead of an empty screen.
        GameConstants::revive = false;
        Show(gm.ui_levelFail, true);
    }
}

void LevelOutcome::ReviveLevel() {
    // A reward that came after the advert had closed finds the fail panel back up.
    Show(gm.ui_levelFail, false);
    GameConstants::revive = false;
    GameConstants::magnetRecieved = false;
    Analytics::LevelRevived(gm.m_currentLevel);
    // The chain's revival is a routine owned by this controller, so StopAllRoutines on the
    // controller would end it too.
    if (gm.PlayerController) gm.StartRoutine(gm.PlayerController->Revive(), "Revive");
}

void LevelOutcome::Restart() {
    // These values are not part of the scene and outlive its reload, so they are reset by hand
    // before the new run.
    GameConstants::revive = false;
    GameConstants::magnetRecieved = false;
    gm.HideMRECAd();
    GameConstants::RestartAdsCounter = 1;
    SnakeController::m_cash = 1;
    ReloadScene();
}

void LevelOutcome::ReloadScene() {
    // Loading replaces the scene's objects, so anything the next run needs must already be saved
    // or held in shared state.
    gm.world().scenes().LoadScene(BuildIndex::Restart);
}

}  // namespace sugarloop
