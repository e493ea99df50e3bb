#pragma once
// Every key the game keeps in the preference store, with its type and the values that make
// sense for it. Readers pass their own default: different readers of one key use different
// defaults on purpose.
//
// A stored file can hold anything (an old build, a hand edit, a damaged disk), so a read never
// hands the game a value outside the key's range: a number that only makes sense within a range
// is clamped into it, an index into a list that is not there reads as the reader's default.
// A key stored with another type reads as the default too.
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace sugarloop {

// What a stored value outside the key's range reads as.
enum class OutOfRange {
    Clamp,    // the nearest end of the range
    Default,  // the reader's default
};

struct IntKey {
    std::string_view name;
    int min = std::numeric_limits<int>::min();
    int max = std::numeric_limits<int>::max();
    OutOfRange outside = OutOfRange::Clamp;
};
// A NaN reads as the default; anything else is clamped into the range.
struct FloatKey {
    std::string_view name;
    float min = std::numeric_limits<float>::lowest();
    float max = std::numeric_limits<float>::max();
};
struct StringKey {
    std::string_view name;
};

using AnyKey = std::variant<IntKey, FloatKey, StringKey>;

inline constexpr int kIntMax = std::numeric_limits<int>::max();

// A hundred years of the prize box's clock offset.
inline constexpr int kMaxDebugHours = 24 * 365 * 100;

namespace Keys {
// Progress
inline constexpr IntKey Level{"Level", 1, kIntMax};
inline constexpr IntKey Restart{"Restart", -1, kIntMax};
inline constexpr IntKey BonuslvlPlayed{"BonuslvlPlayed", 0, kIntMax};
inline constexpr IntKey ShowReview{"ShowReview"};
inline constexpr IntKey FirstMagnet{"FirstMagnet"};
// Earnings of a won level not yet credited: written with the advanced "Level", removed with the
// credit, so a game stopped on the win screen credits them at the next start.
inline constexpr IntKey PendingEarnings{"PendingEarnings", 0, kIntMax};
// Economy
// A balance may go below zero: a purchase is checked against it, a debit is not.
inline constexpr IntKey Coins{"Coins"};
inline constexpr IntKey SpeedPrice{"SpeedPrice", 40, kIntMax};
inline constexpr IntKey ScorePrice{"ScorePrice", 40, kIntMax};
inline constexpr IntKey ShieldPrice{"ShieldPrice", 40, kIntMax};
inline constexpr IntKey ShapePrice{"ShapePrice", 1, 12};
// Unlocked and selected items
inline constexpr StringKey Shapes{"Shapes"};
inline constexpr StringKey Hands{"Hands"};
inline constexpr IntKey Shape{"Shape", 0, 5, OutOfRange::Default};
inline constexpr IntKey Hand{"Hand", 0, 5, OutOfRange::Default};
inline constexpr IntKey SelectedShape{"SelectedShape", 0, 5, OutOfRange::Default};
inline constexpr IntKey SelectedHand{"SelectedHand", 0, 5, OutOfRange::Default};
inline constexpr IntKey UnlockIndex{"UnlockIndex", 0, 5, OutOfRange::Default};
inline constexpr IntKey UnlockHandIndex{"UnlockHandIndex", 0, 5, OutOfRange::Default};
inline constexpr IntKey UnlockingHand{"UnlockingHand", 0, 1, OutOfRange::Default};
inline constexpr FloatKey Render{"Render", -1.f, 1.f};
// Store tutorial
inline constexpr IntKey StoreTutorial{"StoreTutorial"};
inline constexpr IntKey CanShowTutorial{"CanShowTutorial"};
// Settings
inline constexpr IntKey Haptic{"Haptic"};
inline constexpr IntKey Sound{"Sound"};
inline constexpr IntKey Music{"Music"};
inline constexpr StringKey PlayerName{"PlayerName"};
inline constexpr IntKey RemoveAds{"RemoveAds"};
// Player options, each 0 (off, the default) or 1 (on): the window fills the screen (also switched
// by F11); no camera shake and no flashes; on-screen text drawn larger (kLargeTextScale).
inline constexpr IntKey Fullscreen{"Fullscreen", 0, 1, OutOfRange::Default};
inline constexpr IntKey ReducedMotion{"ReducedMotion", 0, 1, OutOfRange::Default};
inline constexpr IntKey LargeText{"LargeText", 0, 1, OutOfRange::Default};
// Daily prize
inline constexpr IntKey RewardDay{"RewardDay", 0, 8};
inline constexpr IntKey LastReward{"LastReward", 0, 8};
inline constexpr StringKey LastRewardTime{"LastRewardTime"};
inline constexpr IntKey DebugTime{"DebugTime", 0, kMaxDebugHours};
// Coins of a claimed prize whose cash has not landed yet: written with the claimed day, removed
// with the credit, so a game stopped during the flight credits them at the next start.
inline constexpr IntKey PendingPrize{"PendingPrize", 0, kIntMax};
// Adverts and remote configuration
inline constexpr IntKey ShowMaxAds{"ShowMaxAds"};
inline constexpr IntKey AdmobMemoryLimit{"AdmobMemoryLimit", 0, kIntMax};
inline constexpr IntKey Internet_Must{"Internet_Must"};
inline constexpr StringKey Banner_High{"Banner_High"};
inline constexpr StringKey Banner_Med{"Banner_Med"};
inline constexpr StringKey Banner_Low{"Banner_Low"};
inline constexpr StringKey Inter_High{"Inter_High"};
inline constexpr StringKey Inter_Med{"Inter_Med"};
inline constexpr StringKey Inter_Low{"Inter_Low"};
inline constexpr StringKey Reward_High{"Reward_High"};
inline constexpr StringKey Reward_Med{"Reward_Med"};
inline constexpr StringKey Reward_Low{"Reward_Low"};
inline constexpr StringKey Note_title{"Note_title"};
inline constexpr StringKey Note_desc{"Note_desc"};
inline constexpr IntKey Notification_Time{"Notification_Time"};
inline constexpr StringKey Version_Number{"Version_Number"};
inline constexpr IntKey Game_Setting{"Game_Setting"};
inline constexpr IntKey Move_Camera{"Move_Camera"};
inline constexpr IntKey MaxAdmob_Impression{"MaxAdmob_Impression"};
}  // namespace Keys

// Every key above, in the order above.
inline constexpr std::array kAllKeys{
    AnyKey{Keys::Level},
    AnyKey{Keys::Restart},
    AnyKey{Keys::BonuslvlPlayed},
    AnyKey{Keys::ShowReview},
    AnyKey{Keys::FirstMagnet},
    AnyKey{Keys::PendingEarnings},
    AnyKey{Keys::Coins},
    AnyKey{Keys::SpeedPrice},
    AnyKey{Keys::ScorePrice},
    AnyKey{Keys::ShieldPrice},
    AnyKey{Keys::ShapePrice},
    AnyKey{Keys::Shapes},
    AnyKey{Keys::Hands},
    AnyKey{Keys::Shape},
    AnyKey{Keys::Hand},
    AnyKey{Keys::SelectedShape},
    AnyKey{Keys::SelectedHand},
    AnyKey{Keys::UnlockIndex},
    AnyKey{Keys::UnlockHandIndex},
    AnyKey{Keys::UnlockingHand},
    AnyKey{Keys::Render},
    AnyKey{Keys::StoreTutorial},
    AnyKey{Keys::CanShowTutorial},
    AnyKey{Keys::Haptic},
    AnyKey{Keys::Sound},
    AnyKey{Keys::Music},
    AnyKey{Keys::PlayerName},
    AnyKey{Keys::RemoveAds},
    AnyKey{Keys::Fullscreen},
    AnyKey{Keys::ReducedMotion},
    AnyKey{Keys::LargeText},
    AnyKey{Keys::RewardDay},
    AnyKey{Keys::LastReward},
    AnyKey{Keys::LastRewardTime},
    AnyKey{Keys::DebugTime},
    AnyKey{Keys::PendingPrize},
    AnyKey{Keys::ShowMaxAds},
    AnyKey{Keys::AdmobMemoryLimit},
    AnyKey{Keys::Internet_Must},
    AnyKey{Keys::Banner_High},
    AnyKey{Keys::Banner_Med},
    AnyKey{Keys::Banner_Low},
    AnyKey{Keys::Inter_High},
    AnyKey{Keys::Inter_Med},
    AnyKey{Keys::Inter_Low},
    AnyKey{Keys::Reward_High},
    AnyKey{Keys::Reward_Med},
    AnyKey{Keys::Reward_Low},
    AnyKey{Keys::Note_title},
    AnyKey{Keys::Note_desc},
    AnyKey{Keys::Notification_Time},
    AnyKey{Keys::Version_Number},
    AnyKey{Keys::Game_Setting},
    AnyKey{Keys::Move_Camera},
    AnyKey{Keys::MaxAdmob_Impression},
};

// Unlock state of the six store items of one list: entry i is 0 (locked) or i (unlocked).
using UnlockList = std::array<int, 6>;

// Typed access to the current world's preference store. Reads keep to each key's range (see
// above).
namespace Saved {
int Get(IntKey key, int fallback);
float Get(FloatKey key, float fallback);
std::string Get(StringKey key, std::string_view fallback);
void Set(IntKey key, int value);
void Set(FloatKey key, float value);
void Set(StringKey key, std::string_view value);
void Delete(IntKey key);
void Delete(FloatKey key);
void Delete(StringKey key);

// A value stored under the key as a read sees it: kept to the key's range, or the reader's
// default where the key asks for it.
int Within(IntKey key, int stored, int fallback);
float Within(FloatKey key, float stored, float fallback);

// a + b, held at the ends of int instead of wrapping round (a level number or price that reached
// the top stays there).
int AddSaturated(int a, int b);
int TimesSaturated(int a, int b);

// A known key stored with another type (a hand edit, another tool) is rewritten once as its
// own type when the value is a number: REAL 5.0 or TEXT '5' under an int key becomes 5 (held at
// the ends of int, rounded to the nearest whole number), a number under a float or text key
// becomes that float or its text. A text that is no number is left as it is and reads as the
// reader's default. Each change and each value left is logged. Runs when the game boots.
void RepairStoredTypes();

// The nine ad-network unit ids are configuration, never shown to a person: what a summary, a
// snapshot or a record shows in place of the value of such a key ("<banner_high network
// unit>"), whatever the remote configuration put there; nothing for any other key.
std::optional<std::string_view> HiddenValueOf(std::string_view key);

// "Shapes" and "Hands": six decimal digits. A stored text shorter than six characters or
// holding a non-digit reads each bad or missing character as "0" (locked), and any other digit
// at place i as item i unlocked.
UnlockList ReadUnlocks(StringKey key);
void WriteUnlocks(StringKey key, const UnlockList& list);
UnlockList ParseUnlocks(std::string_view text);
std::string FormatUnlocks(const UnlockList& list);
}  // namespace Saved

}  // namespace sugarloop
