#include "game/screens/win_multiplier.hpp"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.hpp"
#include "engine/audio/haptics.hpp"
#include "engine/core/world.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_position.hpp"
#include "engine/ui/text.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/flow/game_manager.hpp"
#include "game/screens/win_pointer_geometry.hpp"
#include "game/state/game_constants.hpp"
#include "game/telemetry/analytics_events.hpp"
#include "game/telemetry/saved_progress.hpp"

namespace sugarloop {

using engine::Node;
using engine::Vector3;

namespace {

// Longer than the longest coin flight: five icons take 0.5 + 5 * 0.1 + 0.9 = 1.9 seconds. With
// more icons or longer waits the panel would open before the coins are booked.
constexpr float kHandOverSeconds = 2.f;

engine::Animator* PointerAnimator(const engine::Handle<engine::Image>& pointer) {
    return pointer ? pointer->node().GetComponent<engine::Animator>() : nullptr;
}

}  // namespace

void WinMultiplier::DeclareOperations(engine::Operations& ops) {
    ops.Call("UpdateCoins", [this] { UpdateCoins(); });
    ops.Call("StopPointer", [this] { StopPointer(); });
    ops.Call("GetCoins", [this] { GetCoins(); });
    ops.Call("WatchVideo", [this] { WatchVideo(true); });
    ops.Call("WatchVideoUnlock", [this] { WatchVideo(false); });
    ops.Call("ShowUnlockPanel", [this] { ShowUnlockPanel(); });
}

void WinMultiplier::Start() {
    cash = world().Find("cashimg", true);
    if (cash) {
        // The plain collect flies under the texts' panel, the multiplied one under the
        // multiplied amount's parent.
        Node* textParent = multiplyCoinsText ? multiplyCoinsText->node().parent() : nullptr;
        icons_.Prepare(world(), *cash, kMostIcons,
                       {textParent, textParent ? textParent->parent() : nullptr});
    }
    cashParticles.reserve(kMostIcons);
    currentCoins = SnakeController::m_cash;
}

void WinMultiplier::OnEnable() {
    Refresh();
    collecting_ = false;
    advert_.Cancel();
    ShowInterAd();
}

void WinMultiplier::OnDisable() {
    // Coins still in flight are paid here, so closing the screen early does not lose them.
    SettleFlight();
    CancelInvoke("ShowUnlockPanel");
    advert_.Cancel();
}

void WinMultiplier::Refresh() {
    m_stop = false;
    once = false;
    watchAdsCoins = 0;
}

void WinMultiplier::UpdateCoins() {
    currentCoins = SnakeController::m_cash;
    screens::SetText(currentCoinsText, GameManager::ScoreShow(currentCoins));
}

void WinMultiplier::Update() {
    engine::Animator* swing = PointerAnimator(_pointer);
    if (m_stop) {
        if (swing) swing->SetEnabled(false);
        return;
    }
    if (swing) swing->SetEnabled(true);
    Preview();
    if (engine::Text* t = multiplyCoinsText.get()) {
        // Written only when it changes: a frame allocates nothing while the pointer swings.
        std::string text = GameManager::ScoreShow(watchAdsCoins);
        if (t->text != text) t->text = std::move(text);
        t->color = textColor;
    }
}

void WinMultiplier::Preview() {
    if (!m_stop) watchAdsCoins = multiplyVal * currentCoins;
}

int WinMultiplier::MultipliedCoins() const {
    // A multiplied win never pays less than the plain one, whatever the zone reported.
    return std::max(watchAdsCoins, currentCoins);
}

int WinMultiplier::MultiplierAt(float x) {
    namespace G = WinPointerGeometry;
    static constexpr int kByZone[G::kZones] = {2, 3, 4, 5, 4, 3, 2};
    const int zone = static_cast<int>(std::fabs(x - G::kOriginX) / G::kZoneWidth);
    return zone >= 0 && zone < G::kZones ? kByZone[zone] : 2;
}

int WinMultiplier::CalculateMultiplier() const {
    return MultiplierAt(_imgPos ? _imgPos->anchoredPosition().x : WinPointerGeometry::kOriginX);
}

void WinMultiplier::StopPointer() {
    if (once) return;
    // A stop pressed before the screen's first frame sees the amount the pointer shows.
    Preview();
    once = true;
    if (m_stop) {
        // Stopped by an advert request that brought nothing: the pointer swings again, and only
        // an advert or the plain collect can end the screen now.
        m_stop = false;
        advert_.Cancel();
        return;
    }
    m_stop = true;
    collecting_ = true;
    Credit(MultipliedCoins());
    Invoke("ShowUnlockPanel", kHandOverSeconds);
}

void WinMultiplier::GetCoins() {
    if (!m_stop) m_stop = true;
    // Ignored only while a collect is under way: the plain earnings are always there to take,
    // so a stop that brought no advert never leaves the screen without a way on.
    if (collecting_) return;
    once = true;
    collecting_ = true;
    advert_.Cancel();  // a reward that still arrives pays nothing more
    StartRoutine(GetCoinsAnimation(), "GetCoinsAnimation");
    Invoke("ShowUnlockPanel", kHandOverSeconds);
}

void WinMultiplier::WatchVideo(bool val) {
    if (m_stop) return;
    Preview();
    m_stop = true;
    buttonName = val ? "AfterMultiply" : "unlock";
    if (GameManager* gm = GameManager::inst.get())
        gm->ShowRewardedAds(screens::OnReward(*this, &WinMultiplier::advert_,
                                              [](WinMultiplier& w) { w.GetRewardedCoins(); }));
}

void WinMultiplier::GetRewardedCoins() {
    if (buttonName != "AfterMultiply" || collecting_) return;
    once = true;
    collecting_ = true;
    Analytics::WinScoreDoubled();
    StartRoutine(RewardedCoinsWatchVideo(CalculateMultiplier()), "RewardedCoinsWatchVideo");
    Invoke("ShowUnlockPanel", kHandOverSeconds);
}

void WinMultiplier::ShowUnlockPanel() {
    if (GameManager* gm = GameManager::inst.get()) gm->ShowUnlockPanel();
    Refresh();
    collecting_ = false;
}

void WinMultiplier::ShowInterAd() {
    GameManager* gm = GameManager::inst.get();
    // Judged on the count before this showing is added; the count then rises whether or not an
    // advert was shown.
    if (gm && InterstitialDue(GameConstants::AdsCounter, gm->m_currentLevel))
        gm->ShowInterstitialAd();
    GameConstants::AdsCounter += 1;
}

engine::Routine WinMultiplier::GetCoinsAnimation() {
    Vector3 start = currentCoinsText ? currentCoinsText->node().position() : Vector3{};
    Node* textParent = multiplyCoinsText ? multiplyCoinsText->node().parent() : nullptr;
    engine::NodeRef parent = textParent ? textParent->parent() : nullptr;
    return CoinFlight(3, start, parent, currentCoins);
}

engine::Routine WinMultiplier::RewardedCoinsWatchVideo(int a) {
    Node* textParent = multiplyCoinsText ? multiplyCoinsText->node().parent() : nullptr;
    Vector3 start = textParent && textParent->childCount() > 0 ? textParent->GetChild(0)->position()
                                                               : Vector3{};
    return CoinFlight(a, start, textParent, MultipliedCoins());
}

engine::Routine WinMultiplier::CoinFlight(int icons, Vector3 start, engine::NodeRef parent,
                                          int amount) {
    inFlight_ = amount;
    flying_ = true;
    co_await engine::WaitSeconds{0.5f};
    for (int i = 0; i < icons; ++i) {
        if (cash) {
            Node* icon = icons_.Launch(world(), *cash, parent.get(), start);
            cashParticles.emplace_back(icon);
            const Vector3 to = cash->position();
            engine::Tween::Move(icon, {to.x, to.y, icon->position().z}, 1.f);
            engine::Tween::RotateTo(icon, cash->eulerAngles(), 1.f);
        }
        co_await engine::WaitSeconds{0.1f};
        world().haptics().Play(engine::HapticKind::MediumImpact);
    }
    PlaySound(SoundKey::s_addcash);
    co_await engine::WaitSeconds{0.9f};
    if (cash) engine::Tween::ScaleFrom(cash.get(), {0.3f, 0.3f, 0.f}, 0.25f);
    SettleFlight();
}

void WinMultiplier::SettleFlight() {
    icons_.LandAll(cashParticles);
    if (!flying_) return;
    flying_ = false;
    const int amount = inFlight_;
    inFlight_ = 0;
    Credit(amount);
}

void WinMultiplier::Credit(int amount) {
    GameManager* gm = GameManager::inst.get();
    if (!gm) return;
    gm->UpdateCoins(amount);
    // Same frame, same commit: the coins and the end of the pending earnings land together.
    Saved::Delete(Keys::PendingEarnings);
}

}  // namespace sugarloop
