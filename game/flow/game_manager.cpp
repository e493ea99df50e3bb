/*
 * Sets up the gameplay scene's controller and answers calls from the rest of the game. Awake
 * claims the shared instance, copies saved values and the advert manager into place and looks up
 * the progress bar; Start then hands over to level set-up. DeclareOperations publishes methods
 * without arguments under text names, so buttons and panels can reach them without knowing the
 * class. Calls about the chain go on to PlayerController when there is one, and coin changes pass
 * through UpdateCoins, which updates both the label and the saved balance.
 */
#include "game/flow/game_manager.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/app/application.hpp"
#include "engine/audio/haptics.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/chain/player_movement.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/flow/boosts.hpp"
#include "game/flow/data.hpp"
#include "game/flow/hud_panels.hpp"
#include "game/flow/level_outcome.hpp"
#include "game/flow/level_setup.hpp"
#include "game/flow/score_show.hpp"
#include "game/flow/settings.hpp"
#include "game/services/advert_gate.hpp"
#include "game/services/max_ads_manager.hpp"
#include "game/state/game_constants.hpp"
#include "game/telemetry/analytics_events.hpp"
#include "game/telemetry/saved_progress.hpp"

// GameManager is the face the rest of the game calls; the rules live in its parts: LevelSetup,
// LevelOutcome, Boosts, Settings, HudPanels, and the AdvertGate for every advert request.

namespace sugarloop {

// ---- What the chain and the donuts ask for ---------------------------------------------------

SnakeController* GameManager::Player() const {
    // The pointer is borrowed from the handle and is null while no controller is set, so callers
    // check it before use.
    return PlayerController.get();
}
// The return type is qualified because the member PlayerMovement hides the class of the same name
// inside GameManager.
sugarloop::PlayerMovement* GameManager::Movement() const {
    return PlayerMovement.get();
}
engine::Node* GameManager::SwipePanel() const {
    return ui_swipe.get();
}
const std::vector<std::shared_ptr<engine::Material>>& GameManager::DonutMaterials() const {
    // Returned by reference to avoid copying the list; it is valid only as long as this controller
    // lives.
    return donutMaterials;
}
engine::Camera* GameManager::MainCamera() const {
    return mainCam.get();
}

// ---- Creation ------------------------------------------------------------------------------

void GameManager::Awake() {
    // HudPanels::CheckedForInternet finds the current controller through inst, so the claim comes
    // before the rest of the set-up.
    inst.Claim(this);
    checkBonusLevel = 1;
    // The purchase is stored as an integer: an absent key reads as 0 and leaves adverts on, and
    // any other value removes them.
    GameConstants::AdsRemoved = Saved::Get(Keys::RemoveAds, 0) != 0;
    // The manager node is taken from Data, shared through GameConstants and then kept in the
    // member. ShowBannerAd tests that member, so without a manager no banner is requested.
    GameConstants::AdsManager = Data::Instance()->AdsManager;
    AdsManager = GameConstants::AdsManager;
    // Adverts go through the AdvertGate, behind which the ad manager stands.
    if (AdsManager) MaxAds = AdsManager->GetComponent<MaxAdsManager>();
    // The bar sits two levels down, and the child count is checked before each step. If the menu
    // is built differently, levelMenuBar stays empty and UpdateLevelMenu does nothing.
    if (ui_levelMenu && ui_levelMenu->childCount() > 0) {
        engine::Node* bar = ui_levelMenu->GetChild(0);
        if (bar->childCount() > 0) levelMenuBar = bar->GetChild(0)->GetComponent<engine::Image>();
    }
    playedBonusLvlCount = Saved::Get(Keys::BonuslvlPlayed, 0);
    Settings(*this).RestoreSettings();
    playerName = Saved::Get(Keys::PlayerName, "");
}

void GameManager::Start() {
    LoadScene();
}

void GameManager::DeclareOperations(engine::Operations& ops) {
    // The strings are the contract with callers: changing one breaks calls by that name without a
    // compile error. Only methods that take no arguments and return nothing fit the pointer type,
    // which is why UpdateCoins and UnicornHit cannot be listed. Each lambda keeps its own copy of
    // the method pointer, so it does not depend on this local table, but it does hold a raw
    // pointer to this controller.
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
        {"CheckedForInternet", &GameManager::CheckedForInternet},
        {"UpdateBoostButtonUI", &GameManager::UpdateBoostButtonUI},
        {"UpdateSpeed", &GameManager::UpdateSpeed},
        {"UpdateScore", &GameManager::UpdateScore},
        {"UpdateShield", &GameManager::UpdateShield},
        {"GetMagnetReward", &GameManager::GetMagnetReward},
        {"ToggleHaptic", &GameManager::ToggleHaptic},
        {"ToggleSound", &GameManager::ToggleSound},
        {"ToggleMusic", &GameManager::ToggleMusic},
        {"ToggleFullscreen", &GameManager::ToggleFullscreen},
        {"ToggleReducedMotion", &GameManager::ToggleReducedMotion},
        {"ToggleLargeText", &GameManager::ToggleLargeText},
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
    // A copy, not the binding itself: clang before 16 cannot capture structured bindings.
    for (const auto& [name, call] : calls) ops.Call(name, [this, fn = call] { (this->*fn)(); });
}

// ---- Forwarders ------------------------------------------------------------------------

void GameManager::CloseApp() {
    // Reported before Quit, while the app is still running. True means the player really leaves;
    // HudPanels::HideExitPanel sends false when the player stays.
    Analytics::GameExit(true);
    world().app().Quit();
}

void GameManager::HideMRECAd() {
    // The request is made whether or not an advert is up, so panels can call this without checking
    // first. The close button goes off along with the advert.
    AdvertGate::HideMRECAd();
    if (button_CloseMrec) button_CloseMrec->SetActive(false);
}

void GameManager::UnicornHit(engine::Vector3 pos) {
    if (PlayerController) PlayerController->UnicornHitted(pos);
}

void GameManager::ChangeDonutShape() {
    if (PlayerController) PlayerController->ChangeShape();
}

void GameManager::ChangeHand() {
    // The haptic plays even when there is no chain controller to change the hand.
    world().haptics().Play(engine::HapticKind::MediumImpact);
    if (PlayerController) PlayerController->ChangePlayerHand();
}

// ---- Coin balance and number display ------------------------------------------------------

void GameManager::UpdateCoins(int x) {
    // A player with nothing saved starts from 100 coins, so a first call with 50 stores 150. A
    // negative x spends coins; the only limits applied are those of int, so a caller that must not
    // overspend has to check the balance beforehand.
    int c = Saved::Get(Keys::Coins, 100);
    // Kept within the stored integer's range rather than wrapping round.
    int64_t sum = static_cast<int64_t>(c) + x;
    // The sum is made in 64 bits, so the addition itself cannot overflow. For example, 2147483000
    // + 1000 gives 2147484000, which is stored as 2147483647.
    int total = static_cast<int>(
        std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    // The label is child 1, so at least two children are needed. Without a label the display is
    // skipped, but the balance below is still saved.
    if (ui_coin && ui_coin->childCount() > 1)
        if (auto* t = ui_coin->GetChild(1)->GetComponent<engine::Text>())
            t->text = ScoreShow(total);
    Saved::Set(Keys::Coins, total);
}

void GameManager::AnimateCash(int x) {
    // The whole amount is credited at once; no counting animation runs here.
    UpdateCoins(x);
}

void GameManager::UpdateLevelMenu(float f) {
    if (levelMenuBar) levelMenuBar->SetFillAmount(f);
}

std::string GameManager::ScoreShow(int p_coins) {
    // The namespace is spelled out to reach the free function; the bare name would find this
    // method again and recurse without end.
    return sugarloop::ScoreShow(p_coins);
}

}  // namespace sugarloop
