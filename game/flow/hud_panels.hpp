#pragma once
// The HUD panel set of the gameplay scene: settings, exit, store, daily-reward, name-draw, claim,
// unlock and no-internet panels, and the daily-reward button they cover; the MREC advert is
// withdrawn while a panel covers the start screen and asked for again when it goes.
namespace sugarloop {

class GameManager;

class HudPanels {
  public:
    explicit HudPanels(GameManager& gm) : gm(gm) {}

    void SettingButtonClicked();
    void ShowSettings();
    void HideSettings();
    void ShowExitPanel();
    void HideExitPanel();
    void ShowStore();
    void HideStore();
    void HideStoreTutorial();
    void ShowDailyRewardPanel();
    void HideDailyRewardpanel();
    void OpenDrawPanel();
    void CloseDrawPanel();
    void ShowClaim();
    void HideClaim();
    void ShowUnlockPanel();
    void CheckedForInternet();
    void ShowNoInternetPanel();
    void HideNoInternetPanel();

  private:
    GameManager& gm;
};

}  // namespace sugarloop
