// Every saved key read back from a store that holds nonsense: the wrong type, negative numbers,
// zero, the ends of int, texts that are not UTF-8. Each read gives the sound value for the key
// and the game still starts, plays a level to the win and sets the next one up.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <variant>

#include "content/content.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scenes.hpp"
#include "engine/core/world.hpp"
#include "engine/prefs/preferences.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/flow/game_manager.hpp"
#include "game/screens/win_multiplier.hpp"
#include "game/state/game_constants.hpp"
#include "game/telemetry/saved_progress.hpp"

using namespace sugarloop;

namespace {

// Short names for the two ends of int, so that a row of the table below fits on one line.
constexpr int M = std::numeric_limits<int>::max();
constexpr int m = std::numeric_limits<int>::min();
// 0xC3 opens a two-byte UTF-8 sequence but "(" cannot continue it, and 0xFF and 0xFE occur nowhere
// in UTF-8. The text is no number either, so under an int or float key it leaves the reader with
// its default.
const std::string kBadText = "Na\xC3(\xFF\xFEme";  // not UTF-8

// The values double as indexes into kStoredNames and every array sized by kStoredCount, so a new
// kind goes before kStoredCount and needs an entry in each of them, in the same order.
enum Stored { WrongType, MinusOne, Zero, IntMax, IntMin, kStoredCount };
const char* const kStoredNames[] = {"wrong type", "-1", "0", "INT_MAX", "INT_MIN"};

// What an int key reads as, with the default its main reader passes.
struct IntRow {
    int fallback;
    // Indexed by Stored: what Saved::Get returns for each kind of nonsense when it is passed
    // `fallback`.
    int read[kStoredCount];
};
// The first 0 only fills the WrongType slot. AsStored puts the fallback there instead.
constexpr int kAsStored[kStoredCount] = {0, -1, 0, M, m};

// Builds the row of a key that has no range rule: a wrong type gives the fallback, any int comes
// back unchanged. AsStored(100) is {100, {100, -1, 0, M, m}}.
IntRow AsStored(int fallback) {
    IntRow r{fallback, {}};
    for (int i = 0; i < kStoredCount; ++i) r.read[i] = i == WrongType ? fallback : kAsStored[i];
    return r;
}

// Every int key. Switches and values no rule depends on read as stored.
const std::map<std::string, IntRow, std::less<>>& IntTable() {
    // Columns follow Stored: wrong type, -1, 0, INT_MAX, INT_MIN. The rules differ by key:
    // ShapePrice brings INT_MAX down to 12, Shape gives its default 5 for it, and AdmobMemoryLimit
    // turns negatives into 0 and not into its default 1024. The table is static, so iterators
    // taken from separate calls belong to the same map and can be compared.
    static const std::map<std::string, IntRow, std::less<>> table = {
        {"Level", {1, {1, 1, 1, M, 1}}},
        {"Restart", {-1, {-1, -1, 0, M, -1}}},
        {"BonuslvlPlayed", {0, {0, 0, 0, M, 0}}},
        {"ShowReview", AsStored(1)},
        {"FirstMagnet", AsStored(1)},
        {"PendingEarnings", {0, {0, 0, 0, M, 0}}},
        {"Coins", AsStored(100)},
        {"SpeedPrice", {40, {40, 40, 40, M, 40}}},
        {"ScorePrice", {40, {40, 40, 40, M, 40}}},
        {"ShieldPrice", {40, {40, 40, 40, M, 40}}},
        {"ShapePrice", {1, {1, 1, 1, 12, 1}}},
        {"Shape", {5, {5, 5, 0, 5, 5}}},
        {"Hand", {5, {5, 5, 0, 5, 5}}},
        {"SelectedShape", {0, {0, 0, 0, 0, 0}}},
        {"SelectedHand", {0, {0, 0, 0, 0, 0}}},
        {"UnlockIndex", {6, {6, 6, 0, 6, 6}}},
        {"UnlockHandIndex", {6, {6, 6, 0, 6, 6}}},
        {"UnlockingHand", {0, {0, 0, 0, 0, 0}}},
        {"StoreTutorial", AsStored(0)},
        {"CanShowTutorial", AsStored(1)},
        {"Haptic", AsStored(1)},
        {"Sound", AsStored(1)},
        {"Music", AsStored(1)},
        {"RemoveAds", AsStored(0)},
        {"Fullscreen", {0, {0, 0, 0, 0, 0}}},
        {"ReducedMotion", {0, {0, 0, 0, 0, 0}}},
        {"LargeText", {0, {0, 0, 0, 0, 0}}},
        {"RewardDay", {0, {0, 0, 0, 8, 0}}},
        {"LastReward", {0, {0, 0, 0, 8, 0}}},
        {"DebugTime", {0, {0, 0, 0, kMaxDebugHours, 0}}},
        {"PendingPrize", {0, {0, 0, 0, M, 0}}},
        {"ShowMaxAds", AsStored(1)},
        {"AdmobMemoryLimit", {1024, {1024, 0, 0, M, 0}}},
        {"Internet_Must", AsStored(1)},
        {"Notification_Time", AsStored(24)},
        {"Game_Setting", AsStored(0)},
        {"Move_Camera", AsStored(0)},
        {"MaxAdmob_Impression", AsStored(1)},
    };
    return table;
}

// Puts the same kind of nonsense under every saved key.
void StoreEverywhere(engine::Preferences& prefs, Stored what) {
    const int asInt[kStoredCount] = {0, -1, 0, M, m};
    for (const AnyKey& any : kAllKeys) {
        // The branches are chosen at compile time by key type and at run time by `what`. A string
        // key has only two states here, an int for WrongType and the bad text for the other four
        // kinds.
        std::visit(
            [&](const auto& key) {
                using K = std::decay_t<decltype(key)>;
                const std::string name(key.name);
                if constexpr (std::is_same_v<K, StringKey>) {
                    if (what == WrongType)
                        prefs.SetInt(name, M);
                    else
                        prefs.SetString(name, kBadText);
                } else if (what == WrongType) {
                    prefs.SetString(name, kBadText);
                } else if constexpr (std::is_same_v<K, FloatKey>) {
                    // For float keys the kinds stand for other values than their names say:
                    // MinusOne stores minus infinity, Zero stores NaN, IntMax stores infinity and
                    // IntMin stores -1e30. The first slot is not read, because WrongType was
                    // handled above.
                    const float asFloat[kStoredCount] = {
                        0.f, -std::numeric_limits<float>::infinity(), std::nanf(""),
                        std::numeric_limits<float>::infinity(), -1e30f};
                    prefs.SetFloat(name, asFloat[what]);
                } else {
                    prefs.SetInt(name, asInt[what]);
                }
            },
            any);
    }
}

}  // namespace

TEST(SavedKeyLimits, EveryKeyReadsTheSoundValue) {
    engine::World world;
    for (int what = 0; what < kStoredCount; ++what) {
        SCOPED_TRACE(kStoredNames[what]);
        // Clears the values of the previous pass, so a key that StoreEverywhere missed could not
        // pass on an old one.
        world.prefs().DeleteAll();
        StoreEverywhere(world.prefs(), static_cast<Stored>(what));
        for (const AnyKey& any : kAllKeys) {
            if (const IntKey* key = std::get_if<IntKey>(&any)) {
                const auto row = IntTable().find(key->name);
                // A key added to kAllKeys without a row in IntTable stops the test here, so the
                // two have to grow together.
                ASSERT_NE(row, IntTable().end()) << "no row for \"" << key->name << "\"";
                EXPECT_EQ(Saved::Get(*key, row->second.fallback), row->second.read[what])
                    << key->name;
            } else if (const FloatKey* f = std::get_if<FloatKey>(&any)) {
                // The expectations below are for this one float key. Another float key would need
                // its own row, and the assert says so before a wrong comparison is made.
                ASSERT_EQ(f->name, "Render");
                // 1 is 0 % of the unlock bar: NaN and nonsense read as that, the ends clamp.
                const float read[kStoredCount] = {1.f, -1.f, 1.f, 1.f, -1.f};
                EXPECT_EQ(Saved::Get(*f, 1.f), read[what]) << f->name;
            } else {
                const StringKey& s = std::get<StringKey>(any);
                // A text is the player's or the server's: kept as it is, bytes and all.
                EXPECT_EQ(Saved::Get(s, "default"), what == WrongType ? "default" : kBadText)
                    << s.name;
            }
        }
    }
    // The five 9s do not come through as 9: each entry of the result equals its own position, 0 to
    // 5.
    EXPECT_EQ(Saved::ParseUnlocks("099999"), (UnlockList{0, 1, 2, 3, 4, 5}));
}

// Text is trimmed and parsed as a real number, then rounded and clamped to int: " -12 " gives -12,
// 7.6 gives 8, "1e12" ends at INT_MAX. Each case checks both the repaired value and the line
// logged for it.
TEST(SavedKeyLimits, ANumberStoredAsAnotherTypeIsReadAsTheKeysTypeAndLogged) {
    using engine::PrefValue;
    struct Case {
        const char* key;
        PrefValue stored;
        PrefValue after;  // what the store holds once repaired
        // A part of the expected message, not the whole of it, so most cases give only the end.
        const char* logged;
    } cases[] = {
        {"Coins", 5.0f, 5, "\"Coins\" held the real number 5; stored as the integer 5"},
        {"Coins", std::string("5"), 5, "held the text \"5\"; stored as the integer 5"},
        {"Coins", std::string(" -12 "), -12, "stored as the integer -12"},
        {"Coins", std::string("1e12"), M, "stored as the integer 2147483647"},
        {"Coins", -3e20f, m, "stored as the integer -2147483648"},
        {"Level", 7.6f, 8, "stored as the integer 8"},
        {"Level", std::string("+4.0"), 4, "stored as the integer 4"},
        {"Render", 0, 0.f, "stored as the real number 0"},
        {"Render", std::string("0.25"), 0.25f, "stored as the real number 0.25"},
        {"Version_Number", 1.5f, std::string("1.5"), "stored as the text \"1.5\""},
        {"Note_title", 24, std::string("24"), "stored as the text \"24\""},
        // No number: left as it is, the readers' default applies.
        {"Coins", std::string("lots"), std::string("lots"), "not a number"},
        {"Coins", std::string(""), std::string(""), "not a number"},
        {"Level", std::nanf(""), std::nanf(""), "not a number"},
    };
    for (const Case& c : cases) {
        engine::World world;
        world.MakeCurrent();
        engine::Log::Capture log;
        // Stores the value through the setter of its own type, which is what puts the wrong type
        // under the key.
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, int>)
                    world.prefs().SetInt(c.key, v);
                else if constexpr (std::is_same_v<V, float>)
                    world.prefs().SetFloat(c.key, v);
                else
                    world.prefs().SetString(c.key, v);
            },
            c.stored);
        world.prefs().SetInt("Haptic", 0);  // of the right type: untouched and not logged
        Saved::RepairStoredTypes();
        const std::optional<PrefValue> now = world.prefs().FindValue(c.key);
        ASSERT_TRUE(now) << c.key;
        // The NaN case expects NaN to stay, and NaN never equals itself under ==, so the values
        // are compared with SameValue.
        EXPECT_TRUE(engine::SameValue(*now, c.after)) << c.key << " " << c.logged;
        EXPECT_TRUE(log.Contains(c.logged)) << c.key << ": " << c.logged;
        EXPECT_FALSE(log.Contains("Haptic"));
        EXPECT_EQ(world.prefs().GetInt("Haptic", 1), 0);
    }
    {
        engine::World world;
        world.MakeCurrent();
        world.prefs().SetString("Coins", "250");
        Saved::RepairStoredTypes();
        // The default passed is 100, so 250 can only come from the repaired entry.
        EXPECT_EQ(Saved::Get(Keys::Coins, 100), 250) << "the game reads the number";
    }
}

TEST(SavedKeyLimits, TheGameStartsPlaysALevelAndSetsTheNextUpWhateverIsStored) {
    const content::LevelPlan plan = content::ParseLevel(R"({
        "name": "Short", "length": 80,
        "items": [{"kind": "donut", "x": 0, "z": 12}, {"kind": "donut", "x": 0, "z": 22},
                  {"kind": "endline", "z": 45}, {"kind": "face", "character": "Poppy", "z": 60}]
    })",
                                                        "short.json", content::SceneLevelRules());
    for (int what = 0; what < kStoredCount; ++what) {
        SCOPED_TRACE(kStoredNames[what]);
        // Declared before the world, so it also captures what is logged while the world is built
        // and the scenes are registered, and it is destroyed after the world.
        engine::Log::Capture log;
        engine::World world;
        content::RegisterScenes(world, {.regular = {plan, plan, plan}, .bonus = {plan}});
        // The nonsense has to be in the store before LoadNow, so that the scene starts from it.
        StoreEverywhere(world.prefs(), static_cast<Stored>(what));
        // By the table this is INT_MAX for the IntMax pass and 1 for the other four.
        const int level = Saved::Get(Keys::Level, 1);
        world.scenes().LoadNow(content::kGameplayScene);
        world.Frame(1.f / 60.f);
        GameManager* gm = GameManager::inst.get();
        ASSERT_NE(gm, nullptr);
        ASSERT_TRUE(gm->activeLevel) << "a level is set up";
        EXPECT_EQ(gm->m_currentLevel, level);
        // Three regular levels are registered, so the index must stay within 0 to 2 even when the
        // level number is INT_MAX.
        EXPECT_GE(gm->m_levelActive, 0);
        EXPECT_LT(gm->m_levelActive, 3);

        gm->PlayerController->StartMovement();
        // At most 3600 frames, a minute of game time, so a level that cannot be won fails the test
        // and does not hang it.
        for (int f = 0; f < 60 * 60 && !gm->ui_winMultiplier->activeSelf(); ++f)
            world.Frame(1.f / 60.f);
        ASSERT_TRUE(gm->ui_winMultiplier->activeSelf()) << "the level is won";
        const int earned = SnakeController::m_cash;
        // Read before the win is collected, as the base of the sum checked below.
        const int coins = Saved::Get(Keys::Coins, 100);
        EXPECT_EQ(world.prefs().GetInt("Level", 0), level == M ? M : level + 1)
            << "the level number moves on, and stays at the top once there";
        gm->ui_winMultiplier->GetComponent<WinMultiplier>()->GetCoins();
        world.RunSeconds(2.5f);
        // With INT_MAX coins a plain sum would overflow. The saturated one stays at INT_MAX.
        EXPECT_EQ(world.prefs().GetInt("Coins", -1), Saved::AddSaturated(coins, earned));
        // StoreEverywhere put an entry under this key too, so collecting has to remove it and not
        // just leave it unwritten.
        EXPECT_FALSE(world.prefs().HasKey("PendingEarnings"));
        gm->LevelComplete();
        // In place, or through the restart scene beyond level 23.
        for (int f = 0; f < 600 && !(GameManager::inst && GameManager::inst->activeLevel); ++f)
            world.Frame(1.f / 60.f);
        // Fetched again because the restart scene may have replaced the manager, which would leave
        // the old pointer dangling.
        gm = GameManager::inst.get();
        ASSERT_NE(gm, nullptr);
        EXPECT_TRUE(gm->activeLevel) << "the next level is set up";
        for (const char* fault : {"no level at index", "no donut template", "no entry"})
            EXPECT_FALSE(log.Contains(fault)) << fault;
    }
}
