/*
 * Checks how the advert configuration is found, validated and printed. Each test starts from a
 * valid JSON document, changes what it needs, writes it to a temporary folder and loads it, either
 * by path or through the environment variable. Broken files must raise a ConfigError that names
 * the file and the reason. The key has easily recognised text at both ends, so the tests can
 * search error messages and captured log lines for any trace of it.
 */
#include "sdk/ads/ads_config.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "ads_harness.hpp"
#include "sdk/common/log.hpp"

namespace sdk_test {
namespace {

using sdk::ads::AdsConfig;
using sdk::ads::ConfigError;
using sdk::ads::LoadAdsConfig;
using ::testing::HasSubstr;
using ::testing::Not;

// 11 + 70 + 5 characters make the 86 that the loader demands. Tests look for the first 20
// characters or for the ending END42, so a partly printed key is noticed too.
const std::string kKey =
    "Zq7-secret_" + std::string(70, 'x') + "END42";  // 86 characters, easy to spot

// Returns a fresh document each time; tests put kKey into "sdk_key" before they write it. The ad
// units differ in their first digit and the network units in their last, so a value read into the
// wrong field shows.
nlohmann::json ValidConfig() {
    return nlohmann::json::parse(R"({
      "sdk_key": "",
      "ad_units": {"interstitial": "0123456789abcdef", "rewarded": "1123456789abcdef",
                   "banner": "2123456789abcdef", "mrec": "3123456789abcdef",
                   "app_open": "4123456789abcdef"},
      "network_units": {"banner_high": "p-1/0000000001", "banner_med": "p-1/0000000002",
                        "banner_low": "p-1/0000000003", "interstitial_high": "p-1/0000000004",
                        "interstitial_med": "p-1/0000000005", "interstitial_low": "p-1/0000000006",
                        "rewarded_high": "p-1/0000000007", "rewarded_med": "p-1/0000000008",
                        "rewarded_low": "p-1/0000000009"}})");
}

// Sets an environment variable for the length of a scope and then restores the earlier state. The
// environment belongs to the whole process, so without this a setting would leak into later tests.
class EnvVar {
  public:
    EnvVar(const char* name, const std::string& value) : name_(name) {
        // The old value is copied into a string because setenv may invalidate the pointer getenv
        // returned.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~EnvVar() {
        // A variable that was absent before has to be removed again, since an empty value isn't
        // the same as none.
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive this object, as a constant or a literal
    // does.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(AdsConfig, TheBundledFileOrTheOneTheVariableNamesIsRead) {
    // A value inherited from the shell would otherwise decide which file is loaded.
    unsetenv(sdk::ads::kAdsConfigVariable);
    AdsConfig bundled = LoadAdsConfig();
    EXPECT_EQ(bundled.source.filename(), "ads_config.json");
    // The bundled file is checked for the shape of its values only, so the ids in it can change
    // without breaking the test.
    EXPECT_EQ(bundled.adUnits.mrec.size(), 16u);
    EXPECT_EQ(bundled.sdkKey.Reveal().size(), 86u);
    EXPECT_THAT(bundled.networkUnits.rewardedLow, ::testing::MatchesRegex(".+/[0-9]{10}"));

    TempDir dir;
    auto j = ValidConfig();
    j["sdk_key"] = kKey;
    auto file = dir.Write("mine.json", j.dump());
    // Stays in force until the end of the test, so the argument-free load below picks this file.
    EnvVar env(sdk::ads::kAdsConfigVariable, file.string());
    AdsConfig mine = LoadAdsConfig();
    EXPECT_EQ(mine.source, file);
    EXPECT_EQ(mine.sdkKey.Reveal(), kKey);
    EXPECT_EQ(mine.adUnits.appOpen, "4123456789abcdef");
    EXPECT_EQ(mine.networkUnits.interstitialMed, "p-1/0000000005");
}

TEST(AdsConfig, AMalformedFileIsRefusedWithTheFileAndTheReasonButNeverTheKey) {
    TempDir dir;
    // `edit` breaks one thing in an otherwise valid document, and `reason` is the text expected
    // straight after the file's path.
    struct Case {
        std::function<void(nlohmann::json&)> edit;
        const char* reason;
    };
    // The two bad keys separate the length check from the character check: kKey + "!" has 87
    // characters, while 85 characters plus "+" has the right length and fails on its last one. The
    // banner_low value has nine digits where ten are required.
    const Case cases[] = {
        {[](auto& j) { j.erase("sdk_key"); }, "\"sdk_key\" is missing"},
        {[](auto& j) { j["sdk_key"] = kKey + "!"; },
         "\"sdk_key\" must be 86 characters of letters, digits, '-' and '_' (got 87 characters)"},
        {[](auto& j) { j["sdk_key"] = kKey.substr(0, 85) + "+"; },
         "\"sdk_key\" must be 86 characters of letters, digits, '-' and '_' (it holds another "
         "character)"},
        {[](auto& j) { j["ad_units"]["banner"] = "2123456789ABCDEF"; },
         "ad_units.banner must be 16 lowercase hexadecimal characters"},
        {[](auto& j) { j["ad_units"].erase("mrec"); }, "ad_units.mrec is missing"},
        {[](auto& j) { j["ad_units"]["extra"] = "0123456789abcdef"; },
         "ad_units: unknown key \"extra\""},
        {[](auto& j) { j["network_units"]["banner_low"] = "p-1/000000003"; },
         "network_units.banner_low must be a publisher prefix, a slash and ten digits"},
        {[](auto& j) { j["network_units"]["rewarded_high"] = 7; },
         "network_units.rewarded_high must be a text"},
        {[](auto& j) { j["key"] = 1; }, "unknown key \"key\""},
    };
    for (const Case& c : cases) {
        auto j = ValidConfig();
        // Set before the edit, so that the edit can still remove or replace it.
        j["sdk_key"] = kKey;
        c.edit(j);
        auto file = dir.Write("bad.json", j.dump());
        try {
            LoadAdsConfig(file);
            // Reached only if the loader accepted the file.
            ADD_FAILURE() << "accepted: " << c.reason;
        } catch (const ConfigError& e) {
            EXPECT_THAT(e.what(), HasSubstr(file.string() + ": " + c.reason));
            // Both altered keys still begin with these 20 characters, so quoting the rejected
            // value would be caught.
            EXPECT_THAT(e.what(), Not(HasSubstr(kKey.substr(0, 20))));
        }
    }
    // A syntax error right after the key: the parser's "last read" text is not passed on.
    auto broken = dir.Write("broken.json", "{\"sdk_key\": \"" + kKey + "\" \"ad_units\": {}}");
    try {
        LoadAdsConfig(broken);
        ADD_FAILURE();
    } catch (const ConfigError& e) {
        // A comma is missing after the key. The message keeps the position of the error but not
        // the text around it.
        EXPECT_THAT(e.what(),
                    HasSubstr(broken.string() + ": not valid JSON (parse error at line 1"));
        // END42 is the part of the key nearest to the error, and so the likeliest to appear in a
        // quoted excerpt.
        EXPECT_THAT(e.what(), Not(HasSubstr("END42")));
    }
}

// Covers a directory, a missing file and an empty one. The path comes from the variable here, and
// the message must still name it.
TEST(AdsConfig, AFileThatCannotBeHadIsNamedWithTheReason) {
    TempDir dir;
    struct Case {
        std::filesystem::path file;
        const char* reason;
    } cases[] = {
        {dir.path(), "is a directory, not a file"},
        {dir.path() / "absent.json", "cannot be read (No such file or directory)"},
        {dir.Write("empty.json", ""), "not valid JSON"},
    };
    for (const Case& c : cases) {
        // Created anew for each case and undone at the end of the iteration, also when the load
        // throws.
        EnvVar env(sdk::ads::kAdsConfigVariable, c.file.string());
        try {
            LoadAdsConfig();
            ADD_FAILURE() << "accepted " << c.file;
        } catch (const ConfigError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.file.string() + ": " + c.reason));
        }
    }
}

TEST(AdsConfig, TheKeyIsNeverLoggedOrPrinted) {
    // Capturing starts before anything is loaded, so lines logged by the loader would be checked
    // too.
    LogCapture log;
    TempDir dir;
    auto j = ValidConfig();
    j["sdk_key"] = kKey;
    AdsConfig config = LoadAdsConfig(dir.Write("ads.json", j.dump()));

    std::ostringstream streamed;
    // The same values go through stream output, the logger's formatting and Describe(), because
    // each is a separate way for the key to get out.
    streamed << config << " / " << config.sdkKey;
    sdk::Logger()->info("{}", streamed.str());
    sdk::Logger()->info("config {} key {}", config, config.sdkKey);
    sdk::Logger()->info("{}", config.Describe());

    AdsHarness h;
    // The network gets the actual key and runs with it, so its own log lines are put to the test
    // as well.
    h.network.SetKey(config.sdkKey);
    h.network.SetUserId("USER_ID");
    h.network.Initialize();
    h.RunUntil(2);
    h.network.Show(sdk::ads::AdFormat::Rewarded, config.adUnits.rewarded);  // refused: logged

    auto lines = log.lines();
    // The test logs three lines itself; at least two more must come from the other code, or the
    // loop would check little beyond its own output.
    ASSERT_GE(lines.size(), 5u);
    for (const std::string& line : lines) {
        EXPECT_THAT(line, Not(HasSubstr("END42"))) << line;
        EXPECT_THAT(line, Not(HasSubstr(config.adUnits.rewarded))) << line;
    }
    EXPECT_THAT(lines[0], HasSubstr("sdk key <redacted>"));
    EXPECT_THAT(lines[0], HasSubstr("interstitial …cdef"));
    EXPECT_THAT(lines[0], HasSubstr("/ <redacted>"));
    EXPECT_THAT(lines[1], HasSubstr("key <redacted>"));
}

}  // namespace
}  // namespace sdk_test
