/*
 * Checks how boosts are paid for and what they change: when a button takes coins or a rewarded
 * advert, how price and balance move, and where speed stops rising. Each test builds a scene,
 * seeds the preferences, boots it and presses buttons through GameManager, then reads back
 * preferences, nodes and the static GameConstants. Values that the start-up should see must be
 * stored before Boot. Tests that need adverts use BoostScene, whose fake network either grants the
 * reward at once or withholds it.
 */
#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/prefs/preferences.hpp"
#include "engine/render/particle_effect.hpp"
#include "game/chain/player_movement.hpp"
#include "game/fake_ad_network.hpp"
#include "game/flow/boosts.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow_fixture.hpp"
#include "game/state/game_constants.hpp"

using namespace sugarloop;
using sugarloop::testing::FakeNetwork;
using sugarloop::testing::FlowScene;

// Two conditions must both hold for coin mode. The balance must cover the price, so 39 against 40
// fails and 40 against 40 passes. The price must also be below 60, so with 1000 coins 59 is sold
// for coins and 60 is not.
TEST(Boosts, ButtonModeByBalanceAndPrice) {
    struct Case {
        int coins, price;
        bool withCash;
    } cases[] = {{39, 40, false},   {40, 40, true},    {1000, 40, true},
                 {1000, 80, false}, {1000, 60, false}, {1000, 59, true}};
    for (const Case& c : cases) {
        FlowScene s;
        s.world.prefs().SetInt("Level", 4);
        s.Boot();
        // Balance and price are written after Boot, so the explicit UpdateBoostButtonUI call is
        // what brings the buttons in line with them.
        s.world.prefs().SetInt("Coins", c.coins);
        s.world.prefs().SetInt("SpeedPrice", c.price);
        s.gm->UpdateBoostButtonUI();
        EXPECT_EQ(s.gm->UpdateSpeedWithCash, c.withCash) << c.coins << " " << c.price;
        EXPECT_EQ(s.gm->PriceSpeed->activeSelf(), c.withCash);
        // The price label and the advert button exclude each other: exactly one of them is shown.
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
    // No ScorePrice is stored, so the first price of 40 applies and the 40 coins just cover it.
    ASSERT_TRUE(s.gm->UpdateScoreWithCash);
    s.gm->UpdateScore();
    EXPECT_EQ(s.world.prefs().GetInt("Coins", -1), 0);
    EXPECT_EQ(s.world.prefs().GetInt("ScorePrice", 0), 80);
    EXPECT_EQ(GameConstants::scoreToAdd, 1);
    // The purchase refreshes the mode by itself: 0 coins no longer cover the new price of 80.
    EXPECT_FALSE(s.gm->UpdateScoreWithCash);
    // The advert path does nothing without an advert.
    s.gm->UpdateScore();
    EXPECT_EQ(GameConstants::scoreToAdd, 1);
    EXPECT_EQ(s.world.prefs().GetInt("ScorePrice", 0), 80);
}

// A start screen of level 4 with a head to speed up and a network that serves every advert.
struct BoostScene {
    FlowScene s;
    PlayerMovement* move = nullptr;
    FakeNetwork* net = nullptr;
    // The order matters: preferences and the PlayerMovement link are in place before Boot, and the
    // network is attached afterwards.
    explicit BoostScene(int coins) {
        s.world.prefs().SetInt("Level", 4);
        s.world.prefs().SetInt("Coins", coins);
        move = s.world.CreateNode("Player")->AddComponent<PlayerMovement>();
        s.gm->PlayerMovement = move;
        s.Boot();
        net = s.world.CreateNode("AdsManager")->AddComponent<FakeNetwork>();
        // The gate and the ready flags are static and outlive a scene, so each scene points them
        // at its own network again.
        AdvertGate::network = net;
        GameConstants::isMaxInitialized = GameConstants::isRewardedAdReady = true;
    }
};

// Each priced boost: a coin purchase and an advert purchase give the same effect; only the coin
// purchase costs coins and doubles the price.
TEST(Boosts, CoinsOnceThenAdvertsForEveryPricedBoost) {
    // Member function pointers let one loop press all three buttons through the same steps.
    struct Case {
        BoostKind kind;
        void (GameManager::*button)();
        const char* priceKey;
    } cases[] = {{BoostKind::Score, &GameManager::UpdateScore, "ScorePrice"},
                 {BoostKind::Speed, &GameManager::UpdateSpeed, "SpeedPrice"},
                 {BoostKind::Shield, &GameManager::UpdateShield, "ShieldPrice"}};
    for (const Case& c : cases) {
        // 40 coins equal the first price, so exactly one coin purchase is possible and the second
        // press has to use an advert.
        BoostScene b(40);
        GameManager& gm = *b.s.gm;
        // Starts well below 25, so that neither of the two raises is held back by the speed limit.
        b.move->playerSpeed = 20.f;
        (gm.*c.button)();  // coins
        EXPECT_EQ(b.s.world.prefs().GetInt("Coins", -1), 0) << c.priceKey;
        EXPECT_EQ(b.s.world.prefs().GetInt(c.priceKey, 0), 80) << c.priceKey;
        EXPECT_TRUE(b.net->calls.empty()) << c.priceKey;
        (gm.*c.button)();  // now an advert
        EXPECT_EQ(b.net->calls, std::vector<std::string>{"rewarded"}) << c.priceKey;
        EXPECT_EQ(b.s.world.prefs().GetInt("Coins", -1), 0) << c.priceKey;
        EXPECT_EQ(b.s.world.prefs().GetInt(c.priceKey, 0), 80) << c.priceKey;
        // These are totals after both purchases. Speed, for example, goes 20 to 20.5 with coins
        // and to 21 with the advert, which shows that both ways give the same step.
        switch (c.kind) {
            case BoostKind::Score:
                EXPECT_EQ(GameConstants::scoreToAdd, 2);
                break;
            case BoostKind::Speed:
                EXPECT_FLOAT_EQ(b.move->playerSpeed, 21.f);
                break;
            case BoostKind::Shield:
                EXPECT_FLOAT_EQ(GameConstants::shieldTime, 16.f);
                EXPECT_TRUE(GameConstants::shieldRecieved);
                break;
            default:
                break;
        }
        // The rule holds pointers to GameManager members, so the flag and advert button checked
        // here are the ones the boost table itself names.
        const Boost& rule = Boosts::Of(c.kind);
        EXPECT_FALSE(gm.*rule.withCash) << c.priceKey;
        EXPECT_TRUE((gm.*rule.adNode)->activeSelf()) << c.priceKey;
    }
}

TEST(Boosts, SpeedStopsRisingAbove25) {
    BoostScene b(0);
    // The limit is tested against the speed before the raise, so 24.9 becomes 25.4 and 25 still
    // becomes 25.5. The result can therefore end up to 0.5 above 25.
    for (float start : {24.9f, 25.f}) {
        b.move->playerSpeed = start;
        b.s.gm->IncreaseSpeed();
        EXPECT_FLOAT_EQ(b.move->playerSpeed, start + 0.5f);
    }
    b.s.gm->IncreaseSpeed();  // at 25.5: no change, but the feedback still plays
    EXPECT_FLOAT_EQ(b.move->playerSpeed, 25.5f);
}

TEST(Boosts, FirstMagnetIsFreeLaterOnesCostAnAdvert) {
    BoostScene b(0);
    // Set beforehand to tell the two paths apart: the free magnet leaves it true, while the advert
    // path clears it.
    GameConstants::revive = true;
    b.s.gm->GetMagnetReward();
    EXPECT_TRUE(GameConstants::magnetRecieved);
    EXPECT_FALSE(b.s.gm->ui_magnetButton->activeSelf());
    // The fallback is 1, so a key that was never written would fail instead of passing as used up.
    EXPECT_EQ(b.s.world.prefs().GetInt("FirstMagnet", 1), 0);
    EXPECT_TRUE(b.net->calls.empty());
    EXPECT_TRUE(GameConstants::revive) << "the free magnet leaves a pending revive alone";

    // Cleared so that the last check cannot pass on the magnet from the first call.
    GameConstants::magnetRecieved = false;
    // The network now records the request and still returns true, but never calls the reward
    // callback, like an advert closed early.
    b.net->grant = false;
    b.s.gm->GetMagnetReward();
    EXPECT_EQ(b.net->calls, std::vector<std::string>{"rewarded"});
    EXPECT_FALSE(GameConstants::revive) << "closing this advert is not a refused revive";
    EXPECT_FALSE(GameConstants::magnetRecieved) << "no reward, no magnet";
}

// Rows must stand in the order of the BoostKind values, so that a kind also serves as its row
// index. Names follow from the parameter: Speed gives Unlock_Speed and SpeedPrice. Magnet is the
// only row without a price key.
TEST(Boosts, OneTableNamesEveryBoostOnceWithItsKeyAndEvent) {
    const auto& table = Boosts::Table();
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(static_cast<size_t>(table[i].kind), i);
        EXPECT_EQ(table[i].event, "Unlock_" + std::string(table[i].parameter));
        EXPECT_EQ(table[i].priceKey.has_value(), table[i].kind != BoostKind::Magnet);
        if (table[i].priceKey) {
            EXPECT_EQ(table[i].priceKey->name, std::string(table[i].parameter) + "Price");
        }
    }
    // The reward callbacks are made once and shared.
    EXPECT_EQ(&Boosts::Reward(BoostKind::Speed), &Boosts::Reward(BoostKind::Speed));
}
