/*
 * Opens and closes the scene's panels by switching nodes on and off, and keeps the daily-reward
 * button and the MREC advert in step with several of them. The state lives in GameManager, so a
 * HudPanels object is just a reference to it and can be made afresh for each call. There,
 * showingSettings decides what the settings button does next, while showTutorial and bonusOnce
 * hold the advert back when the no-internet panel closes.
 */
#include "game/flow/hud_panels.hpp"

#include "engine/app/application.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/hud_util.hpp"
#include "game/flow/panel_calls.hpp"
#include "game/state/game_constants.hpp"
#include "game/telemetry/analytics_events.hpp"
#include "game/telemetry/saved_progress.hpp"

namespace sugarloop {

using hud::Show;

void HudPanels::SettingButtonClicked() {
    // The flag decides, not the panel node, so ShowSettings and HideSettings must both keep it up
    // to date.
    if (gm.showingSettings)
        HideSettings();
    else
        ShowSettings();
}

void HudPanels::ShowSettings() {
    gm.HideMRECAd();
    Show(gm.ui_SettingPanel, true);
    gm.showingSettings = true;
    Show(gm.button_dailyReward, false);
}

void HudPanels::HideSettings() {
    gm.ShowMRECAd();
    Show(gm.ui_SettingPanel, false);
    gm.showingSettings = false;
    Show(gm.button_dailyReward, true);
}

void HudPanels::ShowExitPanel() {
    Show(gm.button_dailyReward, false);
    Show(gm.ui_exitPanel, true);
}

void HudPanels::HideExitPanel() {
    gm.HideMRECAd();
    Analytics::GameExit(false);
    Show(gm.ui_exitPanel, false);
    // The run moves on, also when the panel was opened before a run had started.
    GameConstants::IsPlayerMoving = true;
}

void HudPanels::ShowStore() {
    gm.HideMRECAd();
    Show(gm.ui_Store, true);
    Show(gm.button_Store, false);
    Show(gm.button_dailyReward, false);
}

void HudPanels::HideStore() {
    Show(gm.ui_Store, false);
    Show(gm.button_Store, true);
    Show(gm.button_dailyReward, true);
    gm.ShowMRECAd();
    // HideNoInternetPanel asks for the MREC advert only while this flag is off.
    gm.showTutorial = false;
}

void HudPanels::HideStoreTutorial() {
    Show(gm.ui_coin, true);
    Show(gm.ui_swipe, true);
    Show(gm.ui_tutorialSwipe, false);
    // The first key disarms the tutorial; the second keeps LevelOutcome::LevelComplete from arming
    // it again, since that requires a value of 1.
    Saved::Set(Keys::StoreTutorial, 0);
    Saved::Set(Keys::CanShowTutorial, 0);
}

void HudPanels::ShowDailyRewardPanel() {
    Show(gm.button_dailyReward, false);
    gm.HideMRECAd();
    Show(gm.ui_dailyRewardPanel, true);
}

void HudPanels::HideDailyRewardpanel() {
    Show(gm.button_dailyReward, true);
    gm.ShowMRECAd();
    Show(gm.ui_dailyRewardPanel, false);
}

void HudPanels::OpenDrawPanel() {
    gm.HideMRECAd();
    Show(gm.ui_DrawPanel, true);
    Show(gm.button_Name, false);
    Show(gm.button_dailyReward, false);
}

void HudPanels::CloseDrawPanel() {
    Show(gm.ui_DrawPanel, false);
    Show(gm.button_dailyReward, true);
}

void HudPanels::ShowClaim() {
    Show(gm.ui_claimDonut, true);
}

void HudPanels::HideClaim() {
    Show(gm.ui_claimDonut, false);
}

void HudPanels::ShowUnlockPanel() {
    // The win and claim panels are closed first, so that the unlock panel replaces them.
    Show(gm.ui_winMultiplier, false);
    Show(gm.ui_claimDonut, false);
    Show(gm.ui_unlockShape, true);
    // The call goes by name, so the panel is asked first whether it knows the operation; if not,
    // it stays open and an error is logged.
    if (panels::Answers(gm.ui_unlockShape, "SetButton"))
        panels::Call(gm.ui_unlockShape, "SetButton");
    else
        engine::Log::Error("GameManager: the unlock panel has no unlock screen");
}

void HudPanels::CheckedForInternet() {
    // The panel is switched on the controller held in inst, which need not be gm; with none set,
    // the check is dropped.
    GameManager* current = GameManager::inst.get();
    if (!current) return;
    if (gm.world().app().internetReachability != engine::NetworkReachability::NotReachable)
        current->HideNoInternetPanel();
    else
        current->ShowNoInternetPanel();
}

void HudPanels::ShowNoInternetPanel() {
    Show(gm.ui_NoInternetPanel, true);
    gm.HideMRECAd();
}

void HudPanels::HideNoInternetPanel() {
    Show(gm.ui_NoInternetPanel, false);
    // During the tutorial or with bonusOnce set, the advert stays hidden although the connection
    // panel has gone.
    if (!gm.showTutorial && !gm.bonusOnce) gm.ShowMRECAd();
}

}  // namespace sugarloop
