// The preference store's first write of a key, and a write after a delete, allocate nothing
// once it is open: a frame of play that saves a new key stays off the heap.
#include <gtest/gtest.h>

#include <string>

#include "engine/prefs/preferences.hpp"
#define ALLOC_COUNTER_ELSEWHERE  // physics_test.cpp defines operator new
#include "tests/support/alloc_counter.hpp"

TEST(PreferencesFirstWrite, NewKeysAndCommitsAllocateNothing) {
    ASSERT_TRUE(alloc_counter::hooked);
    auto prefs = engine::Preferences::InMemory();
    const std::string keys[] = {"UnlockedDonutProgressOfTheStore", "Coins", "RewardDayStreakCount"};
    {
        alloc_counter::Counting counting(alloc_counter::Threads::This);
        for (int round = 0; round < 3; ++round) {
            for (const std::string& key : keys) prefs->SetInt(key, round + 1);
            prefs->SetFloat("Render", 0.5f + round);
            prefs->Commit();
            prefs->DeleteKey(keys[0]);
            prefs->Commit();
        }
    }
    EXPECT_EQ(alloc_counter::allocations.load(), 0u);
    EXPECT_FALSE(prefs->HasKey(keys[0]));
    EXPECT_EQ(prefs->GetInt(keys[1]), 3);
    EXPECT_EQ(prefs->GetInt(keys[2]), 3);
    EXPECT_EQ(prefs->GetFloat("Render"), 2.5f);
    EXPECT_EQ(prefs->Entries().size(), 3u);
}
