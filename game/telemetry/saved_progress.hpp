#pragma once
// Every key the game keeps in the preference store, with its type. Readers pass their own
// default: different readers of one key use different defaults on purpose.
#include <array>
#include <string>
#include <string_view>

namespace sugarloop {

struct IntKey {
    std::string_view name;
};
struct FloatKey {
    std::string_view name;
};
struct StringKey {
    std::string_view name;
};

namespace Keys {
// Progress
inline constexpr IntKey Level{"Level"};
inline constexpr IntKey Restart{"Restart"};
inline constexpr IntKey BonuslvlPlayed{"BonuslvlPlayed"};
inline constexpr IntKey ShowReview{"ShowReview"};
inline constexpr IntKey FirstMagnet{"FirstMagnet"};
// Economy
inline constexpr IntKey Coins{"Coins"};
inline constexpr IntKey SpeedPrice{"SpeedPrice"};
inline constexpr IntKey ScorePrice{"ScorePrice"};
inline constexpr IntKey ShieldPrice{"ShieldPrice"};
inline constexpr IntKey ShapePrice{"ShapePrice"};
// Unlocked and selected items
inline constexpr StringKey Shapes{"Shapes"};
inline constexpr StringKey Hands{"Hands"};
inline constexpr IntKey Shape{"Shape"};
inline constexpr IntKey Hand{"Hand"};
inline constexpr IntKey SelectedShape{"SelectedShape"};
inline constexpr IntKey SelectedHand{"SelectedHand"};
inline constexpr IntKey UnlockIndex{"UnlockIndex"};
inline constexpr IntKey UnlockHandIndex{"UnlockHandIndex"};
inline constexpr IntKey UnlockingHand{"UnlockingHand"};
inline constexpr FloatKey Render{"Render"};
// Store tutorial
inline constexpr IntKey StoreTutorial{"StoreTutorial"};
inline constexpr IntKey CanShowTutorial{"CanShowTutorial"};
// Settings
inline constexpr IntKey Haptic{"Haptic"};
inline constexpr IntKey Sound{"Sound"};
inline constexpr IntKey Music{"Music"};
inline constexpr StringKey PlayerName{"PlayerName"};
inline constexpr IntKey RemoveAds{"RemoveAds"};
// Daily prize
inline constexpr IntKey RewardDay{"RewardDay"};
inline constexpr IntKey LastReward{"LastReward"};
inline constexpr StringKey LastRewardTime{"LastRewardTime"};
inline constexpr IntKey DebugTime{"DebugTime"};
// Adverts and remote configuration
inline constexpr IntKey ShowMaxAds{"ShowMaxAds"};
inline constexpr IntKey AdmobMemoryLimit{"AdmobMemoryLimit"};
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

// Unlock state of the six store items of one list: entry i is 0 (locked) or i (unlocked).
using UnlockList = std::array<int, 6>;

// Typed access to the current world's preference store.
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

// "Shapes" and "Hands": six decimal digits. A stored text shorter than six characters or
// holding a non-digit reads each bad or missing character as "0".
UnlockList ReadUnlocks(StringKey key);
void WriteUnlocks(StringKey key, const UnlockList& list);
UnlockList ParseUnlocks(std::string_view text);
std::string FormatUnlocks(const UnlockList& list);
}  // namespace Saved

}  // namespace sugarloop
