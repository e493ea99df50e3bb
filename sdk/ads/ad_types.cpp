/*
 * Translates advert formats and event types to fixed names, and format names back to formats. One
 * table serves both directions for formats, so FormatName and ParseFormat cannot disagree. The
 * returned views point at string literals and stay valid for the whole run.
 */
#include "sdk/ads/ad_types.hpp"

#include <utility>

namespace sdk::ads {

namespace {
constexpr std::pair<AdFormat, std::string_view> kFormats[] = {
    {AdFormat::Interstitial, "interstitial"},
    {AdFormat::Rewarded, "rewarded"},
    {AdFormat::AppOpen, "app_open"},
    {AdFormat::Banner, "banner"},
    {AdFormat::Mrec, "mrec"},
};
}

std::string_view FormatName(AdFormat format) {
    for (auto& [f, n] : kFormats)
        if (f == format) return n;
    // Reached only by a value outside the enumeration; ParseFormat does not accept "?" back.
    return "?";
}

std::optional<AdFormat> ParseFormat(std::string_view name) {
    for (auto& [f, n] : kFormats)
        if (n == name) return f;
    return std::nullopt;
}

std::string_view EventName(AdEventType type) {
    switch (type) {
        case AdEventType::Loaded:
            return "loaded";
        case AdEventType::LoadFailed:
            return "load_failed";
        case AdEventType::Displayed:
            return "displayed";
        case AdEventType::Clicked:
            return "clicked";
        case AdEventType::RevenuePaid:
            return "revenue_paid";
        case AdEventType::RewardReceived:
            return "reward_received";
        case AdEventType::Hidden:
            return "hidden";
        case AdEventType::DisplayFailed:
            return "display_failed";
    }
    return "?";
}

}  // namespace sdk::ads
