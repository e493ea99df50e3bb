/*
 * Plays the menus by looking at the visible panels and pressing their buttons at the centre of
 * their rectangles. Each handler first calls Look, which starts a reaction delay when a different
 * node comes up, then waits for Ready and ends in Tap, which sets the next delay and logs the
 * action. The handlers keep no loop of their own: they are called again before later frames and
 * resume from the member flags. Random choices come from one seeded generator, so adding, removing
 * or reordering a draw changes the choices after it.
 */
#include "app/autoplay/screen_player.hpp"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "engine/core/world.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/rect_position.hpp"
#include "engine/ui/ui_query.hpp"
#include "game/flow/game_manager.hpp"
#include "game/screens/win_multiplier.hpp"

namespace sim {

using engine::Node;
using sugarloop::GameManager;

namespace {

constexpr double kBetweenTaps = 0.4;     // seconds from one tap to the next
constexpr double kAdvertPatience = 0.8;  // how long it waits for an advert before going on

bool Shown(const Node* n) {
    return n && n->activeInHierarchy();
}
bool Shown(const engine::NodeRef& n) {
    return Shown(n.get());
}

// The first node of that name below `root` (depth first), shown or not.
Node* Find(Node* root, std::string_view name) {
    return root ? root->FindBelow(name) : nullptr;
}

bool Pressable(const Node* n) {
    if (!Shown(n)) return false;
    auto* b = n->GetComponent<engine::Button>();
    return b && b->IsInteractable();
}

}  // namespace

ScreenPolicy ParseScreenPolicy(const std::string& text) {
    if (text == "plain") return ScreenPolicy::Plain;
    if (text == "player") return ScreenPolicy::Player;
    throw std::invalid_argument("screens: \"" + text + "\" is neither plain nor player");
}

ScreenPlayer::ScreenPlayer(ScreenPolicy policy, uint64_t seed)
    : policy_(policy), rng_(seed ^ 0x5ca1ab1e5eedULL) {}

std::vector<std::string> ScreenPlayer::TakeActions() {
    // The swap leaves actions_ empty, so an action is handed out once.
    std::vector<std::string> out;
    out.swap(actions_);
    return out;
}

bool ScreenPlayer::Ready(const engine::World& w) const {
    return w.time() >= readyAt_;
}

void ScreenPlayer::Look(const engine::World& w, const void* screen, double seconds) {
    if (looking_ == screen) return;
    looking_ = screen;
    readyAt_ = std::max(readyAt_, w.time() + seconds);
    triedAdvert_ = false;
    advertTapped_ = false;
}

// The delay and the log entry follow only a press that went through. On false nothing has changed,
// so the caller may try another button in the same call.
bool ScreenPlayer::Tap(engine::World& w, Node* button, const char* action) {
    if (!Pressable(button)) return false;
    auto* rect = button->GetComponent<engine::RectPosition>();
    if (!rect || !engine::ui::Press(w, rect->ScreenRect().center())) return false;
    readyAt_ = w.time() + kBetweenTaps;
    if (action) actions_.emplace_back(action);
    return true;
}

bool ScreenPlayer::Busy(const GameManager& gm) const {
    return Shown(gm.ui_winMultiplier) || Shown(gm.ui_unlockShape) || Shown(gm.ui_Store) ||
           Shown(gm.ui_dailyRewardPanel) || Shown(gm.ui_BonusPlayUI);
}

// The order decides which panel is answered when several are shown, and one handler at most runs
// per call. A panel added to Busy needs a branch here too, or it would be reported as busy and
// never answered.
void ScreenPlayer::Answer(engine::World& w, GameManager& gm) {
    if (Shown(gm.ui_unlockShape))
        AnswerUnlock(w, gm);
    else if (Shown(gm.ui_winMultiplier))
        AnswerWin(w, gm);
    else if (Shown(gm.ui_Store))
        AnswerStore(w, gm);
    else if (Shown(gm.ui_dailyRewardPanel))
        AnswerPrize(w, gm);
    else if (Shown(gm.ui_BonusPlayUI))
        AnswerBonus(w, gm);
}

// An advert button: the seeded player sometimes presses it once per showing; afterwards it
// gives the advert a moment before it goes on without it.
bool ScreenPlayer::TryAdvert(engine::World& w, Node* button, float chance, const char* action) {
    // triedAdvert_ is set before the draw, so a lost draw or a failed tap also uses up the one
    // attempt of this showing. True tells the caller to leave the other buttons alone: after a tap
    // at 20.0 that holds until 20.8. The plain policy makes no draw and gets false.
    if (policy_ == ScreenPolicy::Player && !triedAdvert_) {
        triedAdvert_ = true;
        if (Chance(chance) && Tap(w, button, action)) {
            advertTapped_ = true;
            triedAt_ = w.time();
            return true;
        }
    }
    return advertTapped_ && w.time() - triedAt_ < kAdvertPatience;
}

void ScreenPlayer::AnswerWin(engine::World& w, GameManager& gm) {
    Node* panel = gm.ui_winMultiplier.get();
    // Has to run before Look, which overwrites looking_ and with it the sign that this is a new
    // showing.
    if (looking_ != panel) winChoice_.clear();
    Look(w, panel, 0.6);
    if (!Ready(w)) return;
    auto* win = panel->GetComponent<sugarloop::WinMultiplier>();
    if (win && win->once) return;  // the cash is on its way
    if (TryAdvert(w, Find(panel, "MultiplyButton"), 0.4f, "multiply")) {
        winChoice_ = "multiply";
        return;
    }
    // Reached after a multiply tap too, once the patience has run out with the panel still
    // waiting; the choice then changes to "collect".
    if (Tap(w, Find(panel, "CollectButton"), "collect")) winChoice_ = "collect";
}

void ScreenPlayer::AnswerUnlock(engine::World& w, GameManager& gm) {
    Node* panel = gm.ui_unlockShape.get();
    // The claim view sits inside the unlock panel but is looked at as a screen of its own, so it
    // gets its own delay and its own advert attempt.
    Node* claim = Find(panel, "ClaimPanel");
    if (Shown(claim)) {
        Look(w, claim, 0.6);
        if (!Ready(w)) return;
        // A granted claim moves on by itself a second later.
        if (TryAdvert(w, Find(claim, "ClaimButton"), 0.5f, "claim")) return;
        // TryAdvert stops holding after 0.8 s, and this stretches the wait for a tapped advert to
        // 1.6 s: after a tap at 5.0, NoThanks is not pressed before 6.6.
        if (advertTapped_ && w.time() - triedAt_ < 1.6) return;
        Tap(w, Find(claim, "NoThanks"), "leave");
        return;
    }
    Look(w, panel, 0.4);
    Node* skip = Find(panel, "SkipButton");
    if (!Shown(skip) || !Ready(w)) return;  // still filling
    if (TryAdvert(w, Find(panel, "UnlockButton"), 0.35f, "bonus_progress")) return;
    if (advertTapped_ && w.time() - triedAt_ < 1.6) return;
    Tap(w, skip, "leave");
}

void ScreenPlayer::AnswerStore(engine::World& w, GameManager& gm) {
    Node* panel = gm.ui_Store.get();
    Node* useNow = Find(panel, "UseNowPanel");
    Node* tutorial = Find(panel, "TutorialPanel");
    // The two inner panels are answered before the store itself. Coming back from one of them
    // counts as a new look at the store, with a fresh 0.8 s delay.
    if (Shown(useNow)) {
        Look(w, useNow, 0.8);
        if (!Ready(w)) return;
        if (Chance(0.7f))
            Tap(w, Find(useNow, "Use"), "use");
        else
            Tap(w, Find(useNow, "Later"), "later");
        return;
    }
    if (Shown(tutorial)) {
        Look(w, tutorial, 0.6);
        if (!Ready(w)) return;
        if (!Tap(w, Find(tutorial, "TutorialCashButton"), "store_cash"))
            Tap(w, Find(tutorial, "TutorialCloseButton"), "store_close");
        return;
    }
    Look(w, panel, 0.8);
    if (!Ready(w)) return;
    // One visit is spread over several calls: perhaps the hands tab, then a purchase, then perhaps
    // a selection, then Close. Each flag is set before its tap, so a step whose button cannot be
    // pressed is not repeated and the visit still reaches Close.
    if (!storeDone_) {
        if (!storeHands_ && Chance(0.4f)) {
            storeHands_ = true;
            Tap(w, Find(panel, "HandsTab"), "store_hands");
            return;
        }
        storeDone_ = true;
        if (Tap(w, Find(panel, "CashButton"), "store_cash")) return;
        if (policy_ == ScreenPolicy::Player && Chance(0.5f) &&
            Tap(w, Find(panel, "FreeButton"), "store_advert"))
            return;
    }
    if (!storeSelected_) {
        storeSelected_ = true;
        // Selection follows the tab chosen earlier in the visit, and only items that can be
        // pressed right now are candidates.
        Node* items = Find(panel, storeHands_ ? "HandItems" : "ShapeItems");
        std::vector<Node*> open;
        if (items)
            for (Node* item : items->children())
                if (Pressable(item)) open.push_back(item);
        if (!open.empty() && Chance(0.5f)) {
            // With three candidates the bounds are 0 and 3, so this relies on Range leaving out
            // its upper end.
            Node* pick = open[static_cast<size_t>(rng_.Range(0, static_cast<int>(open.size())))];
            Tap(w, pick, storeHands_ ? "select_hand" : "select_shape");
            return;
        }
    }
    Tap(w, Find(panel, "Close"), "store_close");
}

void ScreenPlayer::AnswerPrize(engine::World& w, GameManager& gm) {
    Node* panel = gm.ui_dailyRewardPanel.get();
    Look(w, panel, 0.6);
    if (!Ready(w)) return;
    Node* claim = Find(panel, "Claim");
    Node* now = Find(panel, "GetNow");
    if (Shown(claim)) {
        if (TryAdvert(w, Find(panel, "DoubleClaim"), 0.4f, "prize_double")) return;
        Tap(w, claim, "prize");
        return;
    }
    if (Shown(now)) {
        if (TryAdvert(w, now, 0.3f, "prize_now")) return;
        if (advertTapped_ && w.time() - triedAt_ < 1.6) return;  // the box opens a second later
        Tap(w, Find(panel, "Close"), "prize_close");
    }
    // Otherwise the box is opening or the cash is flying.
}

void ScreenPlayer::AnswerBonus(engine::World& w, GameManager& gm) {
    Node* panel = gm.ui_BonusPlayUI.get();
    Look(w, panel, 0.6);
    if (!Ready(w)) return;
    if (TryAdvert(w, Find(panel, "PlayBonus"), 0.4f, "bonus_level")) return;
    Tap(w, Find(panel, "Skip"), "bonus_skip");
}

// Draws the whole plan on the first call after NewStartScreen, then works through it in a fixed
// order. Each wish is cleared before its tap, so a button that cannot be pressed is skipped and
// the next wish is tried in the same call. A successful tap returns false, and true comes only
// when no wish is left.
bool ScreenPlayer::PrepareStart(engine::World& w, GameManager& gm) {
    if (!planned_) {
        planned_ = true;
        looking_ = nullptr;
        // The address of planned_ stands for the start screen, as no node can share it. looking_
        // is cleared first because the previous start screen used the same address.
        Look(w, &planned_, 0.5);
        const bool player = policy_ == ScreenPolicy::Player;
        // A chance is drawn only if the button is shown, so what is on the screen affects how many
        // random numbers are used.
        wantPrize_ = player && Shown(gm.button_dailyReward) && Chance(0.7f);
        wantStore_ = player && Shown(gm.button_Store) && Chance(0.5f);
        const engine::NodeRef* boosts[] = {&gm.ui_IncreaseSpeed, &gm.ui_IncreaseScore,
                                           &gm.ui_Shield};
        for (int i = 0; i < 3; ++i) wantBoost_[i] = player && Shown(*boosts[i]) && Chance(0.3f);
        wantMagnet_ = player && Shown(gm.ui_magnetButton) && Chance(0.5f);
    }
    if (policy_ == ScreenPolicy::Plain) return true;
    if (!Ready(w)) return false;
    if (wantPrize_) {
        wantPrize_ = false;
        if (Tap(w, gm.button_dailyReward.get(), "open_prize")) return false;
    }
    if (wantStore_) {
        wantStore_ = false;
        // The flags last across calls, so a new store visit has to start with all three cleared.
        storeDone_ = storeSelected_ = storeHands_ = false;
        if (Tap(w, gm.button_Store.get(), "open_store")) return false;
    }
    const std::pair<const engine::NodeRef*, const char*> boosts[] = {
        {&gm.ui_IncreaseSpeed, "boost_speed"},
        {&gm.ui_IncreaseScore, "boost_score"},
        {&gm.ui_Shield, "boost_shield"}};
    for (int i = 0; i < 3; ++i)
        if (wantBoost_[i]) {
            wantBoost_[i] = false;
            if (Tap(w, boosts[i].first->get(), boosts[i].second)) return false;
        }
    if (wantMagnet_) {
        wantMagnet_ = false;
        if (Tap(w, gm.ui_magnetButton.get(), "magnet")) return false;
    }
    return true;
}

ScreenPlayer::FailChoice ScreenPlayer::AnswerFail(engine::World& w, GameManager& gm) {
    Node* panel = gm.ui_levelFail.get();
    Look(w, panel, 0.7);
    Node* revive = Find(panel, "RevivePanel");
    if (Shown(revive)) {
        // The decision is drawn once per offer and kept while the panel stays up; a draw before
        // each frame would make a revive almost certain. After one revive in a run, later offers
        // are declined without a draw.
        if (!failDecided_) {
            failDecided_ = true;
            failRevive_ = policy_ == ScreenPolicy::Player && !revivedThisRun_ && Chance(0.6f);
        }
        if (!failRevive_) return FailChoice::GiveUp;  // the countdown runs out
        if (!Ready(w)) return FailChoice::Wait;
        if (Tap(w, Find(revive, "Revive"), "revive")) {
            revivedThisRun_ = true;
            failDecided_ = false;
            // Forgetting the panel makes a second fail in the same run wait the full 0.7 s again.
            looking_ = nullptr;
            return FailChoice::Revive;
        }
        return FailChoice::Wait;
    }
    failDecided_ = false;
    return Shown(Find(panel, "GameOverPanel")) ? FailChoice::GiveUp : FailChoice::Wait;
}

bool ScreenPlayer::TapRetry(engine::World& w, GameManager& gm) {
    Node* panel = gm.ui_levelFail.get();
    Node* over = Find(panel, "GameOverPanel");
    if (!Shown(over)) return false;
    // Keyed on the game-over view, whereas AnswerFail looks at the whole fail panel. Alternating
    // the two calls would restart the delay each time.
    Look(w, over, 0.5);
    if (!Ready(w)) return false;
    // No action name is passed, so a retry does not appear in TakeActions.
    return Tap(w, Find(over, "Retry"), nullptr);
}

}  // namespace sim
