#include "game/flow/game_manager.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/audio/haptics.hpp"
#include "engine/app/application.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scenes.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/particle_effect.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/camera/dg_advanced_cam_follow.hpp"
#include "game/chain/player_movement.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/flow/data.hpp"
#include "game/flow/game_constants.hpp"
#include "game/flow/score_show.hpp"
#include "game/flow/sound_manager.hpp"
#include "game/services/max_ads_manager.hpp"
#include "game/telemetry/analytics_events.hpp"
#include "game/telemetry/saved_progress.hpp"

namespace sugarloop {
namespace {

constexpr int kRestartScene = 3;

void Show(const engine::NodeRef& n, bool on) {
    if (n) n->SetActive(on);
}

void ShowChild(const engine::NodeRef& n, int index, bool on) {
    if (n && index < n->childCount()) n->GetChild(index)->SetActive(on);
}

void Play(const SoundClip& clip) {
    if (SoundManager* sm = SoundManager::Instance.get()) sm->Play(clip);
}

void Haptic(engine::HapticKind kind) { engine::World::Current().haptics().Play(kind); }

void PlayParticle(const engine::Handle<engine::ParticleEffect>& p) {
    if (p) p->Play();
}

// Whether a screen component on the panel node answers to the named operation.
bool ScreenOn(const engine::NodeRef& panel, std::string_view operation) {
    if (!panel) return false;
    for (const auto& c : panel->components())
        if (c->HasOperation(operation)) return true;
    return false;
}

void SendToScreen(const engine::NodeRef& panel, std::string_view operation) {
    if (!panel) return;
    for (const auto& c : panel->components())
        if (c->HasOperation(operation)) c->SendOperation(operation);
}

void SetText(const engine::Handle<engine::Text>& t, std::string s) {
    if (t) t->text = std::move(s);
}

// The reward callbacks are made once for the process and act on whichever controller is current
// when the reward arrives.
const std::function<void()>& ReviveLevelReward() {
    static const std::function<void()> cb = [] {
        if (GameManager* gm = GameManager::inst.get()) gm->ReviveLevel();
    };
    return cb;
}
const std::function<void()>& IncreaseSpeedReward() {
    static const std::function<void()> cb = [] {
        if (GameManager* gm = GameManager::inst.get()) gm->IncreaseSpeed();
    };
    return cb;
}
const std::function<void()>& IncreaseScoreReward() {
    static const std::function<void()> cb = [] {
        if (GameManager* gm = GameManager::inst.get()) gm->IncreaseScore();
    };
    return cb;
}
const std::function<void()>& IncreaseShieldReward() {
    static const std::function<void()> cb = [] {
        if (GameManager* gm = GameManager::inst.get()) gm->IncreaseShield();
    };
    return cb;
}
const std::function<void()>& GetMagnetRewardCallback() {
    static const std::function<void()> cb = [] {
        if (GameManager* gm = GameManager::inst.get()) gm->GetMagnet();
    };
    return cb;
}

}  // namespace

// ---- Creation ------------------------------------------------------------------------------

void GameManager::Awake() {
    if (!inst) inst = this;
    checkBonusLevel = 1;
    GameConstants::AdsRemoved = Saved::Get(Keys::RemoveAds, 0) != 0;
    GameConstants::AdsManager = Data::Instance()->AdsManager;
    AdsManager = GameConstants::AdsManager;
    if (AdsManager) MaxAds = AdsManager->GetComponent<MaxAdsManager>();
    if (ui_levelMenu && ui_levelMenu->childCount() > 0) {
        engine::Node* bar = ui_levelMenu->GetChild(0);
        if (bar->childCount() > 0) levelMenuBar = bar->GetChild(0)->GetComponent<engine::Image>();
    }
    playedBonusLvlCount = Saved::Get(Keys::BonuslvlPlayed, 0);
    RestoreSettings();
    playerName = Saved::Get(Keys::PlayerName, "");
}

void GameManager::Start() { LoadScene(); }

void GameManager::DeclareOperations(engine::Operations& ops) {
    const std::pair<const char*, void (GameManager::*)()> calls[] = {
        {"LoadScene", &GameManager::LoadScene},
        {"OnLevelStarted", &GameManager::OnLevelStarted},
        {"ScoreMultiplier", &GameManager::ScoreMultiplier},
        {"ShowSpinner", &GameManager::ShowSpinner},
        {"LevelComplete", &GameManager::LevelComplete},
        {"LevelFail", &GameManager::LevelFail},
        {"ShowFailAd", &GameManager::ShowFailAd},
        {"Revive", &GameManager::Revive},
        {"ReviveLevel", &GameManager::ReviveLevel},
        {"Restart", &GameManager::Restart},
        {"ReloadScene", &GameManager::ReloadScene},
        {"ShowInterstitialAd", &GameManager::ShowInterstitialAd},
        {"StartNextLevel", &GameManager::StartNextLevel},
        {"CheckedForInternet", &GameManager::CheckedForInternet},
        {"UpdateBoostButtonUI", &GameManager::UpdateBoostButtonUI},
        {"UpdateSpeed", &GameManager::UpdateSpeed},
        {"UpdateScore", &GameManager::UpdateScore},
        {"UpdateShield", &GameManager::UpdateShield},
        {"GetMagnetReward", &GameManager::GetMagnetReward},
        {"ToggleHaptic", &GameManager::ToggleHaptic},
        {"ToggleSound", &GameManager::ToggleSound},
        {"ToggleMusic", &GameManager::ToggleMusic},
        {"SettingButtonClicked", &GameManager::SettingButtonClicked},
        {"ShowSettings", &GameManager::ShowSettings},
        {"HideSettings", &GameManager::HideSettings},
        {"ShowExitPanel", &GameManager::ShowExitPanel},
        {"CloseApp", &GameManager::CloseApp},
        {"HideExitPanel", &GameManager::HideExitPanel},
        {"ShowStore", &GameManager::ShowStore},
        {"HideStore", &GameManager::HideStore},
        {"HideStoreTutorial", &GameManager::HideStoreTutorial},
        {"ShowDailyRewardPanel", &GameManager::ShowDailyRewardPanel},
        {"HideDailyRewardpanel", &GameManager::HideDailyRewardpanel},
        {"OpenDrawPanel", &GameManager::OpenDrawPanel},
        {"CloseDrawPanel", &GameManager::CloseDrawPanel},
        {"ShowClaim", &GameManager::ShowClaim},
        {"HideClaim", &GameManager::HideClaim},
        {"ShowUnlockPanel", &GameManager::ShowUnlockPanel},
        {"ShowBannerAd", &GameManager::ShowBannerAd},
        {"ShowMRECAd", &GameManager::ShowMRECAd},
        {"HideMRECAd", &GameManager::HideMRECAd},
        {"OpenAdInspect", &GameManager::OpenAdInspect},
        {"StartLeaderBoard", &GameManager::StartLeaderBoard},
        {"OffLeaderBoard", &GameManager::OffLeaderBoard},
        {"ChangeDonutShape", &GameManager::ChangeDonutShape},
        {"ChangeHand", &GameManager::ChangeHand},
    };
    for (const auto& [name, fn] : calls) ops.Call(name, [this, fn] { (this->*fn)(); });
}

// ---- Level selection and set-up -----------------------------------------------------------

void GameManager::LoadScene() {
    InitializeLevel();
    OnLevelLoaded();
    UpdateCoins(0);
    if (Saved::Get(Keys::Internet_Must, 1) == 1) CheckedForInternet();
}

int GameManager::ChooseLevelIndex(int L, int n, int played, int restartIndex, engine::Random& rng) {
    if (L <= n) return L - played - 1;
    if (restartIndex >= 0) return restartIndex;
    return rng.Range(2, n);  // 2 … n-1: the first two levels are never chosen again
}

engine::Color GameManager::BackgroundColor(int levelIndex) {
    switch (levelIndex) {
        case 2: case 4: case 6: case 8: return greenBGColor;
        case 7: case 13: case 17: case 21: return brownBGColor;
        case 5: case 11: case 18: case 22: return blueBGColor;
        default: return defaultPinkColor;
    }
}

void GameManager::InitializeLevel() {
    gameSetting = Saved::Get(Keys::Game_Setting, 0);
    moveCamera = Saved::Get(Keys::Move_Camera, 0);

    if (dg_advancedCamFollow* follow = mainCam ? mainCam->node().GetComponent<dg_advancedCamFollow>() : nullptr) {
        follow->minDistance = 6.f;
        follow->generalOffset = {0.f, 13.f, -9.f};
    }

    if (Saved::Get(Keys::StoreTutorial, 0) != 0)
        showTutorial = Saved::Get(Keys::Coins, 100) >= Saved::Get(Keys::ShapePrice, 1500);
    else
        showTutorial = false;

    if (!AdsManager) AdsManager = Data::Instance()->AdsManager;

    m_currentLevel = Saved::Get(Keys::Level, 1);
    SetText(levelText, "LEVEL " + std::to_string(m_currentLevel));

    if (Levels)
        for (engine::Node* c : std::vector<engine::Node*>(Levels->children())) c->SetActive(false);
    if (BonusLevels)
        for (engine::Node* c : std::vector<engine::Node*>(BonusLevels->children())) c->SetActive(false);

    int n = Levels ? Levels->childCount() : 0;
    m_levelActive = ChooseLevelIndex(m_currentLevel, n, playedBonusLvlCount, Saved::Get(Keys::Restart, -1),
                                     world().random());

    if (GameConstants::bonusLevel) {
        int count = BonusLevels ? BonusLevels->childCount() : 0;
        int pick = world().random().Range(0, count);
        activeLevel = count > 0 ? BonusLevels->GetChild(pick) : nullptr;
        playedBonusLvlCount += 1;
        Saved::Set(Keys::BonuslvlPlayed, playedBonusLvlCount);
        Analytics::BonusLevelSetUp(playedBonusLvlCount);
        GameConstants::bonusLevel = false;
        isBonusLevel = true;
    } else {
        isBonusLevel = false;
        activeLevel = (m_levelActive >= 0 && m_levelActive < n) ? Levels->GetChild(m_levelActive) : nullptr;
        if (!activeLevel) engine::Log::Error("GameManager: no level at index {} of {}", m_levelActive, n);
    }
    Show(activeLevel, true);

    if (mainCam) mainCam->backgroundColor = BackgroundColor(m_levelActive);

    if (PlayerController) PlayerController->InitializeLevel();
}

void GameManager::OnLevelLoaded() {
    Show(ui_winMultiplier, false);
    Show(ui_unlockShape, false);
    Show(ui_claimDonut, false);
    Show(ui_levelFail, false);
    Show(ui_Store, false);
    Show(ui_exitPanel, false);
    Show(ui_BonusPlayUI, false);
    Show(ui_settingButton, true);
    Show(ui_SettingPanel, false);
    Show(button_Name, false);
    showingSettings = false;

    UpdateBoostButtonUI();

    Show(button_dailyReward, true);
    Show(ui_NoInternetPanel, false);
    GameConstants::magnetRecieved = false;

    if (ui_dailyRewardPanel && ui_dailyRewardPanel->parent()) ui_dailyRewardPanel->parent()->SetActive(true);
    HideDailyRewardpanel();

    Show(ui_tutorialSwipe, false);
    Show(ui_coin, true);
    Show(ui_swipe, true);
    Show(button_Store, false);
    Show(ui_IncreaseScore, false);
    Show(ui_IncreaseSpeed, false);
    Show(ui_Shield, false);
    Show(ui_magnetButton, false);

    if (m_currentLevel >= 3) Show(button_Store, true);
    if (m_currentLevel >= 4) {
        Show(ui_IncreaseScore, true);
        Show(ui_IncreaseSpeed, true);
        Show(ui_Shield, true);
        Show(ui_magnetButton, true);
    }

    if (showTutorial) Show(ui_tutorialSwipe, true);

    if (checkBonusLevel % 5 == 0 && !GameConstants::bonusLevel && !bonusOnce) {
        Show(ui_BonusPlayUI, true);
        bonusOnce = true;
    } else {
        Show(ui_BonusPlayUI, false);
        bonusOnce = false;
    }

    Show(button_CloseMrec, false);
    SnakeController::m_cash = 1;
    GameConstants::IsPlayerMoving = false;

    if (PlayerController) {
        PlayerController->ChangeShape();
        PlayerController->ChangePlayerHand();
    }

    reviewCount = Saved::Get(Keys::ShowReview, 1);
    Saved::Set(Keys::ShowReview, m_currentLevel);

    if (m_currentLevel < 2 || showTutorial || bonusOnce)
        HideMRECAd();
    else
        ShowMRECAd();

    bool firstMagnetFree = Saved::Get(Keys::FirstMagnet, 1) == 1;
    ShowChild(ui_magnetButton, 3, !firstMagnetFree);
    ShowChild(ui_magnetButton, 1, firstMagnetFree);

    Invoke("ShowBannerAd", 2.f);
}

void GameManager::PlaceStartingDonut() {
    if (!PlayerController || !Snake) return;
    int i = Saved::Get(Keys::Shape, 5);
    const auto& prefabs = PlayerController->changePrefab;
    if (i < 0 || i >= static_cast<int>(prefabs.size()) || !prefabs[static_cast<size_t>(i)]) {
        engine::Log::Error("GameManager: no donut template for shape {}", i);
        return;
    }
    const engine::Node& t = *prefabs[static_cast<size_t>(i)];
    engine::Node* donut =
        world().Instantiate(t, Snake->position() + engine::Vector3{0.f, 0.45f, 0.f}, t.rotation(), nullptr);
    donut->tag = "Coin";
}

void GameManager::SetPlayerSpeed(float m_Speed) {
    if (!PlayerMovement) return;
    PlayerMovement->playerSpeed = m_Speed;
    PlayerMovement->bodySpeed = m_Speed;
}

// ---- Internet check -----------------------------------------------------------------------

void GameManager::CheckedForInternet() {
    GameManager* gm = inst.get();
    if (!gm) return;
    if (world().app().internetReachability != engine::NetworkReachability::NotReachable)
        gm->HideNoInternetPanel();
    else
        gm->ShowNoInternetPanel();
}

void GameManager::ShowNoInternetPanel() {
    Show(ui_NoInternetPanel, true);
    HideMRECAd();
}

void GameManager::HideNoInternetPanel() {
    Show(ui_NoInternetPanel, false);
    if (!showTutorial && !bonusOnce) ShowMRECAd();
}

// ---- Level outcome ------------------------------------------------------------------------

void GameManager::OnLevelStarted() {
    GameConstants::LevelStarted = true;
    Analytics::LevelStarted(m_currentLevel, isBonusLevel);
    Show(button_Store, false);
    Show(button_Name, false);
    Show(button_dailyReward, false);
    Show(ui_swipe, false);
    Show(ui_coin, false);
    if (dg_advancedCamFollow* follow = mainCam ? mainCam->node().GetComponent<dg_advancedCamFollow>() : nullptr)
        follow->minDistance = 2.f;
    checkBonusLevel += 1;
    HideMRECAd();
    Show(ui_settingButton, false);
    Show(ui_SettingPanel, false);
    Show(ui_magnetButton, false);
    Show(ui_IncreaseScore, false);
    Show(ui_IncreaseSpeed, false);
    Show(ui_Shield, false);
    GameConstants::IsPlayerMoving = true;
}

void GameManager::ScoreMultiplier() {
    Play(s_levelComplete);
    Show(button_dailyReward, false);
    Show(ui_winMultiplier, true);
    bool winScreen = ScreenOn(ui_winMultiplier, "ShowUnlockPanel");
    if (winScreen) SendToScreen(ui_winMultiplier, "UpdateCoins");
    Analytics::LevelEnded(m_currentLevel);
    Saved::Set(Keys::Level, m_currentLevel + 1);
    OnLevelCompleted();
    // Without a win screen in the scene nothing would ever finish the level: do it after the
    // time the screen would have been up.
    if (!winScreen) Invoke("StartNextLevel", 2.f);
}

void GameManager::StartNextLevel() {
    // The plain earnings, as the win screen's collect button would credit them.
    UpdateCoins(SnakeController::m_cash);
    LevelComplete();
}

void GameManager::ShowSpinner() {
    Play(s_levelComplete);
    Show(ui_winMultiplier, false);
    Saved::Set(Keys::Level, m_currentLevel + 1);
    OnLevelCompleted();
}

void GameManager::OnLevelCompleted() {
    if (dg_advancedCamFollow* follow = mainCam ? mainCam->node().GetComponent<dg_advancedCamFollow>() : nullptr) {
        if (follow->targets.size() < 2) follow->targets.resize(2);
        follow->targets[0] = cameraTarget;
        follow->targets[1] = cameraTarget;
        follow->minDistance = 6.f;
        follow->generalOffset = {0.f, 13.f, -9.f};
        follow->followTargetsCenter = false;
    }
    if (PlayerController) PlayerController->node().SetPosition(startV);
    if (Snake) {
        Snake->SetActive(false);
        Snake->SetActive(true);
    }
    Show(ui_swipe, true);
    Show(ui_coin, true);
    GameConstants::IsPlayerMoving = false;
    ShowBannerAd();
    GameConstants::RestartAdsCounter = 0;
    if (!(GameConstants::isMaxInitialized && GameConstants::isAdmobInitialized)) Data::Instance()->StartLoadingSDKS();
    if (m_currentLevel == 4) Analytics::StarPlayer(4);
}

void GameManager::LevelComplete() {
    Play(s_levelComplete);
    SnakeController::m_cash = 1;
    Saved::Set(Keys::Level, m_currentLevel + 1);

    int c = Saved::Get(Keys::Coins, 0);
    if (Saved::Get(Keys::ShapePrice, 1500) < c && Saved::Get(Keys::CanShowTutorial, 1) == 1) {
        Saved::Set(Keys::StoreTutorial, 1);
        Saved::Set(Keys::CanShowTutorial, 0);
    } else {
        Saved::Set(Keys::StoreTutorial, 0);
    }

    Saved::Delete(Keys::Restart);
    Analytics::LevelCompleted(m_currentLevel, isBonusLevel, Saved::Get(Keys::Coins, 1));

    if (m_currentLevel > 23 || isBonusLevel)
        ReloadScene();
    else
        LoadScene();
}

void GameManager::LevelFail() {
    Haptic(engine::HapticKind::Failure);
    Play(s_levelFail);
    Show(ui_levelFail, true);
    Saved::Set(Keys::Restart, m_levelActive);
    Analytics::LevelFailed(m_currentLevel);
}

void GameManager::ShowFailAd() {
    if (GameConstants::AdsRemoved || !GameConstants::isInterstitialAdReady) {
        LevelFail();
    } else {
        ShowInterstitialAd();
        GameConstants::LevelFailed = true;
    }
}

void GameManager::Revive() {
    GameConstants::revive = true;
    HideMRECAd();
    bool shown = ShowRewardedAds(ReviveLevelReward());
    StopAllRoutines();
    Show(ui_levelFail, false);
    if (!shown) {
        // Nothing was served: the player gets the fail panel back instead of an empty screen.
        GameConstants::revive = false;
        Show(ui_levelFail, true);
    }
}

void GameManager::ReviveLevel() {
    GameConstants::revive = false;
    GameConstants::magnetRecieved = false;
    Analytics::LevelRevived(m_currentLevel);
    if (PlayerController) StartRoutine(PlayerController->Revive(), "Revive");
}

void GameManager::Restart() {
    GameConstants::revive = false;
    GameConstants::magnetRecieved = false;
    HideMRECAd();
    GameConstants::RestartAdsCounter = 1;
    SnakeController::m_cash = 1;
    ReloadScene();
}

void GameManager::ReloadScene() { world().scenes().LoadScene(kRestartScene); }

void GameManager::ShowInterstitialAd() {
    if (GameConstants::AdsRemoved || !GameConstants::isInterstitialAdReady) return;
    if (MaxAds && MaxAds->IsSdkInitialized()) MaxAds->ShowInterstitial();
}

bool GameManager::ShowRewardedAds(std::function<void()> callback) {
    if (!GameConstants::isRewardedAdReady || !MaxAds || !MaxAds->IsSdkInitialized()) return false;
    return MaxAds->ShowRewardedAd(std::move(callback));
}

// ---- Boosts -------------------------------------------------------------------------------

void GameManager::UpdateBoostButtonUI() {
    scorePrice = Saved::Get(Keys::ScorePrice, 40);
    speedPrice = Saved::Get(Keys::SpeedPrice, 40);
    shieldPrice = Saved::Get(Keys::ShieldPrice, 40);
    struct Boost {
        int price;
        bool& withCash;
        engine::NodeRef& priceNode;
        engine::Handle<engine::Text>& priceText;
        engine::NodeRef& adNode;
    } boosts[] = {
        {scorePrice, UpdateScoreWithCash, PriceScore, priceScoreText, scoreAdButton},
        {speedPrice, UpdateSpeedWithCash, PriceSpeed, priceSpeedText, speedAdButton},
        {shieldPrice, UpdateShieldWithCash, PriceShield, priceShieldText, shieldAdButton},
    };
    for (Boost& b : boosts) {
        int coins = Saved::Get(Keys::Coins, 100);
        if (coins < b.price || b.price >= 60) {
            b.withCash = false;
            Show(b.priceNode, false);
            Show(b.adNode, true);
        } else {
            b.withCash = true;
            SetText(b.priceText, ScoreShow(b.price));
            Show(b.priceNode, true);
            Show(b.adNode, false);
        }
    }
}

void GameManager::UpdateSpeed() {
    if (UpdateSpeedWithCash) {
        UpdateCoins(-speedPrice);
        Saved::Set(Keys::SpeedPrice, speedPrice * 2);
        IncreaseSpeed();
    } else {
        ShowRewardedAds(IncreaseSpeedReward());
    }
}

void GameManager::UpdateScore() {
    if (UpdateScoreWithCash) {
        UpdateCoins(-scorePrice);
        Saved::Set(Keys::ScorePrice, scorePrice * 2);
        IncreaseScore();
    } else {
        ShowRewardedAds(IncreaseScoreReward());
    }
}

void GameManager::UpdateShield() {
    if (UpdateShieldWithCash) {
        UpdateCoins(-shieldPrice);
        Saved::Set(Keys::ShieldPrice, shieldPrice * 2);
        IncreaseShield();
    } else {
        ShowRewardedAds(IncreaseShieldReward());
    }
}

void GameManager::IncreaseSpeed() {
    Play(s_stackAdd);
    Haptic(engine::HapticKind::MediumImpact);
    Analytics::SpeedUnlocked();
    PlayParticle(speedParticle);
    if (PlayerMovement && PlayerMovement->playerSpeed <= 25.f) SetPlayerSpeed(PlayerMovement->playerSpeed + 0.5f);
    UpdateBoostButtonUI();
}

void GameManager::IncreaseScore() {
    Play(s_stackAdd);
    Haptic(engine::HapticKind::MediumImpact);
    Analytics::ScoreUnlocked();
    PlayParticle(scoreParticle);
    GameConstants::scoreToAdd += 1;
    UpdateBoostButtonUI();
}

void GameManager::IncreaseShield() {
    Play(s_stackAdd);
    Haptic(engine::HapticKind::MediumImpact);
    PlayParticle(shieldParticle);
    GameConstants::shieldTime += 3.f;
    GetShield();
    UpdateBoostButtonUI();
}

void GameManager::GetShield() {
    GameConstants::shieldRecieved = true;
    if (PlayerController) PlayerController->ShowShieldImage();
    Analytics::ShieldUnlocked();
}

void GameManager::GetMagnetReward() {
    if (Saved::Get(Keys::FirstMagnet, 1) == 1) {
        GetMagnet();
        Saved::Set(Keys::FirstMagnet, 0);
    } else {
        GameConstants::revive = false;
        ShowRewardedAds(GetMagnetRewardCallback());
    }
}

void GameManager::GetMagnet() {
    GameConstants::magnetRecieved = true;
    Show(ui_magnetButton, false);
    if (PlayerController) PlayerController->ShowMagnetImage();
    Analytics::MagnetUnlocked();
}

// ---- Panels and settings ------------------------------------------------------------------

void GameManager::ShowSettingIcons(engine::Image* image, bool on) {
    if (!image) return;
    engine::NodeRef n = &image->node();
    ShowChild(n, 0, on);
    ShowChild(n, 1, !on);
}

void GameManager::RestoreSettings() {
    GameConstants::Haptic = Saved::Get(Keys::Haptic, 1) != 0;
    ShowSettingIcons(hapticImage.get(), GameConstants::Haptic);
    world().haptics().SetEnabled(GameConstants::Haptic);

    GameConstants::Sound = Saved::Get(Keys::Sound, 1) != 0;
    ShowSettingIcons(soundImage.get(), GameConstants::Sound);

    SoundManager* sm = SoundManager::Instance.get();
    if (Saved::Get(Keys::Music, 1) != 0) {
        GameConstants::Music = true;
        if (sm) sm->PlayMusic(s_music);
    } else {
        GameConstants::Music = false;
        if (sm) sm->StopMusic();
    }
    ShowSettingIcons(musicImage.get(), GameConstants::Music);
}

void GameManager::ToggleHaptic() {
    GameConstants::Haptic = !GameConstants::Haptic;
    Saved::Set(Keys::Haptic, GameConstants::Haptic ? 1 : 0);
    ShowSettingIcons(hapticImage.get(), GameConstants::Haptic);
    world().haptics().SetEnabled(GameConstants::Haptic);
}

void GameManager::ToggleSound() {
    GameConstants::Sound = !GameConstants::Sound;
    Saved::Set(Keys::Sound, GameConstants::Sound ? 1 : 0);
    ShowSettingIcons(soundImage.get(), GameConstants::Sound);
}

void GameManager::ToggleMusic() {
    SoundManager* sm = SoundManager::Instance.get();
    if (GameConstants::Music) {
        GameConstants::Music = false;
        Saved::Set(Keys::Music, 0);
        if (sm) sm->StopMusic();
    } else {
        GameConstants::Music = true;
        Saved::Set(Keys::Music, 1);
        if (sm) sm->PlayMusic(s_music);
    }
    ShowSettingIcons(musicImage.get(), GameConstants::Music);
}

void GameManager::SettingButtonClicked() {
    if (showingSettings)
        HideSettings();
    else
        ShowSettings();
}

void GameManager::ShowSettings() {
    HideMRECAd();
    Show(ui_SettingPanel, true);
    showingSettings = true;
    Show(button_dailyReward, false);
}

void GameManager::HideSettings() {
    ShowMRECAd();
    Show(ui_SettingPanel, false);
    showingSettings = false;
    Show(button_dailyReward, true);
}

void GameManager::ShowExitPanel() {
    Show(button_dailyReward, false);
    Show(ui_exitPanel, true);
}

void GameManager::CloseApp() {
    Analytics::GameExit(true);
    world().app().Quit();
}

void GameManager::HideExitPanel() {
    HideMRECAd();
    Analytics::GameExit(false);
    Show(ui_exitPanel, false);
    GameConstants::IsPlayerMoving = true;
}

void GameManager::ShowStore() {
    HideMRECAd();
    Show(ui_Store, true);
    Show(button_Store, false);
    Show(button_dailyReward, false);
}

void GameManager::HideStore() {
    Show(ui_Store, false);
    Show(button_Store, true);
    Show(button_dailyReward, true);
    ShowMRECAd();
    showTutorial = false;
}

void GameManager::HideStoreTutorial() {
    Show(ui_coin, true);
    Show(ui_swipe, true);
    Show(ui_tutorialSwipe, false);
    Saved::Set(Keys::StoreTutorial, 0);
    Saved::Set(Keys::CanShowTutorial, 0);
}

void GameManager::ShowDailyRewardPanel() {
    Show(button_dailyReward, false);
    HideMRECAd();
    Show(ui_dailyRewardPanel, true);
}

void GameManager::HideDailyRewardpanel() {
    Show(button_dailyReward, true);
    ShowMRECAd();
    Show(ui_dailyRewardPanel, false);
}

void GameManager::OpenDrawPanel() {
    HideMRECAd();
    Show(ui_DrawPanel, true);
    Show(button_Name, false);
    Show(button_dailyReward, false);
}

void GameManager::CloseDrawPanel() {
    Show(ui_DrawPanel, false);
    Show(button_dailyReward, true);
}

void GameManager::ShowClaim() { Show(ui_claimDonut, true); }

void GameManager::HideClaim() { Show(ui_claimDonut, false); }

void GameManager::ShowUnlockPanel() {
    Show(ui_winMultiplier, false);
    Show(ui_claimDonut, false);
    Show(ui_unlockShape, true);
    if (ScreenOn(ui_unlockShape, "SetButton"))
        SendToScreen(ui_unlockShape, "SetButton");
    else
        Invoke("LevelComplete", 1.f);  // no unlock screen in the scene: go on as its skip would
}

void GameManager::ShowBannerAd() {
    if (!AdsManager || !GameConstants::isMaxInitialized || !MaxAds) return;
    if (GameConstants::AdsRemoved)
        MaxAds->HideBanner();
    else
        MaxAds->ShowBanner();
}

void GameManager::ShowMRECAd() {
    if (GameConstants::AdsRemoved || !GameConstants::isMaxInitialized) return;
    if (MaxAds) MaxAds->ShowMrec();
}

void GameManager::HideMRECAd() {
    if (GameConstants::isMaxInitialized && MaxAds) MaxAds->HideMrec();
    Show(button_CloseMrec, false);
}

void GameManager::OpenAdInspect() {}

void GameManager::StartLeaderBoard() { Play(s_levelComplete); }

void GameManager::OffLeaderBoard() {}

void GameManager::UnicornHit(engine::Vector3 pos) {
    if (PlayerController) PlayerController->UnicornHitted(pos);
}

void GameManager::ChangeDonutShape() {
    if (PlayerController) PlayerController->ChangeShape();
}

void GameManager::ChangeHand() {
    Haptic(engine::HapticKind::MediumImpact);
    if (PlayerController) PlayerController->ChangePlayerHand();
}

// ---- Coin balance and number display ------------------------------------------------------

void GameManager::UpdateCoins(int x) {
    int c = Saved::Get(Keys::Coins, 100);
    // Kept within the stored integer's range rather than wrapping round.
    int64_t sum = static_cast<int64_t>(c) + x;
    int total = static_cast<int>(std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    if (ui_coin && ui_coin->childCount() > 1)
        if (auto* t = ui_coin->GetChild(1)->GetComponent<engine::Text>()) t->text = ScoreShow(total);
    Saved::Set(Keys::Coins, total);
}

void GameManager::AnimateCash(int x) { UpdateCoins(x); }

void GameManager::UpdateLevelMenu(float f) {
    if (levelMenuBar) levelMenuBar->SetFillAmount(f);
}

std::string GameManager::ScoreShow(int p_coins) { return sugarloop::ScoreShow(p_coins); }

}  // namespace sugarloop
