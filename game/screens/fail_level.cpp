/*
 * Picks one of two views each time the panel is enabled, from an advert flag read once at that
 * moment. With an advert ready, a routine drains the fill bar and ends in ShowGameOver; otherwise
 * OnEnable goes there directly.
 */
#include "game/screens/fail_level.hpp"

#include "engine/anim/animator.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "game/flow/game_manager.hpp"
#include "game/screens/screen_util.hpp"
#include "game/state/game_constants.hpp"

namespace sugarloop {

namespace {

// Null when the button is unset or has fewer than two children; the count is checked before child
// 1 is fetched.
engine::Button* SwitchedButton(const engine::Handle<engine::Button>& revive) {
    if (!revive || revive->node().childCount() < 2) return nullptr;
    return revive->node().GetChild(1)->GetComponent<engine::Button>();
}

}  // namespace

void FailLevel::DeclareOperations(engine::Operations& ops) {
    ops.Routine("ShowRetryButton", [this] { return ShowRetryButton(); });
}

void FailLevel::OnEnable() {
    const bool ready = GameConstants::isRewardedAdReady;
    if (engine::Button* b = SwitchedButton(reviveBtn)) b->interactable = ready;
    if (reviveBtnAnimator) reviveBtnAnimator->SetEnabled(ready);
    if (ready) {
        screens::Show(revivePanel, true);
        screens::Show(gameOverPanel, false);
        StartRoutine("ShowRetryButton");
    } else {
        ShowGameOver();
    }
}

void FailLevel::ShowGameOver() {
    screens::Show(revivePanel, false);
    screens::Show(gameOverPanel, true);
    if (GameManager* gm = GameManager::inst.get()) gm->ShowInterstitialAd();
}

engine::Routine FailLevel::ShowRetryButton() {
    int timer = 5;
    float val = 1.f, mark = 1.f;
    if (reviveFill) reviveFill->SetFillAmount(val);
    // Each round drains about 0.2 in steps of 0.01 every 0.05 s, so roughly 20 steps or one
    // second; five rounds empty the bar. A round's end waits for nothing, it only moves the mark.
    while (timer >= 1) {
        if (val > 0.f && val > mark - 0.2f) {
            co_await engine::WaitSeconds{0.05f};
            val -= 0.01f;
            if (reviveFill) reviveFill->SetFillAmount(val);
        } else {
            mark = val;
            timer -= 1;
        }
    }
    ShowGameOver();
}

}  // namespace sugarloop
