// The remote configuration reader: what reaches the preference store, the advert switch by app
// version, and the fetch outcomes.
#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/app/application.hpp"
#include "game/state/game_constants.hpp"
#include "game/telemetry/saved_progress.hpp"
#include "services_fixture.hpp"

using namespace sugarloop;
using namespace sugarloop::testing;
using nlohmann::json;

namespace {

// The bundled document's values with some replaced or removed.
json Document(const json& changes = json::object(), const json& fetch = nullptr) {
    // The bundled document is read from disk again on each call, so one test's edits can't reach
    // the next.
    std::ifstream in(sdk::remote_config::DefaultDocumentPath());
    json doc = json::parse(in);
    // A null in `changes` removes the key, and any other value replaces or adds it.
    // {"Move_Camera", 1} therefore overwrites one entry and leaves the rest as bundled.
    for (auto& [key, value] : changes.items()) {
        if (value.is_null())
            doc["values"].erase(key);
        else
            doc["values"][key] = value;
    }
    // The fetch settings sit beside "values", not inside it. Without an argument the document
    // keeps whatever it already had there.
    if (!fetch.is_null()) doc["fetch"] = fetch;
    return doc;
}

// A world whose remote server serves `doc`, run until the first fetch has been answered.
struct RemoteWorld {
    // Declared before the world because members are built in this order: the path must exist when
    // Options(file) hands it over. Destruction runs the other way, so the services are gone before
    // the folder is removed.
    TempFile file;
    ServicesWorld s;
    explicit RemoteWorld(const json& doc, const std::string& appVersion = "1.0")
        : file(doc.dump()), s(Options(file)) {
        // No frame has run yet, so the version is in place well before the answer is compared with
        // it.
        s.world().app().version = appVersion;
        // The answer is due at about 1.0 s, which leaves 0.2 s, or 12 frames, for it to be
        // handled.
        s.RunUntil(1.2);  // check at 0.5 s, answer 0.5 s later
    }
    // Static because the constructor calls it in its initialiser list, before `s` exists.
    static GameServicesOptions Options(const TempFile& f) {
        GameServicesOptions o;
        o.remoteDocument = f.path();
        return o;
    }
};

}  // namespace

// Five keys are changed and Notification_Time is left alone, so its 24 comes from the bundled
// document. Some values are stored under another key than the document's: Banner_High_Id goes to
// Keys::Banner_High and Notification_Title to Keys::Note_title.
TEST(RemoteConfig, AFetchWritesEveryKeyInOrderAndTheReaderKeepsThem) {
    RemoteWorld r(Document({{"AdmobMemoryLimit", 2048},
                            {"Banner_High_Id", "pub/1111111111"},
                            {"Notification_Title", "Donuts!"},
                            {"Move_Camera", 1},
                            {"MaxAdmob_Impression", 0}}));
    EXPECT_TRUE(r.s.Logged("Fetching data..."));
    EXPECT_TRUE(r.s.Logged("Fetch completed successfully!"));
    // The check at 0.5 s plus the 0.5 s answer gives 1.0. The text stops there because the later
    // digits depend on which frame handled the answer.
    EXPECT_TRUE(r.s.Logged("Remote data loaded and ready (last fetch time 1.0"));
    EXPECT_EQ(Saved::Get(Keys::AdmobMemoryLimit, 0), 2048);
    EXPECT_EQ(Saved::Get(Keys::Banner_High, ""), "pub/1111111111");
    EXPECT_EQ(Saved::Get(Keys::Note_title, ""), "Donuts!");
    EXPECT_EQ(Saved::Get(Keys::Move_Camera, 0), 1);
    // The fallback passed to Get differs from the expected value, so a key that was never written
    // can't pass as a stored 0.
    EXPECT_EQ(Saved::Get(Keys::MaxAdmob_Impression, 1), 0);
    EXPECT_EQ(Saved::Get(Keys::Notification_Time, 0), 24);
    EXPECT_EQ(r.s.reader->memorySize, 2048);
    EXPECT_EQ(r.s.reader->moveCamera, 1);
    // The memory limit reaches the shared state only at the next boot reset.
    EXPECT_EQ(GameConstants::memorySize, 1024);
    // Called by hand to play the boot reset, which copies the stored 2048 over the 1024 still in
    // use.
    GameConstants::InitializeConstants();
    EXPECT_EQ(GameConstants::memorySize, 2048);
}

// The first checks run before any frame, so no fetch has been answered and the reader holds only
// what it had when it was created.
TEST(RemoteConfig, ANewReaderStartsFromTheStoredValuesAndTheBuiltInIds) {
    ServicesWorld s;
    // Binding a reference to a member of the returned temporary keeps the whole configuration
    // alive until the end of the test.
    const auto& units = TestAdsConfig().networkUnits;
    EXPECT_EQ(s.reader->Banner_High_Id, units.bannerHigh);
    EXPECT_EQ(s.reader->Rewarded_Low_Id, units.rewardedLow);
    EXPECT_EQ(s.reader->Notification_Title, "Sugarloop");
    EXPECT_EQ(s.reader->Notification_Description, "Time to decorate your donuts");
    EXPECT_EQ(s.reader->NotificationTime, 24);
    EXPECT_EQ(s.reader->ShowMaxAds, 0);
    EXPECT_EQ(s.reader->adMobImpression, 1);
    // A second reader in a later scene removes itself; the first stays the instance.
    engine::NodeRef again = s.world().CreateNode("RemoteConfigReader");
    // The frame that follows lets the removal take effect. After it `again` tests false, because
    // the node it referred to is gone.
    again->AddComponent<RemoteConfigReader>();
    s.Frame();
    EXPECT_EQ(RemoteConfigReader::Instance.get(), s.reader);
    EXPECT_FALSE(again);
    EXPECT_TRUE(s.world().IsPersistent(&s.reader->node()));
}

// One row of the switch's truth table. When the app's version equals the document's, `withVersion`
// decides the stored value; otherwise `showMax` does.
struct VersionCase {
    const char* name;
    const char* appVersion;
    const char* remoteVersion;
    bool withVersion;  // "Show_Ads_With_Version"
    bool showMax;      // "Show_Max_Ads"
    int stored;        // "ShowMaxAds" afterwards
};

class AdvertSwitch : public ::testing::TestWithParam<VersionCase> {};

// The version and both flags come from the document, while the app's own version is passed to
// RemoteWorld separately.
TEST_P(AdvertSwitch, FollowsTheVersionNamedByTheDocument) {
    const VersionCase& c = GetParam();
    RemoteWorld r(Document({{"Version_Number", c.remoteVersion},
                            {"Show_Ads_With_Version", c.withVersion},
                            {"Show_Max_Ads", c.showMax}}),
                  c.appVersion);
    // The fallback -1 is neither switch value, so a missing key fails for every row.
    EXPECT_EQ(Saved::Get(Keys::ShowMaxAds, -1), c.stored);
    EXPECT_EQ(Saved::Get(Keys::Version_Number, ""), c.remoteVersion);
    // The SDK start sequence reads the switch.
    r.s.RunUntil(8.0);
    // By 8 s the start sequence has had its turn: a stored 1 initialises the SDK and a stored 0
    // keeps it off.
    EXPECT_EQ(GameConstants::isMaxInitialized, c.stored == 1);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, AdvertSwitch,
    ::testing::Values(VersionCase{"named_build_off", "2.1", "2.1", false, true, 0},
                      VersionCase{"named_build_on", "2.1", "2.1", true, false, 1},
                      VersionCase{"other_build_on", "2.1", "2.0", false, true, 1},
                      VersionCase{"other_build_off", "2.1", "2.0", true, false, 0},
                      VersionCase{"case_matters", "2.1-Beta", "2.1-beta", false, true, 1},
                      VersionCase{"empty_version_names_no_build", "2.1", "", false, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing key isn't skipped: it is written as 0 or as an empty text, over any built-in id. The
// fallbacks -1 and "x" prove that a write took place.
TEST(RemoteConfig, ADocumentWithoutTheKeysStoresTheEmptyValuesAndSwitchesAdvertsOff) {
    json doc = {{"values", json::object()}};
    RemoteWorld r(doc);
    EXPECT_EQ(Saved::Get(Keys::AdmobMemoryLimit, -1), 0);
    EXPECT_EQ(Saved::Get(Keys::Internet_Must, -1), 0);
    EXPECT_EQ(Saved::Get(Keys::Banner_High, "x"), "");
    EXPECT_EQ(Saved::Get(Keys::MaxAdmob_Impression, -1), 0);
    EXPECT_EQ(Saved::Get(Keys::ShowMaxAds, -1), 0);
    r.s.RunUntil(8.0);
    // A stored 0 holds the SDK back, unlike an absent key, which lets it start (see FetchOutcome).
    EXPECT_TRUE(r.s.Records("initialize").empty());
    // Another start after a level changes nothing either.
    r.s.data->StartLoadingSDKS();
    r.s.Run(1.0);
    EXPECT_TRUE(r.s.Records("initialize").empty());
}

// 2^32 + 1024 is 4294968320, whose low 32 bits are 1024. 2^31 sets only the sign bit of a 32-bit
// integer and reads back as -2147483648. -5 fits and stays as it is. The shifts start from int64_t
// because an int can't hold them.
TEST(RemoteConfig, IntegersOutsideThirtyTwoBitsKeepTheirLowBits) {
    RemoteWorld r(Document({{"AdmobMemoryLimit", (int64_t{1} << 32) + 1024},
                            {"Notification_Time", int64_t{1} << 31},
                            {"Game_Setting", -5}}));
    EXPECT_EQ(Saved::Get(Keys::AdmobMemoryLimit, 0), 1024);
    EXPECT_EQ(Saved::Get(Keys::Notification_Time, 0), INT32_MIN);
    EXPECT_EQ(Saved::Get(Keys::Game_Setting, 0), -5);
}

// `fetch` becomes the document's fetch settings and decides how the simulated fetch ends.
struct FetchCase {
    const char* name;
    json fetch;
    const char* first;   // the task's line
    const char* second;  // the fetch information's line
};

class FetchOutcome : public ::testing::TestWithParam<FetchCase> {};

// The document offers 3000 for the memory limit, so a value applied by mistake would show up. Both
// keys still giving the fallback -1 means that nothing was written.
TEST_P(FetchOutcome, IsLoggedAndChangesNothingUnlessItSucceeded) {
    const FetchCase& c = GetParam();
    RemoteWorld r(Document({{"AdmobMemoryLimit", 3000}}, c.fetch));
    EXPECT_TRUE(r.s.Logged(c.first));
    EXPECT_TRUE(r.s.Logged(c.second));
    EXPECT_FALSE(r.s.Logged("Remote data loaded"));
    EXPECT_EQ(Saved::Get(Keys::AdmobMemoryLimit, -1), -1);
    EXPECT_EQ(Saved::Get(Keys::ShowMaxAds, -1), -1);
    // A first start without the remote values still starts the SDK ("ShowMaxAds" absent).
    r.s.RunUntil(7.0);
    EXPECT_TRUE(GameConstants::isMaxInitialized);
}

// In the pending row the task itself completes, yet the fetch information says the fetch is still
// under way. The reader must therefore look at both before it applies values. The throttled row's
// 120 is logged with three decimals.
INSTANTIATE_TEST_SUITE_P(Outcomes, FetchOutcome,
                         ::testing::Values(FetchCase{"no_network",
                                                     {{"outcome", "no_network"}},
                                                     "Fetch encountered an error.",
                                                     "Fetch failed for unknown reason"},
                                           FetchCase{"throttled",
                                                     {{"outcome", "throttled"}, {"until", 120}},
                                                     "Fetch encountered an error.",
                                                     "Fetch throttled until 120.000"},
                                           FetchCase{"pending",
                                                     {{"outcome", "pending"}},
                                                     "Fetch completed successfully!",
                                                     "Latest Fetch call still pending."}),
                         [](const auto& info) { return std::string(info.param.name); });

// The file is rewritten in place under the same path, so the second fetch has to read the document
// again to see the 1.
TEST(RemoteConfig, LaterFetchesEachRewriteEveryKey) {
    TempFile file(Document().dump());
    GameServicesOptions o;
    o.remoteDocument = file.path();
    ServicesWorld s(o);
    s.RunUntil(1.2);
    // Establishes the bundled 0 first, so the 1 below can only come from the second fetch.
    EXPECT_EQ(Saved::Get(Keys::Move_Camera, -1), 0);
    // The temporary stream truncates the file, and closes it at the end of this statement, so the
    // text is complete on disk before the fetch begins.
    std::ofstream(file.path()) << Document({{"Move_Camera", 1}}).dump();
    s.data->FetchRemoteData();
    // Covers the 0.5 s answer delay with 0.1 s, or 6 frames, to spare.
    s.Run(0.6);
    EXPECT_EQ(Saved::Get(Keys::Move_Camera, -1), 1);
    EXPECT_EQ(s.reader->moveCamera, 1);
}
