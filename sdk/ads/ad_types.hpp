#pragma once
// What the ad network reports: formats, the information about an advert, rewards, errors and the
// events of each format.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sdk::ads {

enum class AdFormat { Interstitial, Rewarded, AppOpen, Banner, Mrec };

// "interstitial", "rewarded", "app_open", "banner", "mrec": the format's name in scripts and in
// the ad information.
std::string_view FormatName(AdFormat format);
std::optional<AdFormat> ParseFormat(std::string_view name);
// Interstitial, rewarded and app-open adverts cover the screen; banners and MRECs are views.
inline bool IsFullscreen(AdFormat f) {
    return f == AdFormat::Interstitial || f == AdFormat::Rewarded || f == AdFormat::AppOpen;
}

struct AdInfo {
    std::string networkName;
    double revenue = 0;  // US dollars for this impression
    std::string adUnitId;
    AdFormat format = AdFormat::Interstitial;
    // Which advert this is: every fill of the network gets its own number, so the events of one
    // showing can be told from those of another that arrive late. 0 when nothing filled.
    uint64_t impressionId = 0;
    std::string_view formatName() const { return FormatName(format); }
};

struct Reward {
    std::string label;
    int amount = 0;
};

struct AdError {
    int code = 0;
    std::string message;
};

// Error codes the network itself reports (scripts choose their own codes for scripted failures).
namespace errors {
constexpr int kNotInitialized = -1001;
constexpr int kNotReady = -1002;
constexpr int kAlreadyShowing = -1003;
constexpr int kScriptNotCovered = -1004;
constexpr int kWrongFormat = -1005;
}  // namespace errors

enum class AdEventType {
    Loaded,
    LoadFailed,
    Displayed,
    Clicked,
    RevenuePaid,
    RewardReceived,
    Hidden,
    DisplayFailed,
};
std::string_view EventName(AdEventType type);  // "loaded", "load_failed", ...

struct AdEvent {
    AdEventType type = AdEventType::Loaded;
    AdFormat format = AdFormat::Interstitial;
    std::string adUnitId;
    AdInfo info;      // the advert concerned; empty network name for load failures
    AdError error;    // LoadFailed, DisplayFailed
    Reward reward;    // RewardReceived
    double time = 0;  // the simulated time the network gave the event
};

}  // namespace sdk::ads
