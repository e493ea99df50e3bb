#include <gtest/gtest.h>

#include "engine/prefs/preferences.hpp"
#include "flow_fixture.hpp"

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

TEST(CoinBalance, AnimateCashCreditsLikeUpdateCoins) {
    FlowScene s;
    s.Boot();
    s.gm->AnimateCash(40);
    EXPECT_EQ(s.world.prefs().GetInt("Coins", 0), 140);
    EXPECT_EQ(s.CoinText(), "140");
}

TEST(CoinBalance, LevelMenuBarFillIsLimited) {
    FlowScene s;
    s.Boot();
    ASSERT_TRUE(s.gm->levelMenuBar);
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
    EXPECT_EQ(GameManager::ScoreShow(999), "0.9k");
    EXPECT_EQ(GameManager::ScoreShow(998), "998");
}

TEST(Boosts, ButtonModeByBalanceAndPrice) {
    struct Case {
        int coins, price;
        bool withCash;
    } cases[] = {{39, 40, false}, {40, 40, true}, {1000, 40, true}, {1000, 80, false}, {1000, 60, false}, {1000, 59, true}};
    for (const Case& c : cases) {
        FlowScene s;
        s.world.prefs().SetInt("Level", 4);
        s.Boot();
        s.world.prefs().SetInt("Coins", c.coins);
        s.world.prefs().SetInt("SpeedPrice", c.price);
        s.gm->UpdateBoostButtonUI();
        EXPECT_EQ(s.gm->UpdateSpeedWithCash, c.withCash) << c.coins << " " << c.price;
        EXPECT_EQ(s.gm->PriceSpeed->activeSelf(), c.withCash);
        EXPECT_EQ(s.gm->speedAdButton->activeSelf(), !c.withCash);
        if (c.withCash) {
            EXPECT_EQ(s.gm->priceSpeedText->text, GameManager::ScoreShow(c.price));
        }
    }
}

TEST(Boosts, BuyingWithCoinsDoublesThePriceAndSwitchesToAdverts) {
    FlowScene s;
    s.world.prefs().SetInt("Level", 4);
    s.world.prefs().SetInt("Coins", 40);
    s.Boot();
    ASSERT_TRUE(s.gm->UpdateScoreWithCash);
    s.gm->UpdateScore();
    EXPECT_EQ(s.world.prefs().GetInt("Coins", -1), 0);
    EXPECT_EQ(s.world.prefs().GetInt("ScorePrice", 0), 80);
    EXPECT_EQ(GameConstants::scoreToAdd, 1);
    EXPECT_FALSE(s.gm->UpdateScoreWithCash);
    // The advert path does nothing without an advert.
    s.gm->UpdateScore();
    EXPECT_EQ(GameConstants::scoreToAdd, 1);
    EXPECT_EQ(s.world.prefs().GetInt("ScorePrice", 0), 80);
}
