/*
 * Exercises two event recorders, EventAnalytics and Tracker, which take the same JournalOptions
 * and each write their own JSON Lines file in the given folder. An accepted event gets the next
 * sequence number, is kept in memory up to a limit and is added to the file. The tests read both
 * sides back and cover dropped events, invalid text, unwritable paths, file modes and the choice
 * of folder. Tracker accepts events only after Initialize and can also record ad payments from a
 * network it subscribes to.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "ads_harness.hpp"
#include "sdk/game_analytics/tracker.hpp"
#include "sdk/services/event_analytics.hpp"

namespace sdk_test {
namespace {

using nlohmann::json;
using sdk::game_analytics::AdAction;
using sdk::game_analytics::AdType;
using sdk::game_analytics::ProgressionStatus;
using sdk::game_analytics::Tracker;
using sdk::services::EventAnalytics;
using ::testing::ElementsAre;

// json::parse throws on a line that is not complete JSON, so a damaged or half-written line fails
// the calling test.
std::vector<json> ReadJsonLines(const std::filesystem::path& file) {
    std::vector<json> out;
    for (const std::string& line : ReadLines(file)) out.push_back(json::parse(line));
    return out;
}

TEST(Analytics, BothServicesWriteEveryAcceptedEventInOrderAsJsonLines) {
    TempDir dir;
    TestClock time;
    // Both services share this folder, the limit of 100 events in memory and the clock, which is
    // set to 1.5 below and read for each event's time.
    sdk::JournalOptions options{dir.path(), true, 100, time.clock()};

    EventAnalytics events({options, true});
    time.now = 1.5;
    events.LogTextEvent("Splash_Screen", "Splash_View", "Viewed");
    events.LogNumberEvent("Level_Start", "Level", 3);
    events.LogParameterEvent("ad_impression", {{"ad_platform", "AppLovin"},
                                               {"ad_source", "AdMob Sandbox"},
                                               {"value", 0.0087},
                                               {"currency", "USD"}});
    EXPECT_EQ(events.file(), dir.path() / "event_analytics.jsonl");
    auto lines = ReadJsonLines(events.file());
    ASSERT_EQ(lines.size(), 3u);
    // Compares the raw line because parsing would hide the key order: nlohmann::json sorts object
    // keys. Parameters are a list of name and value pairs, so their order survives parsing and is
    // checked on the third line.
    EXPECT_EQ(
        ReadLines(events.file())[0],
        R"({"seq":1,"time":1.5,"event":"Splash_Screen","params":[{"name":"Splash_View","value":"Viewed"}]})");
    EXPECT_EQ(lines[1]["params"][0]["value"], 3);
    std::vector<std::string> names;
    for (auto& p : lines[2]["params"]) names.push_back(p["name"]);
    EXPECT_THAT(names, ElementsAre("ad_platform", "ad_source", "value", "currency"));
    EXPECT_TRUE(lines[2]["params"][2]["value"].is_number_float());
    // The number must stay a 64-bit integer in memory as well, not turn into a double or text.
    EXPECT_EQ(events.Events()[1].parameters[0].value, sdk::services::ParameterValue(int64_t{3}));

    // Runs on its own clock and queue, so moving it does not change the journal's time. Declared
    // before the tracker, it also outlives the tracker that subscribes to it.
    AdsHarness ads;
    Tracker tracker(options);
    tracker.Initialize();
    tracker.SubscribeToAdImpressions(ads.network);
    tracker.ProgressionEvent(ProgressionStatus::Start, "Level 3");
    tracker.ProgressionEvent(ProgressionStatus::Complete, "Level 3", "Score 140");
    tracker.DesignEvent("Socre: Win_Score: Doubled");
    tracker.DesignEvent("Level_Revive:Level", 3.f);
    tracker.AdEvent(AdAction::RewardReceived, AdType::RewardedVideo, "MaxAd", kRewardUnit);
    ads.Initialize();
    ads.network.Load(sdk::ads::AdFormat::Interstitial, kInterUnit);
    ads.RunUntil(ads.time.now + 1);
    ads.network.Show(sdk::ads::AdFormat::Interstitial, kInterUnit);
    ads.RunUntil(ads.time.now + 10);

    auto ga = ReadJsonLines(dir.path() / "game_analytics.jsonl");
    // Two progression, two design and one ad event, plus one impression. The interstitial's
    // loaded, displayed and hidden events add no line; only its payment does.
    ASSERT_EQ(ga.size(), 6u);
    for (size_t i = 0; i < ga.size(); ++i) EXPECT_EQ(ga[i]["seq"], i + 1);
    EXPECT_EQ(ga[0]["status"], "start");
    // An argument left out is absent from the line instead of being null or empty; the same holds
    // for "value" below.
    EXPECT_FALSE(ga[0].contains("second"));
    EXPECT_EQ(ga[1]["second"], "Score 140");
    EXPECT_EQ(ga[2]["name"], "Socre: Win_Score: Doubled");
    EXPECT_FALSE(ga[2].contains("value"));
    EXPECT_EQ(ga[3]["value"], 3.0);
    EXPECT_EQ(
        ReadLines(dir.path() / "game_analytics.jsonl")[4],
        R"({"seq":5,"time":1.5,"kind":"ad","action":"reward_received","ad_type":"rewarded_video","sdk":"MaxAd","placement":")" +
            kRewardUnit + R"("})");
    EXPECT_EQ(ga[5]["kind"], "impression");
    EXPECT_EQ(ga[5]["network"], "Lattice Exchange");
    EXPECT_EQ(ga[5]["ad_unit"], kInterUnit);
    EXPECT_EQ(ga[5]["format"], "interstitial");
    EXPECT_EQ(tracker.Events().size(), 6u);
}

// EventAnalytics starts switched off here, so events 1 and 3 are dropped and only the middle one
// is kept. It gets seq 1: a dropped event uses no number.
TEST(Analytics, SwitchedOffOrUninitialisedServicesDropEvents) {
    TempDir dir;
    LogCapture log;
    sdk::JournalOptions options{dir.path(), true, 100, {}};
    EventAnalytics events({options, false});
    events.LogTextEvent("Level_End", "Level", "1");
    events.SetCollectionEnabled(true);
    events.LogNumberEvent("Level_End", "Level", 2);
    events.SetCollectionEnabled(false);
    events.LogNumberEvent("Level_End", "Level", 3);
    EXPECT_EQ(events.dropped(), 2u);
    ASSERT_EQ(events.Events().size(), 1u);
    EXPECT_EQ(events.Events()[0].seq, 1u);
    EXPECT_EQ(ReadLines(events.file()).size(), 1u);

    Tracker tracker(options);
    tracker.DesignEvent("Early");
    tracker.DesignEvent("Early again");
    tracker.Initialize();
    tracker.DesignEvent("Star_Player: Level", 4.f);
    EXPECT_EQ(tracker.dropped(), 2u);
    ASSERT_EQ(tracker.Events().size(), 1u);
    EXPECT_EQ(tracker.Events()[0].name, "Star_Player: Level");
    // Two early events were dropped, but the warning appears once; the count is in dropped().
    auto warnings = log.lines();
    EXPECT_EQ(
        std::count_if(warnings.begin(), warnings.end(),
                      [](auto& l) { return l.find("before initialisation") != std::string::npos; }),
        1);
}

// With a limit of 3, five events leave 3, 4 and 5 in memory, while accepted() and the file count
// all five. ClearEvents empties only the memory, so the next event is number 6 and the sixth line.
TEST(Analytics, MemoryKeepsOnlyTheLatestEventsWhileTheFileKeepsAll) {
    TempDir dir;
    EventAnalytics events({sdk::JournalOptions{dir.path(), true, 3, {}}, true});
    for (int i = 1; i <= 5; ++i) events.LogNumberEvent("Level_Start", "Level", i);
    auto kept = events.Events();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept.front().seq, 3u);
    EXPECT_EQ(kept.back().seq, 5u);
    EXPECT_EQ(events.accepted(), 5u);
    events.ClearEvents();
    EXPECT_TRUE(events.Events().empty());
    events.LogNumberEvent("Level_Start", "Level", 6);
    EXPECT_EQ(events.Events().at(0).seq, 6u);
    EXPECT_EQ(ReadLines(events.file()).size(), 6u);
}

TEST(Analytics, TextThatIsNotUtf8IsWrittenWithReplacementCharacters) {
    TempDir dir;
    EventAnalytics events({sdk::JournalOptions{dir.path(), true, 10, {}}, true});
    // C3 opens a two-byte character but "(" cannot continue it, and FF is not valid in UTF-8 at
    // all. Each bad byte becomes EF BF BD, the replacement character, and the "(" between them
    // stays.
    events.LogTextEvent("Level_Name", "Name", "Na\xC3(\xFFme");
    events.LogNumberEvent("Level_Start", "Level", 2);
    const auto lines = ReadLines(events.file());
    ASSERT_EQ(lines.size(), 2u) << "the bad text stops neither its event nor the next";
    EXPECT_EQ(json::parse(lines[0])["params"][0]["value"], "Na\xEF\xBF\xBD(\xEF\xBF\xBDme");
}

TEST(Analytics, AFileThatCannotBeWrittenIsALogLineNotACrash) {
    TempDir dir;
    LogCapture log;
    // A plain file stands where a parent folder is needed, so the folder cannot be created. Both
    // events must still reach memory.
    auto blocker = dir.Write("state", "a file where the folder should be");
    EventAnalytics events({sdk::JournalOptions{blocker / "analytics", true, 10, {}}, true});
    events.LogTextEvent("Game_Exit", "Exit", "Exited");
    events.LogTextEvent("Game_Exit", "Exit", "Not Exited");
    EXPECT_EQ(events.Events().size(), 2u);
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);  // once per run of failures
    EXPECT_THAT(lines[0],
                ::testing::HasSubstr("analytics file " +
                                     (blocker / "analytics" / "event_analytics.jsonl").string()));
}

TEST(Analytics, FilesAndTheFoldersMadeForThemAreTheOwnersAlone) {
    TempDir dir;
    // With the mask at zero, the modes seen below come from the code that creates the files and
    // not from the tester's settings. The mask belongs to the whole process, so it is put back
    // right after the write.
    const mode_t before = umask(0);
    const auto folder = dir.path() / "state" / "sugarloop" / "analytics";
    EventAnalytics events({sdk::JournalOptions{folder, true, 10, {}}, true});
    events.LogTextEvent("Game_Exit", "Exit", "Exited");
    umask(before);
    auto mode = [](const std::filesystem::path& p) {
        struct stat st {};
        EXPECT_EQ(stat(p.c_str(), &st), 0) << p;
        return st.st_mode & 0777;
    };
    // The folders in between are private too, not just the last one.
    EXPECT_EQ(mode(dir.path() / "state"), 0700u);
    EXPECT_EQ(mode(folder), 0700u);
    EXPECT_EQ(mode(events.file()), 0600u);
    EXPECT_EQ(ReadLines(events.file()).size(), 1u);
}

TEST(Analytics, FilesGoUnderTheUsersStateDirectory) {
    const char* oldState = std::getenv("XDG_STATE_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copies the text because a later setenv or unsetenv may invalidate the pointers from getenv.
    std::optional<std::string> keepState =
        oldState ? std::optional<std::string>(oldState) : std::nullopt;
    std::optional<std::string> keepHome =
        oldHome ? std::optional<std::string>(oldHome) : std::nullopt;

    setenv("XDG_STATE_HOME", "/var/state-test", 1);
    setenv("HOME", "/home/tester", 1);
    // An absolute XDG_STATE_HOME comes first, then .local/state under HOME; with neither, the
    // result is an empty path.
    EXPECT_EQ(sdk::AnalyticsDirectory(), "/var/state-test/sugarloop/analytics");
    setenv("XDG_STATE_HOME", "relative/state", 1);  // not absolute: ignored
    EXPECT_EQ(sdk::AnalyticsDirectory(), "/home/tester/.local/state/sugarloop/analytics");
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(sdk::AnalyticsDirectory(), "/home/tester/.local/state/sugarloop/analytics");
    unsetenv("HOME");
    EXPECT_EQ(sdk::AnalyticsDirectory(), "");

    // A variable that was unset at the start needs no step here, since both have been unset above.
    if (keepState) setenv("XDG_STATE_HOME", keepState->c_str(), 1);
    if (keepHome) setenv("HOME", keepHome->c_str(), 1);
}

}  // namespace
}  // namespace sdk_test
