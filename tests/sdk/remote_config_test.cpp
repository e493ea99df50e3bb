/*
 * Drives the remote configuration service through fetch, activation and lookup, with a JSON
 * document on disk playing the server. A fetch is only requested by Fetch; Pump moves it along
 * against the test clock and posts the answer to the queue, and Drain runs the continuation, which
 * has to call Activate before lookups see new values. RemoteHarness packs that sequence into one
 * call, and rewriting its document between calls plays a server whose answer changes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "sdk/remote_config/service.hpp"
#include "sdk_fixture.hpp"

namespace sdk_test {
namespace {

using namespace sdk::remote_config;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A service on a document in a temporary folder, a test clock and a main-thread queue.
struct RemoteHarness {
    // The order of these members matters, as they are built from top to bottom: file is written
    // into dir, and service takes a poster and a clock that point back at queue and time. They are
    // destroyed in reverse, so service goes before what it points at.
    TempDir dir;
    MainQueue queue;
    TestClock time;
    std::filesystem::path file;
    Service service;
    std::vector<FetchResult> results;

    explicit RemoteHarness(const std::string& document)
        : file(dir.Write("remote.json", document)), service({file, queue.poster(), time.clock()}) {}

    void Rewrite(const std::string& document) { dir.Write("remote.json", document); }

    // Fetches at the current time, lets the answer arrive and activates what came.
    FetchResult FetchAndActivate(double expiry = 0) {
        // The continuation runs inside Drain, not here. It records each answer but activates only
        // completed ones, so a failed fetch leaves the active values alone.
        service.Fetch(expiry, [this](const FetchResult& r) {
            results.push_back(r);
            if (r.state == TaskState::Completed) service.Activate(nullptr);
        });
        service.Pump();
        queue.Drain();
        // One second is longer than the fetches these tests script, such as the 0.25 below, so the
        // second Pump finds the answer due. Each call therefore leaves the clock one second
        // further on, which tests with fixed times must count in.
        time.now += 1;
        service.Pump();
        queue.Drain();
        return results.back();
    }
};

TEST(RemoteConfig, TheBundledDocumentHoldsTheSwitchesOfAFreshInstall) {
    MainQueue queue;
    TestClock time;
    Service service({DefaultDocumentPath(), queue.poster(), time.clock()});
    // Optional, so that a continuation that never ran can be told from one that ran with false.
    std::optional<bool> activated;
    service.Fetch(0, [&](const FetchResult& r) {
        EXPECT_EQ(r.state, TaskState::Completed);
        service.Activate([&](bool a) { activated = a; });
    });
    service.Pump();
    EXPECT_EQ(queue.waiting(), 0u);  // the answer takes time
    time.now = 0.5;
    service.Pump();
    // Activate posts its own continuation while the first task is running. Drain keeps going until
    // the queue is empty, so one call runs both.
    EXPECT_EQ(queue.Drain(), 2);  // the fetch continuation, then the activation's
    EXPECT_EQ(activated, true);
    EXPECT_EQ(service.info().lastFetchStatus, FetchStatus::Success);
    EXPECT_EQ(service.info().fetchTime, 0.5);

    EXPECT_EQ(service.GetInt64("AdmobMemoryLimit"), 1024);
    EXPECT_EQ(service.GetInt64("Internet_Must"), 1);
    EXPECT_TRUE(service.GetBool("Show_Max_Ads"));
    EXPECT_TRUE(service.GetBool("Show_Ads_With_Version"));
    EXPECT_EQ(service.GetText("Version_Number"), "");
    EXPECT_EQ(service.GetInt64("Notification_Time"), 24);
    EXPECT_EQ(service.GetText("Notification_Title"), "Sugarloop");
    EXPECT_EQ(service.GetText("Notification_Description"), "Time to decorate your donuts");
    EXPECT_EQ(service.GetInt64("MaxAdmob_Impression"), 1);
    EXPECT_EQ(service.GetInt64("Game_Setting"), 0);
    EXPECT_EQ(service.GetInt64("Move_Camera"), 0);
    EXPECT_THAT(service.GetText("Banner_High_Id"), ::testing::MatchesRegex(".+/[0-9]{10}"));
    EXPECT_EQ(service.Keys().size(), 20u);
    EXPECT_THAT(service.KeysWithPrefix("Rewarded_"),
                ElementsAre("Rewarded_High_Id", "Rewarded_Low_Id", "Rewarded_Med_Id"));
}

TEST(RemoteConfig, TheReadmeExampleIsAValidDocument) {
    std::ifstream in(std::string(SUGARLOOP_SOURCE_DIR) + "/sdk/remote_config/README.md");
    std::stringstream text;
    text << in.rdbuf();
    std::string doc = text.str();
    auto start = doc.find("```json\n");
    ASSERT_NE(start, std::string::npos);
    // Skips the 8 characters of the opening fence and its newline. The closing fence is then
    // searched for from here on, otherwise the search could find the opening one again.
    start += 8;
    ParseResult parsed = ParseDocument(doc.substr(start, doc.find("```", start) - start), "README");
    ASSERT_TRUE(parsed.document) << parsed.error;
    EXPECT_EQ(parsed.document->outcomes.size(), 3u);
    EXPECT_EQ(parsed.document->values.at("Version_Number").AsText(), "0.1.0");
}

TEST(RemoteConfig, TypedLookupsAndTheEmptyValueOfAMissingKey) {
    RemoteHarness h(R"({"values": {
        "int": 5000000000, "neg": -3, "big": 9223372036854775807, "flag": true, "off": false,
        "text": "hello", "numtext": "42", "badnum": "42x", "yes": "Yes", "real": 2.0,
        "half": 2.5, "empty": ""}})");
    ASSERT_EQ(h.FetchAndActivate().state, TaskState::Completed);
    struct Row {
        const char* key;
        int64_t i;
        bool b;
        const char* t;
    };
    // Each row gives one key read in all three ways. A text converts to an integer only as a
    // whole, so "42" gives 42 but "42x" gives 0. Likewise 2.0 gives 2, while 2.5 gives 0 instead
    // of being cut to 2. Numbers other than zero are true, yet the text "42" is false and "Yes" is
    // true. The first row needs more than 32 bits.
    const Row rows[] = {
        {"int", 5000000000, true, "5000000000"},
        {"neg", -3, true, "-3"},
        {"big", INT64_MAX, true, "9223372036854775807"},
        {"flag", 1, true, "true"},
        {"off", 0, false, "false"},
        {"text", 0, false, "hello"},
        {"numtext", 42, false, "42"},
        {"badnum", 0, false, "42x"},
        {"yes", 0, true, "Yes"},
        {"real", 2, true, "2.0"},
        {"half", 0, true, "2.5"},
        {"empty", 0, false, ""},
        {"absent", 0, false, ""},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(h.service.GetInt64(r.key), r.i) << r.key;
        EXPECT_EQ(h.service.GetBool(r.key), r.b) << r.key;
        EXPECT_EQ(h.service.GetText(r.key), r.t) << r.key;
    }
    // An empty text and a missing key give the same three results above, so exists() is the way to
    // tell them apart.
    EXPECT_FALSE(h.service.GetValue("absent").exists());
    EXPECT_TRUE(h.service.GetValue("empty").exists());
}

TEST(RemoteConfig, AMalformedDocumentIsAFailedFetchThatChangesNothing) {
    RemoteHarness h(R"({"values": {"Internet_Must": 1, "Title": "old"}})");
    ASSERT_EQ(h.FetchAndActivate().state, TaskState::Completed);
    LogCapture log;
    // In order: braces left open, an array as a value, an integer above the signed 64-bit maximum,
    // an unknown outcome, a throttled outcome without "until", a misspelt key, and values outside
    // "values". All set Internet_Must to 0, so a document applied in part would show up as a 0
    // where the old 1 is expected.
    const char* broken[] = {
        R"({"values": {"Internet_Must": 0, "Title": "new")",
        R"({"values": {"Internet_Must": 0, "Title": "new", "Bad": [1]}})",
        R"({"values": {"Internet_Must": 0, "Huge": 18446744073709551615}})",
        R"({"values": {"Internet_Must": 0}, "fetch": {"outcome": "sometimes"}})",
        R"({"values": {"Internet_Must": 0}, "fetch": {"outcome": "throttled"}})",
        R"({"values": {"Internet_Must": 0}, "fetch_secs": 1})",
        R"({"Internet_Must": 0})",
    };
    for (const char* doc : broken) {
        h.Rewrite(doc);
        FetchResult r = h.FetchAndActivate();
        EXPECT_EQ(r.state, TaskState::Failed) << doc;
        EXPECT_THAT(r.message, HasSubstr(h.file.string() + ": ")) << doc;
        EXPECT_EQ(h.service.info().lastFetchStatus, FetchStatus::Failure);
        EXPECT_EQ(h.service.info().lastFailureReason, FailureReason::Error);
        EXPECT_EQ(h.service.GetInt64("Internet_Must"), 1) << doc;
        EXPECT_EQ(h.service.GetText("Title"), "old") << doc;
    }
    auto lines = log.lines();
    // One log line per failed fetch, so the index of a line is the index of the broken document it
    // belongs to.
    ASSERT_EQ(lines.size(), std::size(broken));
    EXPECT_THAT(lines[0],
                HasSubstr("remote configuration: " + h.file.string() + ": not valid JSON"));
    EXPECT_THAT(lines[1], HasSubstr("values.Bad must be a text, a number or true/false"));
    EXPECT_THAT(lines[2], HasSubstr("values.Huge is outside the 64-bit integer range"));
    EXPECT_THAT(lines[6], HasSubstr("unknown key \"Internet_Must\""));

    h.Rewrite(R"({"values": {"Internet_Must": 0}})");
    EXPECT_EQ(h.FetchAndActivate().state, TaskState::Completed);
    EXPECT_EQ(h.service.GetInt64("Internet_Must"), 0);
    EXPECT_FALSE(h.service.GetValue("Title").exists());  // a fetch replaces the whole set
}

TEST(RemoteConfig, ScriptedOutcomesThrottleAndCacheExpiry) {
    // The "fetch" list scripts the answers to successive fetches, one entry for each time the
    // server is really asked.
    RemoteHarness h(R"({"values": {"v": 1}, "fetch_seconds": 0.25, "fetch": [
        {"outcome": "throttled", "until": 100},
        {"outcome": "no_network"},
        {"outcome": "error", "message": "server busy"},
        {"outcome": "pending"},
        {"outcome": "success"}]})");
    FetchResult r = h.FetchAndActivate();  // t = 0
    EXPECT_EQ(r.state, TaskState::Failed);
    FetchInfo info = h.service.info();
    EXPECT_EQ(info.lastFetchStatus, FetchStatus::Failure);
    EXPECT_EQ(info.lastFailureReason, FailureReason::Throttled);
    EXPECT_EQ(info.throttledEndTime, 100);
    EXPECT_FALSE(h.service.GetValue("v").exists());

    // While throttled the server is not asked: the list does not move on.
    h.time.now = 99;
    // Had this call used up an entry, the fetch at 100 would answer "server busy" instead of "no
    // network".
    EXPECT_EQ(h.FetchAndActivate().state, TaskState::Failed);
    EXPECT_EQ(h.service.info().lastFailureReason, FailureReason::Throttled);

    // The throttle ends at exactly "until": at 99 the fetch was refused, at 100 the server is
    // asked again.
    h.time.now = 100;
    r = h.FetchAndActivate();
    EXPECT_EQ(r.state, TaskState::Failed);
    EXPECT_EQ(r.message, "no network");
    EXPECT_EQ(h.service.info().lastFailureReason, FailureReason::Error);
    r = h.FetchAndActivate();
    EXPECT_EQ(r.message, "server busy");
    r = h.FetchAndActivate();
    // A pending answer completes the task, so the task state alone does not prove that values
    // arrived; lastFetchStatus does.
    EXPECT_EQ(r.state, TaskState::Completed);
    EXPECT_EQ(h.service.info().lastFetchStatus, FetchStatus::Pending);
    EXPECT_FALSE(h.service.GetValue("v").exists());  // nothing new to activate

    double before = h.time.now;
    EXPECT_EQ(h.FetchAndActivate().state, TaskState::Completed);
    // The fetch time is when the answer was due, not when Pump noticed it. The call starts at 103
    // and its second Pump runs at 104, but the time recorded is 103.25.
    EXPECT_EQ(h.service.info().fetchTime, before + 0.25);
    EXPECT_EQ(h.service.GetInt64("v"), 1);

    // Within the cache expiry the server is not asked again, even if it changed.
    h.Rewrite(R"({"values": {"v": 2}})");
    // The clock stands at 104 and the last success was at 103.25, so the values are 0.75 seconds
    // old, well within 60. The fetch completes with the old values. An expiry of 0 accepts no
    // cached values, so the next call reads the new document.
    EXPECT_EQ(h.FetchAndActivate(60).state, TaskState::Completed);
    EXPECT_EQ(h.service.GetInt64("v"), 1);
    EXPECT_EQ(h.FetchAndActivate(0).state, TaskState::Completed);
    EXPECT_EQ(h.service.GetInt64("v"), 2);
}

}  // namespace
}  // namespace sdk_test
