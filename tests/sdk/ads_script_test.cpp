/*
 * Checks how ad network scripts are parsed: the documented examples must be accepted and give the
 * expected fields and defaults, and malformed ones must be refused with a ScriptError that names
 * the source and the offending key. Parse takes the text and a name for its messages; Load reads a
 * file and uses its path as that name. No network or clock runs here, as a bad script is refused
 * while it is being read.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "sdk/ads/network_script.hpp"
#include "sdk_fixture.hpp"

namespace sdk_test {
namespace {

using sdk::ads::AdFormat;
using sdk::ads::NetworkScript;
using sdk::ads::ScriptError;
using sdk::ads::ShowKind;

// Ties the README to the parser: each fenced JSON block in it goes through Parse. The second half
// reads one script field by field.
TEST(AdScript, TheReadmeExamplesAreValidScripts) {
    std::ifstream in(std::string(SUGARLOOP_SOURCE_DIR) + "/sdk/ads/README.md");
    std::stringstream text;
    text << in.rdbuf();
    std::string doc = text.str();
    // Group 1 is the text between the fences. It stops at the first backtick, so an example that
    // contains one would not match and would be missing from the count.
    std::regex block("```json\n([^`]*)```");
    int examples = 0;
    for (auto it = std::sregex_iterator(doc.begin(), doc.end(), block);
         it != std::sregex_iterator(); ++it, ++examples)
        EXPECT_NO_THROW(NetworkScript::Parse((*it)[1].str(), "README example")) << (*it)[1].str();
    // The exact count keeps the loop honest: an unreadable README gives an empty string, no
    // matches and no failures. Change it when an example is added or removed.
    EXPECT_EQ(examples, 4);

    NetworkScript s = NetworkScript::Parse(
        R"({"rewarded": {"load": [{"fail": 204}, {"fill_after": 3, "network": "N", "revenue": 0.02}],
                          "show": [{"outcome": "closed_early", "after": 2}, {"outcome": "clicked"}],
                          "reward": {"label": "coins", "amount": 5}}})",
        "s.json");
    const auto& r = s.format(AdFormat::Rewarded);
    // Shows what is filled in for keys left out: code 204 without a message reads "no fill", and a
    // clicked show without clicked_after gets its click after 1 s.
    ASSERT_EQ(r.loads.size(), 2u);
    EXPECT_FALSE(r.loads[0].fills);
    EXPECT_EQ(r.loads[0].message, "no fill");
    EXPECT_EQ(*r.loads[1].network, "N");
    ASSERT_EQ(r.shows->size(), 2u);
    EXPECT_EQ((*r.shows)[0].kind, ShowKind::ClosedEarly);
    EXPECT_EQ((*r.shows)[1].clickedAfter, 1.0);
    EXPECT_EQ(r.reward.amount, 5);
    EXPECT_FALSE(s.format(AdFormat::Interstitial).shows);  // untouched formats stay friendly
}

// A script and a piece of the message it must cause; the rest of the message is left open, apart
// from the name in front.
struct BadScript {
    const char* text;
    const char* reason;
};

TEST(AdScript, AMalformedScriptIsRefusedWithTheFileAndTheReason) {
    // Most rows break a single rule, and several sit right at a limit. Closing after 4 s of a 4 s
    // advert is refused because "after" must be shorter than the duration, while clicked_after is
    // refused only when longer. Times stop at 86400 s, so 86401 fails, and rewards and hidden stop
    // at 10.
    const BadScript cases[] = {
        {R"({"rewarded": )", "bad.json: not valid JSON"},
        {R"([1, 2])", "bad.json: the script must be an object"},
        {R"({"init_secs": 1})", "unknown key \"init_secs\""},
        {R"({"init_seconds": -1})", "init_seconds must not be negative"},
        {R"({"impressions": []})", "impressions must not be empty"},
        {R"({"impressions": [{"network": "A"}]})", "impressions[0].revenue is missing"},
        {R"({"rewarded": {"load": [{"fill_after": 1, "fail": 3}]}})",
         "rewarded.load[0] needs exactly one of \"fill_after\" and \"fail\""},
        {R"({"rewarded": {"load": [{"fail": 1.5}]}})",
         "rewarded.load[0].fail must be a whole number"},
        {R"({"rewarded": {"load": [{"fill_after": 1, "clicked_after": 1}]}})",
         "a full-screen click belongs to its show"},
        {R"({"interstitial": {"show": [{"outcome": "watchd"}]}})",
         "interstitial.show[0].outcome must be one of"},
        {R"({"rewarded": {"show": [{"outcome": "closed_early"}]}})",
         "rewarded.show[0].after is missing"},
        {R"({"rewarded": {"show_seconds": 4, "show": [{"outcome": "closed_early", "after": 4}]}})",
         "rewarded.show[0].after must be shorter than the advert's duration (4 s)"},
        {R"({"rewarded": {"show": [{"outcome": "watched", "duration": 3, "clicked_after": 5}]}})",
         "must not be longer than the advert's duration"},
        {R"({"rewarded": {"show": [{"outcome": "display_failed", "after": 1}]}})",
         "does not belong to the outcome \"display_failed\""},
        {R"({"banner": {"show": []}})",
         "banner.show is only for interstitial, rewarded and app_open"},
        {R"({"interstitial": {"reward": {"amount": 1}}})",
         "interstitial.reward is only for rewarded"},
        {R"({"rewarded": {"show": {"outcome": "watched"}}})", "rewarded.show must be a list"},
        {R"({"interstitial": {"show": [{"outcome": "watched", "rewards": 2}]}})",
         "interstitial.show[0].rewards is only for rewarded"},
        {R"({"rewarded": {"show": [{"outcome": "watched", "hidden": -1}]}})",
         "rewarded.show[0].hidden must not be negative"},
        {R"({"rewarded": {"show": [{"outcome": "watched", "rewards": 1.5}]}})",
         "rewarded.show[0].rewards must be a whole number"},
        {R"({"rewarded": {"show": [{"outcome": "watched", "reward_after_hidden": 1}]}})",
         "rewarded.show[0].reward_after_hidden must be true or false"},
        {R"({"rewarded": {"show": [{"outcome": "display_failed", "late": 2}]}})",
         "rewarded.show[0].late does not belong to the outcome \"display_failed\""},
        {R"({"rewarded": {"show": [{"outcome": "closed_early", "after": 1, "late": -1}]}})",
         "rewarded.show[0].late must not be negative"},
        // Figures that would make an advert never end, or millions of events.
        {R"({"rewarded": {"show": [{"outcome": "watched", "rewards": 1000000}]}})",
         "rewarded.show[0].rewards must be at most 10, not 1000000"},
        {R"({"interstitial": {"show": [{"outcome": "watched", "hidden": 1000000}]}})",
         "interstitial.show[0].hidden must be at most 10, not 1000000"},
        {R"({"rewarded": {"show": [{"outcome": "watched", "duration": 1e308}]}})",
         "rewarded.show[0].duration must be at most 86400 seconds (a day), not 1e+308"},
        {R"({"interstitial": {"show_seconds": 86401}})",
         "interstitial.show_seconds must be at most 86400 seconds"},
        {R"({"rewarded": {"show": [{"outcome": "watched", "late": 1e300}]}})",
         "rewarded.show[0].late must be at most 86400 seconds"},
        {R"({"banner": {"load": [{"fill_after": 1, "clicked_after": 1e200}]}})",
         "banner.load[0].clicked_after must be at most 86400 seconds"},
        {R"({"init_seconds": 1e308})", "init_seconds must be at most 86400 seconds"},
    };
    for (const BadScript& c : cases) {
        // The message has to be read as well as the type, hence a try block. Reaching the line
        // after Parse means the script was accepted, which is the failure.
        try {
            NetworkScript::Parse(c.text, "bad.json");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ScriptError& e) {
            EXPECT_THAT(e.what(), ::testing::StartsWith("bad.json: ")) << c.text;
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.reason)) << c.text;
        }
    }
    TempDir dir;
    auto missing = dir.path() / "none.json";
    // The inner catch compares the full message, then throws the same exception again so that
    // EXPECT_THROW still sees its type. The words in brackets are the system's own text for a
    // missing file.
    EXPECT_THROW(
        {
            try {
                NetworkScript::Load(missing);
            } catch (const ScriptError& e) {
                EXPECT_EQ(std::string(e.what()),
                          missing.string() + ": cannot be read (No such file or directory)");
                throw;
            }
        },
        ScriptError);
    // Zero is refused here, unlike the figures that merely "must not be negative". Coming from a
    // file, the message starts with the full path.
    auto file = dir.Write("s.json", R"({"mrec": {"refresh_seconds": 0}})");
    try {
        NetworkScript::Load(file);
        ADD_FAILURE();
    } catch (const ScriptError& e) {
        EXPECT_EQ(std::string(e.what()),
                  file.string() + ": mrec.refresh_seconds must be above 0 seconds");
    }
}

}  // namespace
}  // namespace sdk_test
