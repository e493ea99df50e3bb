#include "sdk/ads/ads_config.hpp"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "sdk/common/json_error.hpp"
#include "sdk/common/read_file.hpp"

namespace sdk::ads {

namespace {

using nlohmann::json;

std::string Tail(const std::string& id) {
    // An id of four characters or fewer would be shown whole by its last four, so only the
    // ellipsis is printed.
    if (id.size() <= 4) return "…";
    return "…" + id.substr(id.size() - 4);
}

bool IsUnitId(const std::string& s) {
    if (s.size() != 16) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool IsKey(const std::string& s) {
    if (s.size() != 86) return false;
    for (char c : s) {
        bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// A publisher prefix, a slash and ten digits.
bool IsNetworkUnitId(const std::string& s) {
    auto slash = s.find('/');
    // The first slash must leave exactly ten characters behind it: "ab/0123456789" has 13
    // characters with the slash at 2, and 13 - 2 - 1 = 10. A slash at 0 means an empty prefix. A
    // second slash would fall among the digits and fail the loop below.
    if (slash == std::string::npos || slash == 0 || s.size() - slash - 1 != 10) return false;
    for (size_t i = 0; i < slash; ++i) {
        char c = s[i];
        bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  c == '-' || c == '_';
        if (!ok) return false;
    }
    for (size_t i = slash + 1; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// Ties a JSON key to the text it fills; the target must outlive the ReadObject call.
struct Field {
    const char* name;
    std::string* target;
};

// Reads an object of exactly these text fields; `check` tells whether a value is well formed.
void ReadObject(const json& root, const char* section, const std::vector<Field>& fields,
                bool (*check)(const std::string&), const char* shape) {
    auto it = root.find(section);
    if (it == root.end()) throw std::runtime_error(std::string("\"") + section + "\" is missing");
    if (!it->is_object())
        throw std::runtime_error(std::string("\"") + section + "\" must be an object");
    // Unknown keys are looked for before missing ones, so a misspelt name is reported as the
    // unknown key it is and not as a missing field.
    for (auto& [k, v] : it->items()) {
        bool known = false;
        for (auto& f : fields) known = known || k == f.name;
        if (!known) throw std::runtime_error(std::string(section) + ": unknown key \"" + k + "\"");
    }
    for (auto& f : fields) {
        std::string where = std::string(section) + "." + f.name;
        auto v = it->find(f.name);
        if (v == it->end()) throw std::runtime_error(where + " is missing");
        // The type is checked before the value is taken, because the JSON library's own exception
        // for a wrong type is not a std::runtime_error and would pass the loader's catch.
        if (!v->is_string()) throw std::runtime_error(where + " must be a text");
        std::string s = v->get<std::string>();
        // The message gives the length and the expected shape but not the value, so a rejected id
        // does not reach a log.
        if (!check(s))
            throw std::runtime_error(where + " must be " + shape + " (got " +
                                     std::to_string(s.size()) + " characters)");
        *f.target = std::move(s);
    }
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const SdkKey&) {
    return out << "<redacted>";
}

IdRedaction::IdRedaction(const AdsConfig& c) {
    const AdUnitIds& a = c.adUnits;
    const NetworkUnitIds& n = c.networkUnits;
    secrets_ = {{c.sdkKey.Reveal(), "<redacted>"},
                {a.interstitial, "<interstitial ad unit>"},
                {a.rewarded, "<rewarded ad unit>"},
                {a.banner, "<banner ad unit>"},
                {a.mrec, "<mrec ad unit>"},
                {a.appOpen, "<app_open ad unit>"},
                {n.bannerHigh, "<banner_high network unit>"},
                {n.bannerMed, "<banner_med network unit>"},
                {n.bannerLow, "<banner_low network unit>"},
                {n.interstitialHigh, "<interstitial_high network unit>"},
                {n.interstitialMed, "<interstitial_med network unit>"},
                {n.interstitialLow, "<interstitial_low network unit>"},
                {n.rewardedHigh, "<rewarded_high network unit>"},
                {n.rewardedMed, "<rewarded_med network unit>"},
                {n.rewardedLow, "<rewarded_low network unit>"}};
    std::erase_if(secrets_, [](const auto& s) { return s.first.empty(); });
    // An id that holds another is replaced whole.
    std::stable_sort(secrets_.begin(), secrets_.end(),
                     [](const auto& x, const auto& y) { return x.first.size() > y.first.size(); });
}

std::string IdRedaction::operator()(std::string text) const {
    for (const auto& [secret, instead] : secrets_)
        for (size_t at = text.find(secret); at != std::string::npos;
             at = text.find(secret, at + instead.size()))
            text.replace(at, secret.size(), instead);
    return text;
}

std::string AdsConfig::Describe() const {
    std::ostringstream s;
    s << "ads configuration from " << source.string() << ": sdk key <redacted>"
      << "; interstitial " << Tail(adUnits.interstitial) << ", rewarded " << Tail(adUnits.rewarded)
      << ", banner " << Tail(adUnits.banner) << ", mrec " << Tail(adUnits.mrec) << ", app open "
      << Tail(adUnits.appOpen) << "; 9 network units";
    return s.str();
}

std::ostream& operator<<(std::ostream& out, const AdsConfig& config) {
    return out << config.Describe();
}

std::filesystem::path AdsConfigPath() {
    // A variable that is set but empty counts as unset and leads to the bundled file.
    const char* env = std::getenv(kAdsConfigVariable);
    if (env && *env) return env;
    return std::filesystem::path(SUGARLOOP_SDK_CONTENT_DIR) / "ads_config.json";
}

AdsConfig LoadAdsConfig(const std::filesystem::path& file) {
    auto fail = [&](const std::string& reason) {
        throw ConfigError(file.string() + ": " + reason);
    };
    const FileText read = ReadWholeFile(file);
    if (!read.text) fail(read.problem);
    json root;
    try {
        root = json::parse(*read.text);
    } catch (const json::exception& e) {
        fail("not valid JSON (" + DescribeParseError(e) + ")");
    }
    AdsConfig config;
    config.source = file;
    try {
        if (!root.is_object()) throw std::runtime_error("the document must be an object");
        for (auto& [k, v] : root.items())
            if (k != "sdk_key" && k != "ad_units" && k != "network_units")
                throw std::runtime_error("unknown key \"" + k + "\"");
        auto key = root.find("sdk_key");
        if (key == root.end()) throw std::runtime_error("\"sdk_key\" is missing");
        if (!key->is_string()) throw std::runtime_error("\"sdk_key\" must be a text");
        std::string k = key->get<std::string>();
        if (!IsKey(k))
            throw std::runtime_error(
                "\"sdk_key\" must be 86 characters of letters, digits, '-' and '_' (" +
                (k.size() == 86 ? std::string("it holds another character")
                                : "got " + std::to_string(k.size()) + " characters") +
                ")");
        config.sdkKey = SdkKey(std::move(k));
        AdUnitIds& u = config.adUnits;
        ReadObject(root, "ad_units",
                   {{"interstitial", &u.interstitial},
                    {"rewarded", &u.rewarded},
                    {"banner", &u.banner},
                    {"mrec", &u.mrec},
                    {"app_open", &u.appOpen}},
                   IsUnitId, "16 lowercase hexadecimal characters");
        NetworkUnitIds& n = config.networkUnits;
        ReadObject(root, "network_units",
                   {{"banner_high", &n.bannerHigh},
                    {"banner_med", &n.bannerMed},
                    {"banner_low", &n.bannerLow},
                    {"interstitial_high", &n.interstitialHigh},
                    {"interstitial_med", &n.interstitialMed},
                    {"interstitial_low", &n.interstitialLow},
                    {"rewarded_high", &n.rewardedHigh},
                    {"rewarded_med", &n.rewardedMed},
                    {"rewarded_low", &n.rewardedLow}},
                   IsNetworkUnitId, "a publisher prefix, a slash and ten digits");
    } catch (const std::runtime_error& e) {
        fail(e.what());
    }
    return config;
}

AdsConfig LoadAdsConfig() {
    return LoadAdsConfig(AdsConfigPath());
}

}  // namespace sdk::ads
