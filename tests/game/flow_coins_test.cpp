/*
 * Checks the coin balance from stored preference to on-screen text, along with the level bar and
 * the short number format. The tests boot a FlowScene, change the balance through GameManager, and
 * compare the saved Coins value with the text that CoinText finds. The balance may go negative and
 * is limited only by the range of int.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/prefs/preferences.hpp"
#include "flow_fixture.hpp"
#include "game/telemetry/saved_progress.hpp"

using namespace sugarloop;
using sugarloop::testing::FlowScene;

TEST(CoinBalance, UpdateCoinsStoresAndShowsTheNewBalance) {
    struct Case {
        int stored;  // -1: no key yet
        int change;
        int expected;
        const char* text;
    } cases[] = {
        {100, -150, -50, "-50"},  // no lower bound
        {-1, 0, 100, "100"},      // a fresh install writes the default
        {-1, 25, 125, "125"},
        {950, 50, 1000, "1k"},
        {12000, 345, 12345, "12.3k"},
        {2147483600, 100, 2147483647, "2.1B"},  // held at the top rather than wrapping round
    };
    // Each case gets a new scene, and the stored value is set after Boot so that UpdateCoins
    // starts from exactly that number.
    for (const Case& c : cases) {
        FlowScene s;
        s.Boot();
        if (c.stored != -1)
            s.world.prefs().SetInt("Coins", c.stored);
        else
            s.world.prefs().DeleteKey("Coins");
        s.gm->UpdateCoins(c.change);
        EXPECT_EQ(s.world.prefs().GetInt("Coins", 0), c.expected) << c.stored << " + " << c.change;
        EXPECT_EQ(s.CoinText(), c.text) << c.stored << " + " << c.change;
    }
}

TEST(CoinBalance, ABalanceBelowZeroIsKeptAndShownAsStored) {
    FlowScene s;
    s.world.prefs().SetInt("Coins", 100);
    s.Boot();
    s.gm->UpdateCoins(-150);
    // Runs a frame to show that the regular update does not correct the negative balance either.
    s.world.Frame(0.02f);
    // Read back through the game's own reader, as every later credit and price check does.
    EXPECT_EQ(Saved::Get(Keys::Coins, 100), -50);
    s.gm->UpdateCoins(0);
    EXPECT_EQ(s.CoinText(), "-50");
    s.gm->UpdateCoins(80);
    EXPECT_EQ(Saved::Get(Keys::Coins, 100), 30);
    EXPECT_EQ(s.CoinText(), "30");
    // Held at the bottom of int rather than wrapping round to a fortune.
    s.world.prefs().SetInt("Coins", std::numeric_limits<int>::min() + 10);
    // The exact sum would be 90 below the smallest int, and signed overflow is undefined in C++,
    // so the limit has to apply before the value is stored.
    s.gm->UpdateCoins(-100);
    EXPECT_EQ(Saved::Get(Keys::Coins, 100), std::numeric_limits<int>::min());
}

TEST(CoinBalance, AnimateCashCreditsLikeUpdateCoins) {
    FlowScene s;
    s.Boot();
    s.gm->AnimateCash(40);
    // No balance was seeded, so the default 100 plus 40 gives 140. It is stored as soon as the
    // call returns, with no frame run in between.
    EXPECT_EQ(s.world.prefs().GetInt("Coins", 0), 140);
    EXPECT_EQ(s.CoinText(), "140");
}

TEST(CoinBalance, LevelMenuBarFillIsLimited) {
    FlowScene s;
    s.Boot();
    ASSERT_TRUE(s.gm->levelMenuBar);
    // The bar is found by position, as the first child of the first child, so a change to that
    // hierarchy breaks the lookup.
    EXPECT_EQ(&s.gm->levelMenuBar->node(), s.gm->ui_levelMenu->GetChild(0)->GetChild(0));
    struct Case {
        float in, out;
    } cases[] = {{0.f, 0.f}, {0.25f, 0.25f}, {1.f, 1.f}, {1.7f, 1.f}, {-0.5f, 0.f}};
    for (const Case& c : cases) {
        s.gm->UpdateLevelMenu(c.in);
        EXPECT_FLOAT_EQ(s.gm->levelMenuBar->fillAmount(), c.out) << c.in;
    }
}

TEST(CoinBalance, ScoreShowForwardsToTheShortFormat) {
    // The short form already starts at 999, and decimals are cut off, not rounded: 0.999 becomes
    // 0.9k.
    EXPECT_EQ(GameManager::ScoreShow(999), "0.9k");
    EXPECT_EQ(GameManager::ScoreShow(998), "998");
}
