// The store: tiers and prices, coin and advert unlocks, the use-now answers, selection into the
// chain's keys, the fixed-item advert buttons and the tutorial.
#include <gtest/gtest.h>

#include "screens_fixture.hpp"

using namespace sugarloop;
using sugarloop::testing::ScreensScene;

namespace {

struct StoreTest : ::testing::Test {
    ScreensScene s;
    engine::Preferences& prefs = s.world.prefs();
    // The level is saved before any test boots the game. The scene member comes first because
    // prefs refers into it.
    StoreTest() { prefs.SetInt("Level", 3); }
    void Open() { s.gm->ShowStore(); }
    std::string CashText() {
        return s.store->CashButton->GetChild(0)->GetComponent<engine::Text>()->text;
    }
    // Requires the button and its parents to be active as well as the interactable flag, since a
    // hidden button can keep that flag set.
    bool CashPressable() {
        return s.store->CashButton->activeInHierarchy() &&
               s.store->CashButton->GetComponent<engine::Button>()->interactable;
    }
    // The one unlocked item of a fresh list, or -1.
    int OnlyUnlocked(const std::string& saved) {
        // Expects six characters, where slot i holds '0' while locked and its own digit once
        // unlocked. Slot 0 is skipped because its digit is '0' either way. "000040" gives 4, while
        // "002300" gives -2 for two unlocked items; a wrong digit also gives -2.
        int found = -1;
        for (int i = 1; i < 6; ++i)
            if (saved[static_cast<size_t>(i)] != '0') {
                if (found >= 0 || saved[static_cast<size_t>(i)] != '0' + i) return -2;
                found = i;
            }
        return found;
    }
};

}  // namespace

// An unlock moves the tier up by one until 12, which stays at 12. The last price, 30000, is
// therefore not reached by unlocking from tiers 1 to 12; it serves tiers above that range, and
// tier 0 costs nothing.
TEST(StoreRules, PriceTableAndTiers) {
    struct Case {
        int tier, price, next;
    } cases[] = {{1, 1500, 2},   {2, 2500, 3},    {3, 3000, 4},    {4, 5000, 5},
                 {5, 7000, 6},   {6, 8500, 7},    {7, 10000, 8},   {8, 12000, 9},
                 {9, 15000, 10}, {10, 18000, 11}, {11, 20000, 12}, {12, 25000, 12}};
    for (const Case& c : cases) {
        EXPECT_EQ(Store::PriceAt(c.tier), c.price) << c.tier;
        EXPECT_EQ(Store::NextTier(c.tier), c.next) << c.tier;
    }
    EXPECT_EQ(Store::PriceAt(0), 0);
    EXPECT_EQ(Store::PriceAt(13), 30000);
    EXPECT_EQ(Store::PriceAt(99), 30000) << "a damaged tier reads the last price";
}

// Item 0 maps to the last variant, 5, and the others to one less than their own number.
// SelectedShape saves the item while Shape saves the variant, so the two keys differ for the same
// choice.
TEST(StoreRules, ItemToVariant) {
    const int variant[] = {5, 0, 1, 2, 3, 4};
    for (int item = 0; item < 6; ++item) EXPECT_EQ(Store::VariantOfItem(item), variant[item]);
}

TEST_F(StoreTest, PayingCoinsUnlocksOneRandomLockedItemAndRaisesThePrice) {
    s.Boot();
    // UpdateCoins takes a change and not a total, so subtracting the present balance brings it to
    // exactly 1600.
    s.gm->UpdateCoins(1600 - s.Coins());
    Open();
    EXPECT_EQ(CashText(), "1.5k");
    EXPECT_TRUE(CashPressable());
    s.store->UnlockWithCash(0);
    s.store->UnlockWithCash(0);  // a second quick tap while the new item waits
    // 1600 less the first tier's 1500. A second charge would show up here.
    EXPECT_EQ(s.Coins(), 100);
    const std::string shapes = prefs.GetString("Shapes", "");
    const int item = OnlyUnlocked(shapes);
    ASSERT_GT(item, 0) << shapes;
    EXPECT_EQ(s.store->indexCount, item) << "the use-now panel shows the unlocked item";
    EXPECT_EQ(prefs.GetInt("ShapePrice", 0), 2);
    EXPECT_EQ(CashText(), "2.5k");
    EXPECT_FALSE(CashPressable()) << "100 coins do not buy the next one";
    EXPECT_TRUE(s.store->ui_useNowPanel->activeSelf());
    // Using it selects it for the chain.
    s.store->UseDonut();
    EXPECT_EQ(prefs.GetInt("SelectedShape", -1), item);
    // The chain's key holds the variant, which for items 1 to 5 is the item less one.
    EXPECT_EQ(prefs.GetInt("Shape", -1), item - 1);
    EXPECT_FALSE(s.store->ui_useNowPanel->activeSelf());
    // Once the use-now question is answered, the press lock must be released or the next purchase
    // would be ignored.
    EXPECT_FALSE(s.store->m_Pressed);
}

TEST_F(StoreTest, NotEnoughCoinsUnlocksNothing) {
    s.Boot();
    // One coin short of the first price of 1500, the closest balance that must still be refused.
    s.gm->UpdateCoins(1499 - s.Coins());
    Open();
    EXPECT_FALSE(CashPressable());
    // Calls the handler directly, past the disabled button, so the refusal has to come from the
    // store's own coin check.
    s.store->UnlockWithCash(0);  // a request that still arrives
    EXPECT_EQ(s.Coins(), 1499);
    // The fallback "none" coming back proves that the key was not written at all, which a saved
    // list of zeros would not.
    EXPECT_EQ(prefs.GetString("Shapes", "none"), "none");
    EXPECT_FALSE(prefs.HasKey("ShapePrice"));
}

TEST_F(StoreTest, AnAdvertUnlockRaisesThePriceLikeAPaidOne) {
    prefs.SetInt("ShapePrice", 3);
    s.Boot();
    Open();
    EXPECT_EQ(CashText(), "3k");
    // The random choice is left in indexCount, so the test reads it there and hands the same item
    // to the reward.
    s.store->WatchVideo(-1);  // the free button: a random locked item
    const int target = s.store->indexCount;
    s.store->VideoReward(target);
    EXPECT_EQ(OnlyUnlocked(prefs.GetString("Shapes", "")), target);
    // The tier goes from 3 to 4 although no coins were spent, which moves the price from 3000 to
    // 5000.
    EXPECT_EQ(prefs.GetInt("ShapePrice", 0), 4);
    EXPECT_EQ(CashText(), "5k");
}

TEST_F(StoreTest, FixedAdvertButtonsTargetTheirItemEvenWhenItIsUnlocked) {
    prefs.SetInt("ShapePrice", 12);
    // Slot 3 already holds its digit, so the reward for item 3 has nothing to change in the list,
    // and the price tier is already at its top.
    prefs.SetString("Shapes", "000300");
    s.Boot();
    Open();
    s.store->WatchVideo(3);
    EXPECT_EQ(s.store->indexCount, 3);
    s.store->VideoReward(3);
    EXPECT_EQ(prefs.GetString("Shapes", ""), "000300");
    EXPECT_EQ(prefs.GetInt("ShapePrice", 0), 12) << "the last tier stays";
    EXPECT_EQ(CashText(), "25k");
}

TEST_F(StoreTest, UnlockingItemFourOnAFreshInstallAndUsingIt) {
    s.Boot();
    Open();
    s.store->WatchVideo(5);  // any request; the reward below is for item 4
    s.store->VideoReward(4);
    EXPECT_EQ(prefs.GetString("Shapes", ""), "000040");
    // The hands list is written too, with all items locked, so both tabs have a full-length list
    // after the first unlock.
    EXPECT_EQ(prefs.GetString("Hands", ""), "000000");
    s.store->UseDonut();
    EXPECT_EQ(prefs.GetInt("SelectedShape", -1), 4);
    EXPECT_EQ(prefs.GetInt("Shape", -1), 3);
}

TEST_F(StoreTest, AFullTabShowsNoUnlockButtonsAndTheNextTargetIsFive) {
    // Only item 5 is still locked here. The zero in slot 0 is item 0's own digit, so "012345" is a
    // full tab.
    prefs.SetString("Shapes", "012340");
    s.Boot();
    Open();
    EXPECT_TRUE(s.store->CashButton->activeSelf());
    s.store->VideoReward(5);
    EXPECT_EQ(prefs.GetString("Shapes", ""), "012345");
    EXPECT_EQ(prefs.GetInt("UnlockIndex", -1), 5);
    EXPECT_FALSE(s.store->CashButton->activeSelf());
    EXPECT_FALSE(s.store->FreeButton->activeSelf());
    s.store->UseDonut();
    s.gm->HideStore();
    Open();
    EXPECT_FALSE(s.store->CashButton->activeSelf());
    // With no locked item left there is no candidate to draw, and the buttons stay hidden after
    // the store is closed and opened again.
    EXPECT_TRUE(s.store->tempList.empty());
}

TEST_F(StoreTest, AStoreUnlockEmptiesTheUnlockBar) {
    // The saved value is the part still to be uncovered, so it falls from 1 to 0 as progress
    // grows: 1 - 0.22 is 78 %. An unlock in the store sets it back to 1.
    prefs.SetFloat("Render", 0.22f);  // 78 %
    s.Boot();
    Open();
    s.store->VideoReward(2);
    EXPECT_FLOAT_EQ(prefs.GetFloat("Render", 0), 1.f);
}

// Three states are told apart: items 0 and 1 are unlocked and can be picked, items 2, 4 and 5 are
// locked, and item 3 is unlocked but cannot be pressed because it is already selected. Item 0
// counts as unlocked despite its zero.
TEST_F(StoreTest, ItemsShowTheirStateAndTheSelection) {
    prefs.SetString("Shapes", "010300");
    prefs.SetInt("SelectedShape", 3);
    s.Boot();
    Open();
    auto item = [&](int i) { return s.store->shapeItems->GetChild(i); };
    auto pressable = [&](int i) { return item(i)->GetComponent<engine::Button>()->interactable; };
    for (int i : {0, 1}) {
        EXPECT_TRUE(pressable(i)) << i;
        EXPECT_FALSE(item(i)->GetChild(2)->activeSelf()) << i;
    }
    for (int i : {2, 4, 5}) {
        EXPECT_FALSE(pressable(i)) << i;
        EXPECT_TRUE(item(i)->GetChild(2)->activeSelf()) << "locked " << i;
    }
    EXPECT_FALSE(pressable(3)) << "the selected item";
    EXPECT_TRUE(item(3)->GetChild(0)->activeSelf());
    EXPECT_EQ(s.store->ui_showImage->GetComponent<engine::Image>()->sprite, "shape3");
    EXPECT_TRUE(s.store->ui_ShowImage3D->GetChild(3)->activeSelf());
    // Opening the store is enough to bring the chain's key in line with the saved selection, 3 - 1
    // = 2.
    EXPECT_EQ(prefs.GetInt("Shape", -1), 2);
    // Selecting another one moves the marker and the chain's key.
    s.store->SelectDounut(0);
    // Item 0 is the special case of the mapping and selects variant 5.
    EXPECT_EQ(prefs.GetInt("Shape", -1), 5);
    EXPECT_FALSE(item(3)->GetChild(0)->activeSelf());
    EXPECT_TRUE(item(0)->GetChild(0)->activeSelf());
    EXPECT_FALSE(s.store->ui_ShowImage3D->GetChild(3)->activeSelf());
}

TEST_F(StoreTest, LaterKeepsTheChoiceMadeBeforeTheUnlock) {
    prefs.SetString("Shapes", "010000");
    s.Boot();
    Open();
    s.store->SelectDounut(1);  // the player picks item 1, then unlocks another one
    s.store->VideoReward(4);
    // Declining the new item leaves selection and variant on item 1, although item 4 stays
    // unlocked.
    s.store->SkipUse();
    EXPECT_EQ(prefs.GetInt("SelectedShape", -1), 1);
    EXPECT_EQ(prefs.GetInt("Shape", -1), 0);
}

TEST_F(StoreTest, TheHandsTabBooksHandsAndChangesTheHand) {
    s.Boot();
    Open();
    s.store->ShowHandPanel();
    EXPECT_TRUE(s.store->handItems->activeSelf());
    EXPECT_FALSE(s.store->shapeItems->activeSelf());
    // The use-now panel has to switch preview sets with the tab, or a hand unlock would show a
    // shape.
    EXPECT_EQ(s.store->ui_Image3D.get(), s.store->ui_useHand3D.get());
    s.store->VideoReward(2);
    EXPECT_EQ(prefs.GetString("Hands", ""), "002000");
    EXPECT_EQ(prefs.GetString("Shapes", ""), "000000");
    s.store->UseDonut();
    EXPECT_EQ(prefs.GetInt("SelectedHand", -1), 2);
    EXPECT_EQ(prefs.GetInt("Hand", -1), 1);
    const int next = prefs.GetInt("UnlockHandIndex", -1);
    // The next target is a variant, drawn from the items still locked. With item 2 taken, items 1,
    // 3, 4 and 5 remain, which are variants 0, 2, 3 and 4; variant 1 must not come up again.
    EXPECT_TRUE(next == 0 || next == 2 || next == 3 || next == 4) << next;
}

// The purchase hides the tutorial while the use-now question is open. Answering it brings the
// tutorial back with only the close button enabled, and closing the store ends it.
TEST_F(StoreTest, TutorialLeadsToTheCashButtonThenToTheCloseButton) {
    s.Boot();
    s.gm->UpdateCoins(2000 - s.Coins());
    s.gm->showTutorial = true;
    // Left on the hands tab on purpose, so that opening has to switch back to the shapes.
    s.store->showingHands = true;
    Open();
    EXPECT_FALSE(s.store->showingHands) << "the tutorial opens on the shapes";
    EXPECT_TRUE(s.store->ui_tutorialPanel->activeSelf());
    EXPECT_FALSE(s.store->TutorialCloseButton->interactable);
    // Set to 1 so that the later 0 shows the purchase cleared it; the fallback of -1 rules out a
    // missing key.
    prefs.SetInt("StoreTutorial", 1);
    s.store->UnlockWithCash(0);
    EXPECT_FALSE(s.store->ui_tutorialPanel->activeSelf());
    EXPECT_EQ(prefs.GetInt("StoreTutorial", -1), 0);
    EXPECT_EQ(prefs.GetInt("CanShowTutorial", -1), 0);
    s.store->UseDonut();
    EXPECT_TRUE(s.store->ui_tutorialPanel->activeSelf());
    EXPECT_TRUE(s.store->TutorialCloseButton->interactable);
    EXPECT_FALSE(s.store->TutorialCashButton->interactable);
    EXPECT_TRUE(s.store->HandAnimator->GetBool("HandOut"));
    s.gm->HideStore();
    EXPECT_FALSE(s.gm->showTutorial);
}
