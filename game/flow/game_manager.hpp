#pragma once
// flow/: the game flow on top of everything else: the shared game state (game_constants.hpp, the
// one header the lower folders may include, with the singleton base), boot and loaders, the
// gameplay controller GameManager and its parts, the calls into screens' panels by operation
// name (panel_calls.hpp), and sound.
//
// The gameplay scene's controller: the face every other part of the game calls for level choice
// and set-up, the run's start and outcome, boosts, HUD panels and settings, the coin balance and
// the advert requests. It holds the scene's references; the rules live in its parts
// (level_setup, level_outcome, boosts, settings, hud_panels, services/advert_gate).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/node.hpp"
#include "engine/core/routine.hpp"
#include "game/flow/boosts.hpp"
#include "game/flow/hud_panels.hpp"
#include "game/flow/level_list.hpp"
#include "game/flow/level_outcome.hpp"
#include "game/flow/level_setup.hpp"
#include "game/flow/player_options.hpp"
#include "game/flow/settings.hpp"
#include "game/services/advert_gate.hpp"
#include "game/state/chain_host.hpp"
#include "game/state/game_constants.hpp"

namespace engine {
class Camera;
class Text;
class Image;
class Button;
class Material;
class ParticleEffect;
}  // namespace engine

namespace sugarloop {

class SnakeController;
class PlayerMovement;
class MaxAdsManager;
class PrizeBoxPanel;

class GameManager : public engine::Behaviour<GameManager, ChainHost> {
  public:
    engine::Handle<engine::Camera> mainCam;
    engine::Handle<SnakeController> PlayerController;
    engine::Handle<sugarloop::PlayerMovement> PlayerMovement;
    // Background colours by level index; not editable in the scene.
    static constexpr engine::Color defaultPinkColor{1.f, 0.8235295f, 1.f, 1.f};
    static constexpr engine::Color greenBGColor{0.85f, 1.f, 0.85f, 1.f};
    static constexpr engine::Color brownBGColor{1.f, 0.88f, 0.7f, 1.f};
    static constexpr engine::Color blueBGColor{0.5f, 0.88f, 1.f, 1.f};
    engine::NodeRef gameplayUI;
    engine::NodeRef button_Store;
    engine::NodeRef button_dailyReward;
    engine::NodeRef button_Name;
    engine::NodeRef button_CloseMrec;
    engine::NodeRef ui_Store;
    // Settings icons: child 0 shows "on", child 1 shows "off".
    engine::Handle<engine::Image> hapticImage;
    engine::Handle<engine::Image> soundImage;
    engine::Handle<engine::Image> musicImage;
    engine::Handle<engine::Image> fullscreenImage;
    engine::Handle<engine::Image> reducedMotionImage;
    engine::Handle<engine::Image> largeTextImage;
    bool showTutorial = false;
    bool showingSettings = false;
    bool bonusOnce = false;
    engine::NodeRef ui_levelFail;
    engine::NodeRef ui_swipe;
    engine::NodeRef ui_coin;  // child 1 carries the coin balance text
    engine::NodeRef ui_tutorialSwipe;
    engine::NodeRef ui_BonusPlayUI;
    engine::NodeRef ui_levelMenu;  // child 0's child 0 carries the progress bar image
    engine::NodeRef ui_winMultiplier;
    engine::NodeRef ui_unlockShape;
    engine::NodeRef ui_claimDonut;
    engine::NodeRef ui_exitPanel;
    engine::NodeRef ui_settingButton;
    engine::NodeRef ui_SettingPanel;
    engine::NodeRef ui_magnetButton;  // child 1: free marker, child 3: advert marker
    engine::Handle<engine::Text> levelText;
    engine::NodeRef ui_DrawPanel;
    engine::NodeRef ui_IncreaseSpeed;
    engine::NodeRef ui_IncreaseScore;
    engine::NodeRef ui_Shield;
    engine::NodeRef speedAdButton;
    engine::NodeRef scoreAdButton;
    engine::NodeRef shieldAdButton;
    engine::NodeRef PriceSpeed;
    engine::NodeRef PriceScore;
    engine::NodeRef PriceShield;
    engine::Handle<engine::Text> priceSpeedText;
    engine::Handle<engine::Text> priceScoreText;
    engine::Handle<engine::Text> priceShieldText;
    engine::Handle<engine::ParticleEffect> speedParticle;
    engine::Handle<engine::ParticleEffect> scoreParticle;
    engine::Handle<engine::ParticleEffect> shieldParticle;
    engine::NodeRef ui_dailyRewardPanel;
    engine::NodeRef ui_NoInternetPanel;
    std::vector<int> playedLevels;
    // The current controller; the gameplay scene's new one replaces it after each load.
    static inline InstanceOf<GameManager, DonutHost> inst;
    engine::NodeRef Snake;
    // The regular and the bonus levels; only the ones played are ever built.
    LevelList Levels;
    LevelList BonusLevels;
    std::vector<std::shared_ptr<engine::Material>> donutMaterials;
    int m_currentLevel = 1;
    int m_levelActive = 1;
    int checkBonusLevel = 1;
    bool isBonusLevel = false;
    std::vector<std::shared_ptr<engine::Material>> juiceColors;
    engine::NodeRef donutTop;
    engine::NodeRef activeLevel;
    engine::NodeRef cameraTarget;
    int reviewCount = 1;
    int speedPrice = 40;
    int scorePrice = 40;
    int shieldPrice = 40;
    bool UpdateScoreWithCash = true;
    bool UpdateSpeedWithCash = true;
    bool UpdateShieldWithCash = true;
    // Where the head is put back after a level.
    static constexpr engine::Vector3 startV{0.f, 0.f, 0.f};
    engine::NodeRef AdsManager;
    engine::Handle<MaxAdsManager> MaxAds;
    engine::Handle<engine::Image> levelMenuBar;
    int playedBonusLvlCount = 0;
    engine::Handle<PrizeBoxPanel> rewardInterface;
    std::string playerName;
    int gameSetting = 0;
    int moveCamera = 0;

    // What the chain and the donuts ask for
    SnakeController* Player() const override;
    sugarloop::PlayerMovement* Movement() const override;
    engine::Node* SwipePanel() const override;
    int LevelNumber() const override { return m_currentLevel; }
    const std::vector<std::shared_ptr<engine::Material>>& DonutMaterials() const override;
    engine::Camera* MainCamera() const override;

    // Engine hooks
    void Awake() override;
    void Start() override;
    void DeclareOperations(engine::Operations& ops) override;

    // Level selection and set-up
    void LoadScene() { LevelSetup(*this).LoadScene(); }
    void InitializeLevel() { LevelSetup(*this).InitializeLevel(); }
    void OnLevelLoaded() { LevelSetup(*this).OnLevelLoaded(); }
    void PlaceStartingDonut() override { LevelSetup(*this).PlaceStartingDonut(); }
    void SetPlayerSpeed(float m_Speed) override { LevelSetup(*this).SetPlayerSpeed(m_Speed); }

    // Internet check
    void CheckedForInternet() { HudPanels(*this).CheckedForInternet(); }
    void ShowNoInternetPanel() { HudPanels(*this).ShowNoInternetPanel(); }
    void HideNoInternetPanel() { HudPanels(*this).HideNoInternetPanel(); }

    // Level outcome
    void OnLevelStarted() override { LevelOutcome(*this).OnLevelStarted(); }
    void ScoreMultiplier() override { LevelOutcome(*this).ScoreMultiplier(); }
    void ShowSpinner() { LevelOutcome(*this).ShowSpinner(); }
    void OnLevelCompleted() { LevelOutcome(*this).OnLevelCompleted(); }
    void LevelComplete() { LevelOutcome(*this).LevelComplete(); }
    void LevelFail() override { LevelOutcome(*this).LevelFail(); }
    void ShowFailAd() { LevelOutcome(*this).ShowFailAd(); }
    void Revive() { LevelOutcome(*this).Revive(); }
    void ReviveLevel() { LevelOutcome(*this).ReviveLevel(); }
    void Restart() { LevelOutcome(*this).Restart(); }
    void ReloadScene() { LevelOutcome(*this).ReloadScene(); }
    void ShowInterstitialAd() { AdvertGate::ShowInterstitialAd(); }
    // Runs `callback` once if and when the advert grants its reward. Returns false when no
    // advert was shown (nothing ready, SDK not initialised): the callback is dropped and a caller
    // that paused the game for the advert must carry on by itself.
    bool ShowRewardedAds(std::function<void()> callback) override {
        return AdvertGate::ShowRewardedAds(std::move(callback));
    }

    // Boosts
    void UpdateBoostButtonUI() { Boosts(*this).UpdateBoostButtonUI(); }
    void UpdateSpeed() { Boosts(*this).Buy(BoostKind::Speed); }
    void UpdateScore() { Boosts(*this).Buy(BoostKind::Score); }
    void UpdateShield() { Boosts(*this).Buy(BoostKind::Shield); }
    void IncreaseSpeed() { Boosts(*this).Increase(BoostKind::Speed); }
    void IncreaseScore() { Boosts(*this).Increase(BoostKind::Score); }
    void IncreaseShield() { Boosts(*this).Increase(BoostKind::Shield); }
    void GetMagnetReward() { Boosts(*this).GetMagnetReward(); }
    void GetMagnet() { Boosts(*this).GetMagnet(); }
    void GetShield() { Boosts(*this).GetShield(); }

    // Panels and settings
    void ToggleHaptic() { Settings(*this).ToggleHaptic(); }
    void ToggleSound() { Settings(*this).ToggleSound(); }
    void ToggleMusic() { Settings(*this).ToggleMusic(); }
    void ToggleFullscreen() { Settings(*this).TogglePlayerOption(PlayerOption::Fullscreen); }
    void ToggleReducedMotion() { Settings(*this).TogglePlayerOption(PlayerOption::ReducedMotion); }
    void ToggleLargeText() { Settings(*this).TogglePlayerOption(PlayerOption::LargeText); }
    void SettingButtonClicked() { HudPanels(*this).SettingButtonClicked(); }
    void ShowSettings() { HudPanels(*this).ShowSettings(); }
    void HideSettings() { HudPanels(*this).HideSettings(); }
    void ShowExitPanel() override { HudPanels(*this).ShowExitPanel(); }
    void CloseApp();
    void HideExitPanel() { HudPanels(*this).HideExitPanel(); }
    void ShowStore() { HudPanels(*this).ShowStore(); }
    void HideStore() { HudPanels(*this).HideStore(); }
    void HideStoreTutorial() { HudPanels(*this).HideStoreTutorial(); }
    void ShowDailyRewardPanel() { HudPanels(*this).ShowDailyRewardPanel(); }
    void HideDailyRewardpanel() { HudPanels(*this).HideDailyRewardpanel(); }
    void OpenDrawPanel() { HudPanels(*this).OpenDrawPanel(); }
    void CloseDrawPanel() { HudPanels(*this).CloseDrawPanel(); }
    void ShowClaim() { HudPanels(*this).ShowClaim(); }
    void HideClaim() { HudPanels(*this).HideClaim(); }
    void ShowUnlockPanel() { HudPanels(*this).ShowUnlockPanel(); }
    void ShowBannerAd() {
        if (AdsManager) AdvertGate::ShowBannerAd();
    }
    void ShowMRECAd() { AdvertGate::ShowMRECAd(); }
    void HideMRECAd();
    void OpenAdInspect() {}
    void StartLeaderBoard() { PlaySound(SoundKey::s_levelComplete); }
    void OffLeaderBoard() {}
    void UnicornHit(engine::Vector3 pos) override;
    void ChangeDonutShape();
    void ChangeHand();

    // Coin balance and number display
    void UpdateCoins(int x) override;
    void AnimateCash(int x);
    void UpdateLevelMenu(float f) override;
    static std::string ScoreShow(int p_coins);
};

}  // namespace sugarloop
