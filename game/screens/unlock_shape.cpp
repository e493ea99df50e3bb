/*
 * Runs the bar that fills on the way to a new shape or hand and books the item once it is claimed.
 * SetButton picks the kind and the item, and StartDonutUnlock puts up the pictures and starts
 * UnlockDounut, which fills the bar and saves it. A full bar leads to the claim panel and
 * GetUnlockReward; otherwise BonusUnlock may swing the bar until WatchVideo freezes it and
 * GetReward keeps the value. The ways out meet in NextLevel, where leaving_ lets only one through.
 * The bar is stored as the part still missing, 1 for empty and 0 or less for full, so filling
 * counts down.
 */
#include "game/screens/unlock_shape.hpp"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.hpp"
#include "engine/core/world.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_position.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/game_manager.hpp"
#include "game/screens/store.hpp"
#include "game/state/game_constants.hpp"
#include "game/telemetry/analytics_events.hpp"
#include "game/telemetry/saved_progress.hpp"

namespace sugarloop {

using engine::Node;
using engine::Vector3;
using screens::Show;

namespace {

constexpr float kFillSlack = 0.001f;

// The C++ remainder keeps the sign of v, hence the second step: -1 gives 5, not -1. The default
// index 6 gives 0, the first item, while 5 lies past the end of a list of five sprites, which
// SetButton takes as nothing left of that kind.
int Mod6(int v) {
    return ((v % 6) + 6) % 6;
}

float SavedRender() {
    return Saved::Get(Keys::Render, 1.f);
}

void ShowNode(const engine::Handle<engine::RectPosition>& r, bool on) {
    if (r) r->node().SetActive(on);
}

void SetLocalY(const engine::Handle<engine::RectPosition>& r, float y) {
    if (!r) return;
    Vector3 p = r->node().localPosition();
    p.y = y;
    r->node().SetLocalPosition(p);
}

Vector3 LocalOf(const engine::Handle<engine::RectPosition>& r) {
    return r ? r->node().localPosition() : Vector3{};
}

// An index outside the list gives null, and StartDonutUnlock then leaves the picture as it was.
const engine::Sprite* At(const std::vector<engine::Sprite>& list, int i) {
    return i >= 0 && i < static_cast<int>(list.size()) ? &list[static_cast<size_t>(i)] : nullptr;
}

engine::Animator* AnimatorOf(const engine::NodeRef& n) {
    return n ? n->GetComponent<engine::Animator>() : nullptr;
}

// "Render_00" … "Render_04" name variants 0 to 4; anything else is the starting item.
int VariantOfSprite(const std::string& name) {
    static const char* const kNames[] = {"Render_00", "Render_01", "Render_02", "Render_03",
                                         "Render_04"};
    for (int k = 0; k < 5; ++k)
        if (name == kNames[k]) return k;
    return 5;
}

}  // namespace

std::string UnlockShape::PercentText(float points) {
    // Whole points, halves away from zero.
    return std::to_string(static_cast<long>(std::lround(points))) + "%";
}

// StartRoutine, Invoke and CancelInvoke in this class refer to these operations by string, so
// renaming one here means changing those strings too.
void UnlockShape::DeclareOperations(engine::Operations& ops) {
    ops.Call("SetButton", [this] { SetButton(); });
    ops.Call("WatchVideo", [this] { WatchVideo(); });
    ops.Call("ClaimReward", [this] { ClaimReward(); });
    ops.Call("StartNextLevel", [this] { StartNextLevel(); });
    ops.Call("NextLevel", [this] { NextLevel(false); });
    ops.Routine("UnlockDounut", [this] { return UnlockDounut(); });
    ops.Routine("BonusUnlock", [this] { return BonusUnlock(); });
    ops.Routine("ShakeButton", [this] { return ShakeButton(); });
}

// SetButton may switch kinds once per showing; the counter going back to 0 allows that again.
void UnlockShape::OnEnable() {
    recallCounter = 0;
}

void UnlockShape::OnDisable() {
    // A pending step to the next level belongs to this showing of the screen only.
    CancelInvoke("StartNextLevel");
    bonusAdvert_.Cancel();
    claimAdvert_.Cancel();
}

void UnlockShape::SetFill(float v) {
    if (renderImage) renderImage->SetFillAmount(v);
}

void UnlockShape::ShowPercent(float points) {
    // The last step may take the bar past full; it never reads more than 100 %.
    std::string text = PercentText(std::clamp(points, 0.f, 100.f));
    screens::SetText(buttonPercenttext, text);
    screens::SetText(shapePercentText, std::move(text));
}

void UnlockShape::SetButton() {
    leaving_ = false;
    // Each showing starts with an advert button that can be pressed.
    if (engine::Button* b = screens::ButtonOn(unlockButton)) b->interactable = true;
    // Runs at most twice. The first pass can find the saved kind used up, save the other one and
    // go round again, so that the kind, index and 3D model are all set up afresh from the saved
    // values.
    for (;;) {
        unlockingHand = Saved::Get(Keys::UnlockingHand, 0);
        const int s = Mod6(Saved::Get(Keys::UnlockIndex, 6));
        const int h = Mod6(Saved::Get(Keys::UnlockHandIndex, 6));

        m_stop = false;
        Show(skipButton, false);
        Show(unlockButton, false);
        Show(ui_ClaimPanel, false);
        ShowNode(startLine, false);
        ShowNode(endLine, false);
        renderValue = SavedRender();
        if (shapePercentText) shapePercentText->node().SetLocalPosition({0, 0, 0});

        Image3D = unlockingHand == 1 ? Hand3D : Shape3D;
        shapeIndex = unlockingHand == 1 ? h : s;
        if (Image3D) {
            const int count = Image3D->childCount();
            // Clears the models of both kinds, since an earlier showing may have left one active.
            // ShowClaimPanel later turns on only the child at shapeIndex.
            for (int k = 0; k < count; ++k)
                for (const engine::NodeRef& root : {Shape3D, Hand3D, Image3D})
                    if (root && k < root->childCount()) root->GetChild(k)->SetActive(false);
        }

        // On the second pass the kind has just been chosen, so the checks below are skipped and
        // the loop is sure to end.
        if (recallCounter != 0) {
            StartDonutUnlock();
            return;
        }
        const int last = static_cast<int>(shapes.size()) - 1;
        if (s <= last && h <= last) {
            StartDonutUnlock();
            return;
        }
        if (s > last && h > last) {
            NextLevel(false);  // nothing is left to unlock
            return;
        }
        // Exactly one kind is used up at this point, so the one that still has items is saved for
        // the next pass.
        Saved::Set(Keys::UnlockingHand, s > last ? 1 : 0);
        ++recallCounter;
    }
}

void UnlockShape::StartDonutUnlock() {
    const bool hand = unlockingHand == 1;
    if (shapeImage)
        if (const engine::Sprite* s = At(hand ? shapesHandBorder : shapesBorder, shapeIndex))
            shapeImage->SetSprite(*s);
    if (renderImage)
        if (const engine::Sprite* s = At(hand ? shapesHand : shapes, shapeIndex))
            renderImage->SetSprite(*s);
    const float render = SavedRender();
    SetFill(render);
    const float p = Percent(render);
    // A bar saved as full goes straight to the claim. That happens when UnlockDounut saved it but
    // NextLevel never ran to reset it.
    if (p < 100.f) {
        ShowPercent(p);
        StartRoutine("UnlockDounut");
    } else {
        ShowClaimPanel(true);
    }
    StartRoutine("ShakeButton");
}

engine::Routine UnlockShape::UnlockDounut() {
    float v = SavedRender();
    // One showing fills at most 0.39. From empty, the saved value goes 1, 0.61, 0.22 (0, 39, 78
    // points); the third fill has its floor raised to 0 and takes 15 steps of 0.015, ending near
    // -0.005, which counts as full.
    float floor = SavedRender() - 0.39f;
    if (floor <= 0.f) floor = 0.f;
    // The slack keeps single-float drift from adding a 27th step: 26 steps make 39 points. A bar
    // that fills to the end runs on while anything is left, so drift cannot leave it a hair
    // short of full (no claim, and no later level could fill it further).
    const float slack = floor > 0.f ? kFillSlack : 0.f;
    while (v > floor + slack) {
        SetFill(v);
        ShowPercent(Percent(v));
        v -= 0.015f;
        co_await engine::WaitSeconds{0.035f};
    }
    // The bar ends on the value it reached, not one step short of it.
    SetFill(v);
    ShowPercent(Percent(v));
    co_await engine::WaitSeconds{0.5f};
    Saved::Set(Keys::Render, v);

    const float p = Percent(SavedRender());
    if (p >= 100.f) {
        SetLocalY(startLine, 0.f);
        if (endLine) {
            const Vector3 s = LocalOf(startLine);
            endLine->node().SetLocalPosition({s.x, 0.f, s.z});
        }
        ShowNode(startLine, false);
        ShowNode(endLine, false);
        ShowClaimPanel(true);
    } else if (GameConstants::isRewardedAdReady) {
        // At 39 points the lower marker sits at 39 * 6.6 - 330 = -72.6. The upper one is 132
        // higher, which is 20 points at 6.6 per point, and the percent text goes halfway between
        // them.
        SetLocalY(startLine, StartLineY(p));
        ShowNode(startLine, true);
        SetLocalY(endLine, LocalOf(startLine).y + 132.f);
        ShowNode(endLine, true);
        if (shapePercentText) {
            const Vector3 s = LocalOf(startLine);
            shapePercentText->node().SetLocalPosition({s.x, s.y + 66.f, s.z});
        }
        StartRoutine("BonusUnlock");
    }
    // The buttons stay hidden until the new value is saved, so a press on skip cannot leave with
    // the old progress.
    Show(skipButton, true);
    Show(unlockButton, true);
}

engine::Routine UnlockShape::BonusUnlock() {
    const float top = SavedRender();
    float v = top;
    // The swing covers up to 19 points above the saved progress: from 0.61 it runs down to 0.42
    // and back, showing 39 to about 58 points. Near the end of the bar it stops at full.
    float bottom = SavedRender() - 0.19f;
    if (bottom < 0.f) bottom = 0.f;
    for (;;) {
        while (v > bottom) {
            ShowPercent(Percent(v));
            SetFill(v);
            renderValue = v;
            // Once m_stop is set, v no longer moves and the loop keeps redrawing the same value,
            // so renderValue still holds the stopping point when GetReward reads it.
            if (!m_stop) v -= 0.01f;
            co_await engine::WaitSeconds{0.03f};
        }
        while (v < top) {
            ShowPercent(99.f - v * 100.f);
            SetFill(v);
            renderValue = v;
            if (!m_stop) v += 0.01f;
            co_await engine::WaitSeconds{0.03f};
        }
        co_await engine::WaitSeconds{0.05f};
        if (m_stop) {
            if (Percent(v) >= 100.f) {
                renderValue = 0.f;
                SetFill(0.f);
            }
            co_return;
        }
    }
}

// Ends by itself at the first round that finds the button disabled, which WatchVideo sees to. The
// wait is longer than the 2 second punch, so punches do not overlap.
engine::Routine UnlockShape::ShakeButton() {
    for (;;) {
        engine::Button* b = screens::ButtonOn(unlockButton);
        if (!b || !b->interactable) co_return;
        engine::Tween::PunchScale(unlockButton.get(), {0.1f, 0.1f, 0.1f}, 2.f);
        co_await engine::WaitSeconds{2.5f};
    }
}

void UnlockShape::ShowClaimPanel(bool chooseNextKind) {
    if (claimImage && renderImage) claimImage->SetSprite(renderImage->GetSprite());
    if (Image3D && shapeIndex >= 0 && shapeIndex < Image3D->childCount())
        Image3D->GetChild(shapeIndex)->SetActive(true);
    Show(ui_ClaimPanel, true);
    // This changes only the saved kind, for the next showing. The member unlockingHand keeps the
    // kind on display, and GetUnlockReward depends on that to book the item in the right list.
    if (chooseNextKind) UpdateNewShapeToOpen();
}

// While both kinds have items left they take turns; once one is used up, the other is chosen every
// time.
void UnlockShape::UpdateNewShapeToOpen() {
    const int s = Mod6(Saved::Get(Keys::UnlockIndex, 6));
    const int h = Mod6(Saved::Get(Keys::UnlockHandIndex, 6));
    if (s > static_cast<int>(shapes.size()) - 1)
        Saved::Set(Keys::UnlockingHand, 1);
    else if (h > static_cast<int>(shapesHand.size()) - 1)
        Saved::Set(Keys::UnlockingHand, 0);
    else
        Saved::Set(Keys::UnlockingHand, Saved::Get(Keys::UnlockingHand, 0) == 0 ? 1 : 0);
}

// m_stop does two jobs: it freezes the swing in BonusUnlock and turns away a second press.
void UnlockShape::WatchVideo() {
    if (m_stop) return;
    m_stop = true;
    if (engine::Button* b = screens::ButtonOn(unlockButton)) b->interactable = false;
    if (GameManager* gm = GameManager::inst.get())
        gm->ShowRewardedAds(screens::OnReward(*this, &UnlockShape::bonusAdvert_,
                                              [](UnlockShape& u) { u.GetReward(); }));
}

void UnlockShape::GetReward() {
    if (leaving_) return;
    Analytics::ShapeUnlockClaimed(Analytics::ShapeClaim::Percent);
    // Anything still missing is saved, and the next level fills on from there. An empty remainder
    // means the swing stopped at full, so the item can be claimed at once.
    if (renderImage && renderImage->fillAmount() > 0.f) {
        SetFill(renderValue);
        Saved::Set(Keys::Render, renderValue);
        Invoke("StartNextLevel", 1.f);
    } else {
        ShowClaimPanel(false);
    }
}

void UnlockShape::ClaimReward() {
    GameConstants::revive = false;
    if (GameManager* gm = GameManager::inst.get())
        gm->ShowRewardedAds(screens::OnReward(*this, &UnlockShape::claimAdvert_,
                                              [](UnlockShape& u) { u.GetUnlockReward(); }));
}

void UnlockShape::GetUnlockReward() {
    if (leaving_) return;
    Analytics::ShapeUnlockClaimed(Analytics::ShapeClaim::Shape);
    const int k = VariantOfSprite(renderImage ? renderImage->sprite : std::string{});
    // The store counts the starting item as 0 and the others from 1, so Render_00 (variant 0) is
    // item 1, Render_04 is item 5, and variant 5 is item 0.
    const int item = k < 5 ? k + 1 : 0;
    const bool hand = unlockingHand == 1;
    Saved::Set(hand ? Keys::Hand : Keys::Shape, k);
    // The store shows the claimed item as the selected one (opening it selects that again).
    Saved::Set(hand ? Keys::SelectedHand : Keys::SelectedShape, item);
    if (Store* store = tempStore.get()) {
        if (hand)
            store->UpdateUnlockedHands(item);
        else
            store->UpdateUnlockedShapes(item);
    }
    if (Image3D) {
        // The animator is off while the tweens move the model; NextLevel turns it on again.
        if (engine::Animator* a = AnimatorOf(Image3D)) a->SetEnabled(false);
        engine::Tween::PunchRotation(Image3D.get(), {0.f, 0.f, 60.f}, 1.8f);
        engine::Tween::PunchScale(Image3D.get(), {0.2f, 0.2f, 0.f}, 1.8f);
    }
    // Needed even though NextLevel resets a full bar: after a bonus stop at full, the saved value
    // is still the one from before the swing, above 0, and would carry over to the next item.
    Saved::Set(Keys::Render, 1.f);
    GameConstants::revive = false;
    Saved::Set(Keys::CanShowTutorial, 0);
    Invoke("StartNextLevel", 1.f);
}

void UnlockShape::StartNextLevel() {
    NextLevel(false);
}

void UnlockShape::NextLevel(bool changeShape) {
    // One completion per showing: the skip button and a pending step after a reward can both
    // ask for it.
    if (leaving_) return;
    leaving_ = true;
    CancelInvoke("StartNextLevel");
    GameConstants::revive = false;
    if (engine::Animator* a = AnimatorOf(Image3D)) a->SetEnabled(true);
    const float r = SavedRender();
    Saved::Set(Keys::Render, r);
    // A full bar starts again from empty even when its item was not claimed. This is settled
    // before LevelComplete hands control to the game manager.
    if (r <= 0.f) Saved::Set(Keys::Render, 1.f);
    if (GameManager* gm = GameManager::inst.get()) gm->LevelComplete();
    if (changeShape)
        if (Store* store = tempStore.get()) {
            store->UpdateUnlockedShapes(0);
            store->UpdateUnlockedHands(0);
        }
}

}  // namespace sugarloop
