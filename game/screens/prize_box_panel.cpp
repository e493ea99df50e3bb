/*
 * Runs the prize box as a small state machine around readyToClaim and crediting_. FixedUpdate
 * polls the calendar and sets readyToClaim; StartOpeningReward then plays AnimateBox, which fixes
 * rewardValue and ends by showing the claim buttons. Both claim paths meet in Claim, which books
 * the day and the owed coins before AnimateCash flies the icons. SettleCash pays those coins once,
 * whether it is reached by the routine's end, by disabling or by destruction.
 */
#include "game/screens/prize_box_panel.hpp"

#include <algorithm>
#include <chrono>

#include "engine/anim/animator.hpp"
#include "engine/audio/haptics.hpp"
#include "engine/core/required.hpp"
#include "engine/core/world.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/game_manager.hpp"
#include "game/screens/prize_calendar.hpp"
#include "game/screens/prize_day_view.hpp"
#include "game/state/game_constants.hpp"
#include "game/telemetry/analytics_events.hpp"
#include "game/telemetry/saved_progress.hpp"

namespace sugarloop {

using engine::Node;
using engine::Vector3;
using screens::Show;

namespace {

void ShowButton(const engine::Handle<engine::Button>& b, bool on) {
    if (b) b->node().SetActive(on);
}

void Bind(const engine::Handle<engine::Button>& b, std::function<void()> f) {
    if (!b) return;
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener(std::move(f));
}

}  // namespace

// AnimateCash started by name does not pass through Claim, so the routine books the owed coins
// itself in that case.
void PrizeBoxPanel::DeclareOperations(engine::Operations& ops) {
    ops.Call("StartOpeningReward", [this] { StartOpeningReward(); });
    ops.Routine("AnimateBox", [this] { return AnimateBox(); });
    ops.Routine("AnimateCash", [this] { return AnimateCash(false); });
}

void PrizeBoxPanel::Awake() {
    Show(canvas, false);
    calendar = node().GetComponent<PrizeCalendar>();
    // Room for the longest texts the box writes ("Come back in 23:59:59 for your next reward").
    if (textTimeDue) textTimeDue->text.reserve(64);
    if (timeText) timeText->text.reserve(32);
    if (cashImage) icons_.Prepare(world(), *cashImage, kIcons, {coinSystem.get()});
    cashIcons.reserve(kIcons);
}

void PrizeBoxPanel::Start() {
    // A prize claimed by a game that stopped before its cash landed is paid now.
    if (const int pending = Saved::Get(Keys::PendingPrize, 0); pending != 0) {
        if (GameManager* gm = GameManager::inst.get()) gm->UpdateCoins(pending);
        Saved::Delete(Keys::PendingPrize);
    }
    dayCounter = Saved::Get(Keys::RewardDay, 0);
    ShowDay();
    // The claim buttons stay hidden until AnimateBox has set the amount they pay.
    ShowClaimButtons(false);
    Bind(buttonClaim, [this] { ClaimPrize(); });
    Bind(buttonDoubleClaim, [this] { WatchDoubleClaim(); });
    Bind(buttonGetNow, [this] { WatchGetNow(); });
    Bind(buttonClose, [this] { CloseBox(); });
    Bind(buttonCloseWindow, [this] { CloseBox(); });
    UpdateUI();
}

// The listener ids are kept for OnDisable to remove; without that, each new enabling would add
// another pair of listeners.
void PrizeBoxPanel::OnEnable() {
    if (PrizeCalendar* c = calendar.get()) {
        claimListener_ = c->onClaimPrize.Add([this](int) { ShowDay(); });
        initListener_ = c->onInitialize.Add([this] { UpdateUI(); });
    }
}

void PrizeBoxPanel::OnDisable() {
    if (PrizeCalendar* c = calendar.get()) {
        c->onClaimPrize.Remove(claimListener_);
        c->onInitialize.Remove(initListener_);
    }
    Show(claimParticle, false);
    // Pays at once when the panel is disabled while the cash is still flying, rather than leaving
    // it to the routine.
    SettleCash();
}

void PrizeBoxPanel::OnDestroy() {
    SettleCash();
}

void PrizeBoxPanel::FixedUpdate() {
    CheckTimeDifference();
}

// Before the prize is due this shows the closed box with the close and get-now buttons instead of
// the opening.
void PrizeBoxPanel::StartOpeningReward() {
    if (readyToClaim)
        StartRoutine("AnimateBox");
    else
        ResetBox();
}

void PrizeBoxPanel::SetBoxOpen(bool open) {
    if (!engine::Required(rewardContainer, *this, "rewardContainer")) return;
    if (auto* a = rewardContainer->GetComponent<engine::Animator>())
        if (a->HasParameter("BoxOpen")) a->SetBool("BoxOpen", open);
}

void PrizeBoxPanel::ShowClaimButtons(bool on) {
    ShowButton(buttonClaim, on);
    ShowButton(buttonDoubleClaim, on);
}

void PrizeBoxPanel::ResetBox() {
    // During a credit the icons belong to AnimateCash, which is still flying them to the counter.
    if (!crediting_) DropIcons();
    Show(RewardText, false);
    Show(rewardContainer, true);
    Show(claimParticle, true);
    SetBoxOpen(false);
    ShowButton(buttonClose, !readyToClaim);
    ShowButton(buttonGetNow, !readyToClaim);
    ShowClaimButtons(false);
}

// Called on every fixed tick. It moves the panel from waiting to ready; only Claim moves it back.
void PrizeBoxPanel::CheckTimeDifference() {
    PrizeCalendar* c = calendar.get();
    if (!engine::Required(c, *this, "calendar")) return;
    const auto remaining = c->Remaining();
    if (!readyToClaim) {
        if (remaining > std::chrono::seconds::zero()) {
            // The texts change once a second; writing them only then keeps the tick quiet.
            std::string left = PrizeCalendar::FormatRemaining(remaining);
            if (left != shownTime_) {
                // Written into the texts' own buffers: nothing is allocated once a second.
                if (textTimeDue)
                    textTimeDue->text.assign("Come back in ")
                        .append(left)
                        .append(" for your next reward");
                if (timeText) timeText->text.assign(left);
                shownTime_ = std::move(left);
            }
            Show(rewardAvailable, false);
        } else {
            readyToClaim = true;
            // The ready texts replace the countdown, so the remembered string no longer matches
            // what is shown. Clearing it makes the next countdown write its first text.
            shownTime_.clear();
            UpdateUI();
        }
    } else if (std::chrono::duration_cast<std::chrono::days>(remaining).count() < 0 &&
               dayCounter != 0) {
        // Due for a whole day without a claim: the streak starts again at day 1.
        UpdateUI();
        dayCounter = 0;
        ShowDay();
    }
}

// Writes only the ready state. While waiting, it just turns the particle off; the countdown texts
// come from CheckTimeDifference and the waiting buttons from ResetBox.
void PrizeBoxPanel::UpdateUI() {
    Show(rewardParticle, readyToClaim);
    if (!readyToClaim) return;
    screens::SetText(textTimeDue, "You can claim your reward!");
    screens::SetText(timeText, "Daily Reward");
    Show(rewardAvailable, true);
    ShowButton(buttonClose, false);
    ShowButton(buttonGetNow, false);
}

void PrizeBoxPanel::ShowDay() {
    // The counter is the number of days claimed, so the view shows the next one: 0 shows day 1
    // with entry 0. A counter of 8 is held as 7 in memory and 8 in the save, so the panel stays on
    // day 8 with entry 7.
    if (dayCounter >= 8) {
        dayCounter = 7;
        Saved::Set(Keys::RewardDay, 8);
    }
    if (PrizeDayView* view = dayView.get())
        if (PrizeCalendar* c = calendar.get()) view->Show(dayCounter + 1, c->Entry(dayCounter));
}

engine::Routine PrizeBoxPanel::AnimateBox() {
    DropIcons();
    PlaySound(SoundKey::s_reward);
    ShowDay();
    SetBoxOpen(true);
    // Taken before the wait, because a claim makes the calendar reload lastReward.
    const int index = calendar ? calendar->lastReward : 0;
    co_await engine::WaitSeconds{0.2f};
    rewardValue = calendar ? calendar->Entry(index).reward : rewardValue;
    if (RewardText && RewardText->childCount() > 0)
        if (auto* t = RewardText->GetChild(0)->GetComponent<engine::Text>())
            t->text = GameManager::ScoreShow(rewardValue);
    Show(RewardText, true);
    for (size_t i = 0; i < kIcons; ++i) {
        // Tested in each round because the nodes may go away during the waits; the rhythm of waits
        // and haptics runs on without them.
        if (cashImage && collectImage) {
            Node* icon =
                icons_.Launch(world(), *cashImage, coinSystem.get(), collectImage->position());
            // Launch copies the template's active state, so an icon from a hidden template must be
            // switched on here.
            icon->SetActive(true);
            cashIcons.emplace_back(icon);
            engine::Random& r = world().random();
            const Vector3 at = icon->position();
            const float dx = static_cast<float>(r.Range(-5, 5));
            const float dy = static_cast<float>(r.Range(-5, 5));
            engine::Tween::Move(icon, {at.x + dx, at.y + dy, at.z}, 0.3f);
        }
        co_await engine::WaitSeconds{0.1f};
        world().haptics().Play(engine::HapticKind::MediumImpact);
    }
    co_await engine::WaitSeconds{0.4f};
    Show(rewardContainer, false);
    // The buttons appear only now, when the burst is over and rewardValue holds this prize.
    ShowClaimButtons(true);
}

void PrizeBoxPanel::ClaimPrize() {
    Claim(false);
}

// Each press issues a new ticket, so only the reward of the latest request can still claim.
// Nothing is booked until that reward arrives.
void PrizeBoxPanel::WatchDoubleClaim() {
    if (!readyToClaim) return;
    GameConstants::revive = false;
    if (GameManager* gm = GameManager::inst.get())
        gm->ShowRewardedAds(screens::OnReward(*this, &PrizeBoxPanel::doubleAdvert_,
                                              [](PrizeBoxPanel& p) { p.ClaimDouble(); }));
}

void PrizeBoxPanel::ClaimDouble() {
    GameConstants::revive = false;
    Claim(true);
}

void PrizeBoxPanel::WatchGetNow() {
    GameConstants::revive = false;
    if (GameManager* gm = GameManager::inst.get())
        gm->ShowRewardedAds(screens::OnReward(*this, &PrizeBoxPanel::getNowAdvert_,
                                              [](PrizeBoxPanel& p) { p.GetNowReward(); }));
}

// Moves the calendar's clock 24 hours ahead: with 15 hours left, the remaining time becomes -9
// hours, due but short of the whole day that would end the streak. The one-second delay lets a
// fixed tick set readyToClaim first; without it, StartOpeningReward would only reset the box.
void PrizeBoxPanel::GetNowReward() {
    if (PrizeCalendar* c = calendar.get())
        c->debugTime += std::chrono::duration_cast<PrizeCalendar::Duration>(std::chrono::hours{24});
    UpdateUI();
    Invoke("StartOpeningReward", 1.f);
}

void PrizeBoxPanel::Claim(bool doubled) {
    // One claim per due prize, however many presses or rewards arrive.
    if (!readyToClaim || crediting_) return;
    ShowClaimButtons(false);
    // A plain claim voids a double-claim advert still running, so its late reward finds no valid
    // ticket.
    doubleAdvert_.Cancel();
    // The doubled claim's own row goes out here, after the guard, so that a reward arriving for
    // a prize already claimed reports nothing.
    if (doubled) Analytics::DailyPrizeDoubled();
    // Six claimed days become 7, and 7 become 8, where the count stays. It is raised before the
    // calendar's claim, whose signal makes ShowDay read it.
    dayCounter = dayCounter <= 6 ? dayCounter + 1 : 8;
    Saved::Set(Keys::RewardDay, dayCounter);
    if (PrizeCalendar* c = calendar.get()) c->ClaimPrize(dayCounter);
    // The amount is fixed here, so later changes to rewardValue do not alter what is paid: a prize
    // of 500 puts 500 in flight, or 1000 when doubled.
    inFlight_ = doubled ? rewardValue * 2 : rewardValue;
    crediting_ = true;
    // The coins are owed from the frame the day is spent, in the same commit.
    Saved::Set(Keys::PendingPrize, std::max(inFlight_, 0));
    StartRoutine(AnimateCash(doubled), "AnimateCash");
    // Cleared after the calendar has stored the new claim time; cleared earlier, a tick could find
    // the old time still due.
    readyToClaim = false;
    UpdateUI();
}

// With five icons the coins are credited after 0.5 + 0.5 + 5 x 0.1 + 1.1 = 2.6 seconds, and the
// panel is hidden half a second later.
engine::Routine PrizeBoxPanel::AnimateCash(bool doubled) {
    const int amount = doubled ? rewardValue * 2 : rewardValue;
    // Claim has already set crediting_ when it starts this routine; only a start by name books
    // here.
    if (!crediting_) {
        inFlight_ = amount;
        crediting_ = true;
        Saved::Set(Keys::PendingPrize, std::max(amount, 0));
    }
    SetBoxOpen(true);
    co_await engine::WaitSeconds{0.5f};
    if (RewardText && RewardText->childCount() > 0)
        if (auto* t = RewardText->GetChild(0)->GetComponent<engine::Text>())
            t->text = GameManager::ScoreShow(amount);
    Show(RewardText, true);
    Show(rewardContainer, false);
    co_await engine::WaitSeconds{0.5f};
    // By index, with a handle each time: the icon list may change while the routine waits.
    for (size_t i = 0; i < cashIcons.size(); ++i) {
        const engine::NodeRef icon = cashIcons[i];
        if (icon && coinSystem) {
            const Vector3 to = coinSystem->position();
            engine::Tween::Move(icon.get(), {to.x, to.y, icon->position().z}, 1.f);
            engine::Tween::RotateTo(icon.get(), coinSystem->eulerAngles(), 1.f);
        }
        co_await engine::WaitSeconds{0.1f};
    }
    PlaySound(SoundKey::s_addcash);
    world().haptics().Play(engine::HapticKind::MediumImpact);
    // Longer than the one-second flight, so the last icon has arrived before the icons are dropped
    // and the coins counted.
    co_await engine::WaitSeconds{1.1f};
    if (coinSystem) engine::Tween::ScaleFrom(coinSystem.get(), {0.3f, 0.3f, 0.f}, 0.25f);
    Show(RewardText, false);
    SettleCash();
    Show(claimParticle, false);
    if (GameManager* gm = GameManager::inst.get()) gm->UpdateBoostButtonUI();
    co_await engine::WaitSeconds{0.5f};
    if (GameManager* gm = GameManager::inst.get()) gm->HideDailyRewardpanel();
}

void PrizeBoxPanel::CloseBox() {
    // Icons of a running credit are left for SettleCash to take back.
    if (!crediting_) DropIcons();
    Show(canvas, false);
    if (GameManager* gm = GameManager::inst.get()) gm->HideDailyRewardpanel();
}

void PrizeBoxPanel::DropIcons() {
    icons_.LandAll(cashIcons);
}

// The flag is cleared before anything else, so the several callers together pay a claim once and
// later calls return at the first line.
void PrizeBoxPanel::SettleCash() {
    if (!crediting_) return;
    crediting_ = false;
    DropIcons();
    const int amount = inFlight_;
    inFlight_ = 0;
    GameManager* gm = GameManager::inst.get();
    if (!gm) return;  // the prize stays owed and is paid at the next start
    gm->UpdateCoins(amount);
    Saved::Delete(Keys::PendingPrize);
}

}  // namespace sugarloop
