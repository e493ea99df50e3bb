#pragma once
// The gameplay scene's controller: level choice and set-up, the run's start and outcome, boosts,
// HUD panels and settings, the coin balance, and the single door to the advert requests.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/node.hpp"
#include "engine/core/routine.hpp"

namespace engine {
class Camera;
class Text;
class Image;
class Button;
class Material;
struct AudioClip;
class ParticleEffect;
class Random;
}  // namespace engine

namespace sugarloop {

class SnakeController;
class PlayerMovement;
class MaxAdsManager;
class PrizeBoxPanel;

using SoundClip = std::shared_ptr<const engine::AudioClip>;

class GameManager : public engine::Behaviour<GameManager> {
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
    static inline engine::Handle<GameManager> inst;
    engine::NodeRef Snake;
    engine::NodeRef Levels;
    engine::NodeRef BonusLevels;
    std::vector<std::shared_ptr<engine::Material>> donutMaterials;
    int m_currentLevel = 1;
    int m_levelActive = 1;
    int checkBonusLevel = 1;
    bool isBonusLevel = false;
    SoundClip s_knifeCut;
    SoundClip s_stackAdd;
    SoundClip s_levelComplete;
    SoundClip s_levelFail;
    SoundClip s_coinAdd;
    SoundClip s_music;
    SoundClip s_chewingSound;
    SoundClip s_crowdSound;
    SoundClip s_pass;
    SoundClip s_fry;
    SoundClip s_thief;
    SoundClip s_special;
    SoundClip s_reward;
    SoundClip s_addcash;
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

    // Engine hooks
    void Awake() override;
    void Start() override;
    void DeclareOperations(engine::Operations& ops) override;

    // Level selection and set-up
    void LoadScene();
    void InitializeLevel();
    void OnLevelLoaded();
    void PlaceStartingDonut();
    void SetPlayerSpeed(float m_Speed);
    // The level index for level number L among n regular levels (the replay rule beyond n).
    static int ChooseLevelIndex(int L, int n, int playedBonusLvlCount, int restartIndex, engine::Random& rng);
    static engine::Color BackgroundColor(int levelIndex);

    // Internet check
    void CheckedForInternet();
    void ShowNoInternetPanel();
    void HideNoInternetPanel();

    // Level outcome
    void OnLevelStarted();
    void ScoreMultiplier();
    void ShowSpinner();
    void OnLevelCompleted();
    void LevelComplete();
    void LevelFail();
    void ShowFailAd();
    void Revive();
    void ReviveLevel();
    void Restart();
    void ReloadScene();
    void ShowInterstitialAd();
    // Runs `callback` once if and when the advert grants its reward. Returns false when no
    // advert was shown (nothing ready, SDK not initialised): the callback is dropped and a caller
    // that paused the game for the advert must carry on by itself.
    bool ShowRewardedAds(std::function<void()> callback);

    // Boosts
    void UpdateBoostButtonUI();
    void UpdateSpeed();
    void UpdateScore();
    void UpdateShield();
    void IncreaseSpeed();
    void IncreaseScore();
    void IncreaseShield();
    void GetMagnetReward();
    void GetMagnet();
    void GetShield();

    // Panels and settings
    void ToggleHaptic();
    void ToggleSound();
    void ToggleMusic();
    void SettingButtonClicked();
    void ShowSettings();
    void HideSettings();
    void ShowExitPanel();
    void CloseApp();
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
    void ShowBannerAd();
    void ShowMRECAd();
    void HideMRECAd();
    void OpenAdInspect();
    void StartLeaderBoard();
    void OffLeaderBoard();
    void UnicornHit(engine::Vector3 pos);
    void ChangeDonutShape();
    void ChangeHand();

    // Coin balance and number display
    void UpdateCoins(int x);
    void AnimateCash(int x);
    void UpdateLevelMenu(float f);
    static std::string ScoreShow(int p_coins);

private:
    void RestoreSettings();
    void ShowSettingIcons(engine::Image* image, bool on);
};

}  // namespace sugarloop
