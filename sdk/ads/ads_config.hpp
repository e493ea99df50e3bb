#pragma once
// The advert build configuration: the SDK key, the five ad-unit ids of the ad manager and the
// nine ad-network unit ids the remote configuration reader starts from. It comes from a JSON
// file (content/ads_config.json, or the file named by SUGARLOOP_ADS_CONFIG). The SDK key is
// secret: it prints as "<redacted>" everywhere, and only Reveal() gives it to the network.
#include <spdlog/fmt/fmt.h>

#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace sdk::ads {

class SdkKey {
  public:
    SdkKey() = default;
    explicit SdkKey(std::string value) : value_(std::move(value)) {}
    const std::string& Reveal() const { return value_; }
    bool empty() const { return value_.empty(); }
    bool operator==(const SdkKey&) const = default;

  private:
    std::string value_;
};
std::ostream& operator<<(std::ostream& out, const SdkKey& key);

struct AdUnitIds {
    std::string interstitial, rewarded, banner, mrec, appOpen;
};

// The remote configuration's high, medium and low floor units of three formats.
struct NetworkUnitIds {
    std::string bannerHigh, bannerMed, bannerLow;
    std::string interstitialHigh, interstitialMed, interstitialLow;
    std::string rewardedHigh, rewardedMed, rewardedLow;
};

struct AdsConfig {
    SdkKey sdkKey;
    AdUnitIds adUnits;
    NetworkUnitIds networkUnits;
    std::filesystem::path source;
    // The source and the ids shortened to their last four characters; the key redacted.
    std::string Describe() const;
};
std::ostream& operator<<(std::ostream& out, const AdsConfig& config);

// Replaces, anywhere in a text, the SDK key with "<redacted>" and each id of the configuration
// with what it is: "<rewarded ad unit>", "<banner_high network unit>".
class IdRedaction {
  public:
    IdRedaction() = default;
    explicit IdRedaction(const AdsConfig& config);
    std::string operator()(std::string text) const;
    bool empty() const { return secrets_.empty(); }

  private:
    std::vector<std::pair<std::string, std::string>> secrets_;  // longest first
};

// "FILE: reason". The message never contains the SDK key.
class ConfigError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

constexpr const char* kAdsConfigVariable = "SUGARLOOP_ADS_CONFIG";
// $SUGARLOOP_ADS_CONFIG when set and not empty, else the bundled content/ads_config.json.
std::filesystem::path AdsConfigPath();
// Throws ConfigError for a missing, unreadable or malformed file.
AdsConfig LoadAdsConfig(const std::filesystem::path& file);
AdsConfig LoadAdsConfig();

}  // namespace sdk::ads

template <>
struct fmt::formatter<sdk::ads::SdkKey> : fmt::formatter<std::string_view> {
    template <class Ctx>
    auto format(const sdk::ads::SdkKey&, Ctx& ctx) const {
        return fmt::formatter<std::string_view>::format("<redacted>", ctx);
    }
};

template <>
struct fmt::formatter<sdk::ads::AdsConfig> : fmt::formatter<std::string_view> {
    template <class Ctx>
    auto format(const sdk::ads::AdsConfig& c, Ctx& ctx) const {
        std::string text = c.Describe();
        return fmt::formatter<std::string_view>::format(text, ctx);
    }
};
