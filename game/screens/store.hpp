#pragma once
// The store: two tabs (shapes, hands) of six items each. Coins or a rewarded advert unlock a
// random locked item of the open tab (two advert buttons target items 3 and 5); every unlock
// raises the coin price of the next one; a use-now panel offers to select the new item; the
// selected item is what the chain uses. A first-time tutorial points at the cash button, then at
// the close button.
#include <array>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/node.hpp"
#include "game/screens/screen_util.hpp"
#include "game/telemetry/saved_progress.hpp"

namespace engine {
class Animator;
class Button;
class Image;
}  // namespace engine

namespace sugarloop {

class Store : public engine::Behaviour<Store> {
  public:
    static constexpr int kItems = 6;
    static constexpr int kFirstTier = 1;
    static constexpr int kLastTier = 12;
    static constexpr std::array<int, 14> kPrices = {
        0, 1500, 2500, 3000, 5000, 7000, 8500, 10000, 12000, 15000, 18000, 20000, 25000, 30000};

    bool m_Pressed = false;
    engine::NodeRef AdsManager;
    engine::NodeRef shapeItems, handItems;
    std::array<engine::NodeRef, kItems> Item;
    std::vector<int> lockedShapes;
    engine::NodeRef ui_DonutButton, ui_HandButton;
    engine::NodeRef ui_useNowPanel;
    engine::Handle<engine::Image> ui_useNowImage;
    engine::NodeRef ui_Image3D;
    engine::NodeRef ui_useImage3D, ui_useHand3D;
    engine::NodeRef ui_tutorialPanel;
    engine::NodeRef ui_showImage;
    engine::NodeRef ui_Show3D;
    engine::NodeRef ui_ShowImage3D, ui_ShowHand3D;
    engine::NodeRef CashButton;  // child 0 holds the price text
    engine::NodeRef FreeButton;
    engine::Handle<engine::Animator> HandAnimator;  // bool "HandOut"
    engine::Handle<engine::Button> TutorialCashButton, TutorialCloseButton;
    int indexCount = 0;
    std::array<int, 14> shapePrice = kPrices;
    int selectedShape = 0, selectedHand = 0;
    bool adWatched = false;
    bool showingHands = false;
    UnlockList unlockedShapes{}, unlockedHands{};
    std::vector<int> tempList;
    int priceIndex = kFirstTier;
    std::string tempShapeStr, tempHandStr;

    void Awake() override;
    void OnEnable() override;
    void DeclareOperations(engine::Operations& ops) override;

    void ShowShapePanel();
    void ShowHandPanel();
    void ShowBoxesPanel();
    void UpdateStoreUI();
    void SelectDounut(int index);
    void SelectHand(int index);
    void UnlockWithCash(int index);
    void WatchVideo(int index);
    // The reward of WatchVideo's advert: unlocks item `index` of the open tab.
    void VideoReward(int index);
    void UnlockDounut();
    void UseDonut();
    void SkipUse();
    void ShowCloseTutorial();
    void UpdateSavedData();
    void UpdateUnlockedShapes(int tempIndex);
    void UpdateUnlockedHands(int tempIndex);

    // The coin price at a tier, and the tier after an unlock.
    static int PriceAt(int tier);
    static int NextTier(int tier);
    // Store item index to the chain's variant index: item 0 is variant 5, item k is k - 1.
    static int VariantOfItem(int item);

  private:
    void Activate();
    void LoadSavedLists();
    UnlockList& OpenList() { return showingHands ? unlockedHands : unlockedShapes; }
    // Books item `tempIndex` of a list and draws the next target of the unlock screen.
    void BookUnlock(UnlockList& list, int tempIndex, IntKey nextTargetKey);
    void DrawNextTarget(const UnlockList& list, IntKey nextTargetKey);
    void RaiseTier();
    void Select(int index, bool hands);

    screens::RewardTicket advert_;
};

}  // namespace sugarloop
