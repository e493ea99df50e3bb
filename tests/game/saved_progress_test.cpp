/*
 * Checks three pieces of game state code: score abbreviation, saved unlock strings with their
 * typed readers, and the boot reset of global constants. The first two tests run fixed tables and
 * need no engine world. The later two build a World first, because the static calls they make read
 * and write that world's preferences.
 */
#include "game/telemetry/saved_progress.hpp"

#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/prefs/preferences.hpp"
#include "game/flow/score_show.hpp"
#include "game/state/game_constants.hpp"

using namespace sugarloop;

TEST(ScoreShow, FormatsEveryExample) {
    // Decimals are cut, not rounded, and the larger unit starts one early: 999 gives 0.9k, 999999
    // gives 0.9M. Negative values stay unabbreviated.
    struct Case {
        int in;
        const char* out;
    } cases[] = {{0, "0"},          {998, "998"},         {999, "0.9k"},    {1000, "1k"},
                 {1550, "1.5k"},    {9999, "9.9k"},       {12345, "12.3k"}, {999999, "0.9M"},
                 {1500000, "1.5M"}, {2147483647, "2.1B"}, {-5, "-5"},       {-150, "-150"}};
    for (auto& c : cases) EXPECT_EQ(ScoreShow(c.in), c.out) << c.in;
}

TEST(SavedProgress, UnlockStringsReadBadCharactersAsZero) {
    // Each character fills the slot at its position: short strings are padded with zeros and
    // characters past the sixth are dropped.
    struct Case {
        const char* stored;
        UnlockList expected;
    } cases[] = {
        {"012345", {0, 1, 2, 3, 4, 5}}, {"000300", {0, 0, 0, 3, 0, 0}},
        {"01", {0, 1, 0, 0, 0, 0}},     {"", {0, 0, 0, 0, 0, 0}},
        {"0x2?4-", {0, 0, 2, 0, 4, 0}}, {"0123456789", {0, 1, 2, 3, 4, 5}},
    };
    for (auto& c : cases) EXPECT_EQ(Saved::ParseUnlocks(c.stored), c.expected) << c.stored;
}

TEST(SavedProgress, ReadersKeepTheirOwnDefaultsAndUnlocksRoundTrip) {
    engine::World world;
    EXPECT_EQ(Saved::Get(Keys::Coins, 100), 100);
    EXPECT_EQ(Saved::Get(Keys::Coins, 0), 0);
    EXPECT_FALSE(world.prefs().HasKey("Coins"));  // reading creates nothing
    EXPECT_EQ(Saved::ReadUnlocks(Keys::Shapes), (UnlockList{0, 0, 0, 0, 0, 0}));
    Saved::WriteUnlocks(Keys::Shapes, {0, 0, 0, 3, 0, 0});
    EXPECT_EQ(world.prefs().GetString("Shapes", ""), "000300");
    Saved::Set(Keys::Render, -0.01f);
    // The fallback differs from the stored value, so a failed read cannot pass.
    EXPECT_FLOAT_EQ(Saved::Get(Keys::Render, 1.f), -0.01f);
    Saved::Set(Keys::Restart, 2);
    Saved::Delete(Keys::Restart);
    EXPECT_EQ(Saved::Get(Keys::Restart, -1), -1);
}

TEST(GameConstants, BootResetTouchesOnlyItsMembers) {
    engine::World world;
    // These three flags must survive the reset, while shieldTime and magnetRecieved must change.
    GameConstants::LevelStarted = true;
    GameConstants::IsPlayerMoving = true;
    GameConstants::Sound = true;
    GameConstants::shieldTime = 19.f;
    GameConstants::magnetRecieved = true;
    world.prefs().SetInt("RemoveAds", 2);
    world.prefs().SetInt("AdmobMemoryLimit", 2048);
    GameConstants::InitializeConstants();
    EXPECT_TRUE(GameConstants::LevelStarted);
    EXPECT_TRUE(GameConstants::IsPlayerMoving);
    EXPECT_TRUE(GameConstants::Sound);
    EXPECT_FLOAT_EQ(GameConstants::shieldTime, 10.f);
    EXPECT_FALSE(GameConstants::magnetRecieved);
    EXPECT_TRUE(GameConstants::canShowAd);
    EXPECT_TRUE(GameConstants::AdsRemoved);
    EXPECT_EQ(GameConstants::memorySize, 2048);
}
