/*
 * Shows either the shapes or the hands and unlocks a locked item for coins or an advert. Activate
 * loads the save, fills Item from the open list, redraws the locks and applies the saved choice.
 * Both ways of paying meet in UnlockDounut, which saves the item and opens the use-now panel;
 * m_Pressed then turns further requests away until UseDonut or SkipUse. UpdateUnlockedShapes and
 * UpdateUnlockedHands book an unlock without touching the panel.
 */
#include "game/screens/store.hpp"

#include <algorithm>

#include "engine/anim/animator.hpp"
#include "engine/audio/haptics.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/game_manager.hpp"
#include "game/state/game_constants.hpp"
#include "game/telemetry/analytics_events.hpp"

namespace sugarloop {

using engine::Node;
using screens::Show;

namespace {

GameManager* GM() {
    return GameManager::inst.get();
}

// An unset node or an index outside its children is ignored, so callers need not know how many
// children an item has.
void ShowChild(const engine::NodeRef& n, int index, bool on) {
    if (n && index >= 0 && index < n->childCount()) n->GetChild(index)->SetActive(on);
}

void SetItemButton(const engine::NodeRef& item, bool interactable) {
    if (engine::Button* b = screens::ButtonOn(item)) b->interactable = interactable;
}

// The item's picture is on child 1; an item without one yields an empty sprite.
engine::Sprite ItemSprite(const engine::NodeRef& item) {
    if (!item || item->childCount() < 2) return {};
    auto* image = item->GetChild(1)->GetComponent<engine::Image>();
    return image ? image->GetSprite() : engine::Sprite{};
}

// The count is capped at the node's own children, so one row's count may be used on a shorter row.
void HideChildren(const engine::NodeRef& n, int count) {
    if (!n) return;
    for (int k = 0; k < count && k < n->childCount(); ++k) n->GetChild(k)->SetActive(false);
}

bool ValidItem(int index) {
    return index >= 0 && index < Store::kItems;
}

}  // namespace

// A tier outside the table gets the first or the last price.
int Store::PriceAt(int tier) {
    return kPrices[static_cast<size_t>(std::clamp(tier, 0, static_cast<int>(kPrices.size()) - 1))];
}

int Store::NextTier(int tier) {
    return std::min(tier + 1, kLastTier);
}

// Item 0 maps to variant 5 and the others to one less than their index, so item 3 gives 2.
int Store::VariantOfItem(int item) {
    return item == 0 ? 5 : item - 1;
}

void Store::DeclareOperations(engine::Operations& ops) {
    ops.Call("ShowShapePanel", [this] { ShowShapePanel(); });
    ops.Call("ShowHandPanel", [this] { ShowHandPanel(); });
    ops.Call("ShowBoxesPanel", [this] { ShowBoxesPanel(); });
    ops.Call("UnlockWithCash", [this] { UnlockWithCash(0); });
    // -1 asks for a random locked item; 3 and 5 name the item itself.
    ops.Call("WatchVideo", [this] { WatchVideo(-1); });
    ops.Call("WatchVideo3", [this] { WatchVideo(3); });
    ops.Call("WatchVideo5", [this] { WatchVideo(5); });
    ops.Call("UseDonut", [this] { UseDonut(); });
    ops.Call("SkipUse", [this] { SkipUse(); });
    for (int i = 0; i < kItems; ++i) {
        ops.Call("SelectDounut" + std::to_string(i), [this, i] { SelectDounut(i); });
        ops.Call("SelectHand" + std::to_string(i), [this, i] { SelectHand(i); });
    }
}

// The lists must hold the saved state whenever the unlock screen books a claim, also before the
// panel was ever opened.
void Store::Awake() {
    LoadSavedLists();
}

void Store::OnEnable() {
    Activate();
}

// Replaces both lists in memory with the saved ones, dropping any change that was not saved.
void Store::LoadSavedLists() {
    unlockedShapes = Saved::ReadUnlocks(Keys::Shapes);
    unlockedHands = Saved::ReadUnlocks(Keys::Hands);
}

void Store::Activate() {
    LoadSavedLists();
    priceIndex = Saved::Get(Keys::ShapePrice, 1);

    Show(ui_tutorialPanel, false);
    adWatched = false;
    AdsManager = world().Find("AdsManager", true);
    // Slots the open list does not fill stay null, and the item helpers skip those; nothing of the
    // other list remains.
    Item.fill(nullptr);

    GameManager* gm = GM();
    const bool tutorial = gm && gm->showTutorial;
    // The tutorial runs on the shapes, so it overrides the list chosen before.
    if (tutorial) showingHands = false;

    // Shown before UpdateStoreUI, which hides both again when nothing is left to unlock.
    Show(CashButton, true);
    Show(FreeButton, true);

    const engine::NodeRef& items = showingHands ? handItems : shapeItems;
    Show(ui_HandButton, showingHands);
    Show(ui_DonutButton, !showingHands);
    ui_Image3D = showingHands ? ui_useHand3D : ui_useImage3D;
    ui_Show3D = showingHands ? ui_ShowHand3D : ui_ShowImage3D;
    Show(shapeItems, !showingHands);
    Show(handItems, showingHands);
    indexCount = Saved::Get(showingHands ? Keys::UnlockHandIndex : Keys::UnlockIndex, 0);
    if (items)
        for (int i = 0; i < kItems && i < items->childCount(); ++i) Item[i] = items->GetChild(i);

    if (indexCount >= kItems) indexCount = kItems - 1;

    // Must come before the selection: it draws every item as unselected and would wipe the mark
    // that Select sets.
    UpdateStoreUI();

    selectedShape = Saved::Get(Keys::SelectedShape, 0);
    selectedHand = Saved::Get(Keys::SelectedHand, 0);
    if (showingHands)
        SelectHand(selectedHand);
    else
        SelectDounut(selectedShape);

    m_Pressed = false;
    if (tutorial) {
        screens::SetInteractable(TutorialCloseButton, false);
        Show(ui_tutorialPanel, true);
    }

    Show(ui_useNowPanel, false);
    Show(ui_Show3D, true);
    if (ui_Image3D) HideChildren(ui_Image3D, ui_Image3D->childCount());
}

void Store::ShowShapePanel() {
    Show(ui_DonutButton, true);
    Show(ui_HandButton, false);
    // Set before Activate, which reads it to choose the nodes, the saved keys and the item to
    // select.
    showingHands = false;
    Activate();
}

void Store::ShowHandPanel() {
    Show(ui_HandButton, true);
    Show(ui_DonutButton, false);
    showingHands = true;
    Activate();
}

void Store::ShowBoxesPanel() {
    Show(ui_DonutButton, false);
    Show(ui_HandButton, false);
    Show(CashButton, true);
    Show(FreeButton, true);
}

// First draws all items as locked, then opens the unlocked ones and collects the rest in tempList,
// from which random unlocks are drawn. Child 2 shows on locked items, child 0 on the selected one.
// Item 0 is left looking locked here, and the next Select opens it.
void Store::UpdateStoreUI() {
    tempList.clear();
    for (const engine::NodeRef& item : Item) {
        SetItemButton(item, false);
        ShowChild(item, 0, false);
        ShowChild(item, 2, true);
    }
    const UnlockList& list = OpenList();
    // An unlocked item stores its own index and a locked one 0, so the list 0, 1, 0, 3 leaves item
    // 2 locked. Item 0 cannot be told apart this way and is left out of the loop.
    for (int j = 1; j < kItems; ++j) {
        if (list[static_cast<size_t>(j)] != 0) {
            SetItemButton(Item[j], true);
            ShowChild(Item[j], 0, false);
            ShowChild(Item[j], 2, false);
        } else {
            tempList.push_back(j);
        }
    }
    const int price = PriceAt(priceIndex);
    if (CashButton) {
        if (CashButton->childCount() > 0)
            if (auto* t = CashButton->GetChild(0)->GetComponent<engine::Text>())
                t->text = GameManager::ScoreShow(price);
        SetItemButton(CashButton, Saved::Get(Keys::Coins, 0) >= price);
    }
    if (tempList.empty()) {
        Show(CashButton, false);
        Show(FreeButton, false);
    }
}

void Store::SelectDounut(int index) {
    Select(index, false);
}

void Store::SelectHand(int index) {
    PlaySound(SoundKey::s_stackAdd);
    Select(index, true);
}

void Store::Select(int index, bool hands) {
    if (!ValidItem(index)) {
        engine::Log::Error("Store: no item {} to select", index);
        return;
    }
    Saved::Set(hands ? Keys::SelectedHand : Keys::SelectedShape, index);
    // Remembered as well, so that skipping the use-now panel goes back to this choice.
    (hands ? selectedHand : selectedShape) = index;
    // Locked entries hold 0 and so lead to item 0, which is how that item gets opened.
    for (int v : hands ? unlockedHands : unlockedShapes) {
        if (!ValidItem(v)) continue;
        SetItemButton(Item[v], true);
        ShowChild(Item[v], 2, false);
        ShowChild(Item[v], 0, false);
    }
    // Follows the loop, which has just enabled this item too; the selected item cannot be pressed
    // again.
    SetItemButton(Item[index], false);
    ShowChild(Item[index], 2, false);
    ShowChild(Item[index], 0, true);
    if (ui_showImage)
        if (auto* image = ui_showImage->GetComponent<engine::Image>()) {
            image->SetSprite(ItemSprite(Item[index]));
            image->preserveAspect = true;
        }
    if (ui_Show3D) {
        const int count = ui_Show3D->childCount();
        // Both rows are cleared, because the open one may have been switched since the last
        // selection.
        HideChildren(ui_ShowImage3D, count);
        HideChildren(ui_ShowHand3D, count);
        ShowChild(ui_Show3D, index, true);
    }
    // The selected keys keep the item's index for this screen, while these keep its variant. It is
    // saved before the manager is told to change.
    Saved::Set(hands ? Keys::Hand : Keys::Shape, VariantOfItem(index));
    if (GameManager* gm = GM()) {
        if (hands)
            gm->ChangeHand();
        else
            gm->ChangeDonutShape();
    }
}

void Store::UnlockWithCash(int) {
    // While the use-now panel waits, a request changes nothing: the panel selects the item it
    // shows.
    if (m_Pressed || tempList.empty()) return;
    // Picks among the locked items of the open list. The pick is made before the price check, but
    // without enough coins nothing is unlocked or paid.
    indexCount =
        tempList[static_cast<size_t>(world().random().Range(0, static_cast<int>(tempList.size())))];
    adWatched = false;
    GameManager* gm = GM();
    if (gm) gm->HideStoreTutorial();
    Show(ui_tutorialPanel, false);
    const int price = PriceAt(priceIndex);
    if (Saved::Get(Keys::Coins, 0) < price) return;
    if (gm) gm->UpdateCoins(-price);
    // The price was read before the tier rises, so the player pays the amount shown. RaiseTier
    // comes last because UnlockDounut redraws the cash button with the old tier.
    UnlockDounut();
    RaiseTier();
}

void Store::WatchVideo(int index) {
    if (m_Pressed) return;
    if (index != 3 && index != 5) {
        if (tempList.empty()) return;
        index = tempList[static_cast<size_t>(
            world().random().Range(0, static_cast<int>(tempList.size())))];
    }
    indexCount = index;
    adWatched = true;
    GameManager* gm = GM();
    // The callback carries its own copy of the index, since indexCount may change while the advert
    // runs; VideoReward sets it and adWatched again.
    if (gm)
        gm->ShowRewardedAds(
            screens::OnReward(*this, &Store::advert_, [index](Store& s) { s.VideoReward(index); }));
    if (gm) gm->HideStoreTutorial();
    Show(ui_tutorialPanel, false);
}

void Store::VideoReward(int index) {
    indexCount = index;
    adWatched = true;
    UnlockDounut();
    // An advert unlock raises the price exactly like a paid one.
    RaiseTier();
}

// Moves one tier up, or stays on the last one, then checks the cash button against the new price,
// which the coins may no longer cover.
void Store::RaiseTier() {
    priceIndex = NextTier(priceIndex);
    Saved::Set(Keys::ShapePrice, priceIndex);
    const int price = PriceAt(priceIndex);
    if (CashButton) {
        if (CashButton->childCount() > 0)
            if (auto* t = CashButton->GetChild(0)->GetComponent<engine::Text>())
                t->text = GameManager::ScoreShow(price);
        SetItemButton(CashButton, Saved::Get(Keys::Coins, 0) >= price);
    }
}

void Store::UnlockDounut() {
    Analytics::StoreUnlock(adWatched);
    // Cleared once reported, so the next unlock does not count as an advert's.
    adWatched = false;
    if (ui_Image3D) {
        const int count = ui_Image3D->childCount();
        HideChildren(ui_Image3D, count);
        HideChildren(ui_useImage3D, count);
        HideChildren(ui_useHand3D, count);
    }
    if (ValidItem(indexCount)) {
        // Set only when the use-now panel really opens, since its two answers clear it; set for an
        // invalid item, it would block further unlocks.
        m_Pressed = true;
        OpenList()[static_cast<size_t>(indexCount)] = indexCount;
        UpdateSavedData();
        // Drawn after the item has entered the list, so the next target cannot be the one just
        // unlocked.
        DrawNextTarget(OpenList(), showingHands ? Keys::UnlockHandIndex : Keys::UnlockIndex);
        if (auto* image = ui_useNowImage.get()) {
            image->SetSprite(ItemSprite(Item[indexCount]));
            image->preserveAspect = true;
        }
        ShowChild(ui_Image3D, indexCount, true);
        PlaySound(SoundKey::s_reward);
        Show(ui_useNowPanel, true);
        Show(ui_Show3D, false);
    }
    Saved::Set(Keys::Render, 1.f);
    UpdateStoreUI();
    if (GameManager* gm = GM()) gm->UpdateBoostButtonUI();
}

void Store::UseDonut() {
    Show(ui_useNowPanel, false);
    Show(ui_Show3D, true);
    // indexCount still names the unlocked item, because m_Pressed has kept other requests from
    // changing it.
    Select(indexCount, showingHands);
    Saved::Set(Keys::CanShowTutorial, 0);
    m_Pressed = false;
    if (GameManager* gm = GM(); gm && gm->showTutorial) ShowCloseTutorial();
}

// Selects the earlier choice again, which also restores its mark after UnlockDounut redrew the
// items; the new item stays unlocked.
void Store::SkipUse() {
    if (showingHands)
        SelectHand(selectedHand);
    else
        SelectDounut(selectedShape);
    Show(ui_useNowPanel, false);
    Show(ui_Show3D, true);
    m_Pressed = false;
    if (GameManager* gm = GM(); gm && gm->showTutorial) ShowCloseTutorial();
}

// Turns the tutorial from buying to leaving: the close button that Activate disabled works again
// and the tutorial's cash button stops.
void Store::ShowCloseTutorial() {
    screens::SetInteractable(TutorialCashButton, false);
    screens::SetInteractable(TutorialCloseButton, true);
    Show(ui_tutorialPanel, true);
    if (HandAnimator) HandAnimator->SetBool("HandOut", true);
}

// Writes both lists whichever one changed, so both must hold the saved state beforehand or the
// other list's unlocks would be lost.
void Store::UpdateSavedData() {
    tempShapeStr = Saved::FormatUnlocks(unlockedShapes);
    tempHandStr = Saved::FormatUnlocks(unlockedHands);
    Saved::Set(Keys::Shapes, tempShapeStr);
    Saved::Set(Keys::Hands, tempHandStr);
}

void Store::UpdateUnlockedShapes(int tempIndex) {
    // Reloaded first, because the booking below writes both lists back.
    LoadSavedLists();
    BookUnlock(unlockedShapes, tempIndex, Keys::UnlockIndex);
}

void Store::UpdateUnlockedHands(int tempIndex) {
    LoadSavedLists();
    BookUnlock(unlockedHands, tempIndex, Keys::UnlockHandIndex);
}

// An index outside the items unlocks nothing, but the lists are still saved and a new target is
// drawn.
void Store::BookUnlock(UnlockList& list, int tempIndex, IntKey nextTargetKey) {
    if (ValidItem(tempIndex)) list[static_cast<size_t>(tempIndex)] = tempIndex;
    UpdateSavedData();
    DrawNextTarget(list, nextTargetKey);
}

// Saves one less than the item drawn: with items 2 and 4 locked, the key becomes 1 or 3. With
// nothing locked it becomes 5.
void Store::DrawNextTarget(const UnlockList& list, IntKey nextTargetKey) {
    lockedShapes.clear();
    for (int j = 1; j < kItems; ++j)
        if (list[static_cast<size_t>(j)] == 0) lockedShapes.push_back(j);
    if (lockedShapes.empty()) {
        Saved::Set(nextTargetKey, 5);
        return;
    }
    const int pick = world().random().Range(0, static_cast<int>(lockedShapes.size()));
    Saved::Set(nextTargetKey, lockedShapes[static_cast<size_t>(pick)] - 1);
}

}  // namespace sugarloop
