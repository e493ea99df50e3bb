// What the services tell the world's observer: each advert record and accepted analytics event
// as it happens, in order, with its fields, and never an ad-unit id or the key.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/observer.hpp"
#include "game/state/game_constants.hpp"
#include "services_fixture.hpp"

using namespace sugarloop;
using namespace sugarloop::testing;
using nlohmann::json;

namespace {

// Every services' report as JSON with its kind.
struct Heard : engine::Observer {
    // Kept in arrival order, which the tests compare with the services' own records. The fields
    // are copied into JSON because the span only views the caller's data.
    std::vector<json> lines;
    // Reports that arrive through this overload are dropped, so `lines` holds only what comes
    // through ReportFields.
    void Report(std::string_view, const engine::Node*,
                std::initializer_list<engine::ObservedField>) override {}
    // Each field becomes one member of a JSON object, next to "kind". A list field becomes an
    // array of [name, value] pairs, such as [["count", 3], ["share", 0.5]], which keeps the order
    // of its entries.
    void ReportFields(std::string_view kind, const engine::Node*,
                      std::span<const engine::ObservedField> fields) override {
        json line = {{"kind", kind}};
        auto scalar = [](const engine::ObservedScalar& v) {
            return std::visit([](const auto& x) { return json(x); }, v);
        };
        for (const auto& f : fields) {
            if (const auto* list = std::get_if<engine::ObservedList>(&f.value)) {
                // Starting from an array means that an empty list is recorded as [] and not as
                // null.
                json params = json::array();
                for (const auto& p : *list) params.push_back({p.name, scalar(p.value)});
                line[std::string(f.key)] = params;
            } else {
                line[std::string(f.key)] = std::visit(
                    [&](const auto& x) -> json {
                        // Lists were handled above, but the visitor must still compile for every
                        // alternative of the variant, so this branch only satisfies the compiler.
                        if constexpr (std::is_same_v<std::decay_t<decltype(x)>,
                                                     engine::ObservedList>)
                            return nullptr;
                        else
                            return x;
                    },
                    f.value);
            }
        }
        lines.push_back(std::move(line));
    }
    // Returns copies in arrival order, so an index into the result can be matched with the
    // services' own list of events.
    std::vector<json> Of(const std::string& kind) const {
        std::vector<json> out;
        for (const json& l : lines)
            if (l["kind"] == kind) out.push_back(l);
        return out;
    }
};

// The observer is attached once the world is built, so reports made during construction aren't
// heard. `heard` is destroyed before `s`, and TearDown therefore detaches it first, or the world
// would be left with a dangling pointer.
struct Reports : ::testing::Test {
    ServicesWorld s;
    Heard heard;
    void SetUp() override { s.world().SetObserver(&heard); }
    void TearDown() override { s.world().SetObserver(nullptr); }
};

}  // namespace

// Plays one rewarded advert from start to finish, then compares the reports with the kept records
// and searches the whole output for ids.
TEST_F(Reports, EveryAdvertRecordIsHeardInItsOrderAndNoIdIsEverNamed) {
    s.BootGame();
    // Started directly, without waiting for the remote configuration and the start sequence. After
    // 2.1 s the rewarded advert must be ready, or the show below would have nothing to play.
    s.ads->InitializeMaxAds();
    s.Run(2.1);
    ASSERT_TRUE(GameConstants::isRewardedAdReady);
    int rewards = 0;
    ASSERT_TRUE(s.gm()->ShowRewardedAds([&] { ++rewards; }));
    s.Run(6.0);
    ASSERT_EQ(rewards, 1);

    std::vector<std::string> heardAdverts, kept;
    for (const json& l : heard.lines) {
        const std::string kind = l["kind"];
        // The name of the call or event sits in a different field for each kind: "request", "call"
        // or "event".
        if (!kind.starts_with("advert.")) continue;
        std::string what = kind == "advert.request" ? l["request"]
                           : kind == "advert.call"  ? l["call"]
                                                    : l["event"];
        // A record without a format yields the name and a trailing space, which the `kept` side
        // builds the same way. With a format it reads like "displayed rewarded".
        heardAdverts.push_back(what + " " + l.value("format", ""));
    }
    for (const AdRecord& r : s.services->ads().records())
        kept.push_back(r.what + " " +
                       (r.format ? std::string(sdk::ads::FormatName(*r.format)) : std::string()));
    // One comparison checks count, order, name and format for all advert records together.
    EXPECT_EQ(heardAdverts, kept);

    const std::vector<json> events = heard.Of("advert.event");
    // "loaded" is left out, so the list holds only the events of the showing itself, in order.
    std::vector<std::string> rewarded;
    for (const json& e : events)
        if (e.value("format", "") == "rewarded" && e["event"] != "loaded")
            rewarded.push_back(e["event"]);
    EXPECT_EQ(rewarded,
              (std::vector<std::string>{"displayed", "revenue_paid", "reward_received", "hidden"}));
    for (const json& e : events)
        if (e["event"] == "reward_received") {
            EXPECT_TRUE(e.contains("reward") && e.contains("amount")) << e.dump();
        }

    // The game names the rewarded ad unit in both streams; the reports name its format.
    const std::string all = json(heard.lines).dump();
    // The search runs over the complete text of all reports, so an id inside a longer string would
    // be found as well.
    const sdk::ads::AdsConfig config = TestAdsConfig();
    for (const std::string& id :
         {config.sdkKey.Reveal(), config.adUnits.interstitial, config.adUnits.rewarded,
          config.adUnits.banner, config.adUnits.mrec, config.adUnits.appOpen})
        EXPECT_EQ(all.find(id), std::string::npos) << id;
    // Proves that the search had something to find: a report did mention the ad unit, and its id
    // was replaced by this text.
    EXPECT_NE(all.find("<rewarded ad unit>"), std::string::npos) << all;
}

TEST_F(Reports, AnalyticsEventsAreHeardWithTheirFieldsAndIdsInsideTextsReplaced) {
    s.RunUntil(1.0);  // the dependency check has switched event analytics on
    s.services->gameAnalytics().Initialize();
    const sdk::ads::AdsConfig config = TestAdsConfig();
    // Two ids stand inside one text, with other characters around them, so replacing only values
    // that equal an id as a whole wouldn't be enough.
    s.services->eventAnalytics().LogParameterEvent(
        "Checked", {{"unit", "at " + config.adUnits.banner + "/" + config.networkUnits.bannerLow},
                    {"count", int64_t{3}},
                    {"share", 0.5}});
    // Here the key is the entire value, and it comes out as <redacted> with no name.
    s.services->eventAnalytics().LogTextEvent("Key", "value", config.sdkKey.Reveal());
    s.services->gameAnalytics().DesignEvent("Shown: Level", 4.f);

    const std::vector<json> ea = heard.Of("event_analytics");
    ASSERT_EQ(ea.size(), s.services->eventAnalytics().Events().size());
    // Guards the index below, since size() - 2 would wrap around to a huge number with fewer than
    // two events.
    ASSERT_GE(ea.size(), 2u);
    // The start-up may have logged events of its own, so the test's two are taken from the end:
    // "Checked" is last but one and "Key" is last.
    const json& checked = ea[ea.size() - 2];
    EXPECT_EQ(checked["event"], "Checked");
    // The report carries the sequence number of the kept event, which ties the two together.
    EXPECT_EQ(checked["seq"], s.services->eventAnalytics().Events()[ea.size() - 2].seq);
    EXPECT_EQ(checked["params"],
              json::parse(R"([["unit", "at <banner ad unit>/<banner_low network unit>"],
                                                 ["count", 3], ["share", 0.5]])"));
    EXPECT_EQ(ea.back()["params"], json::parse(R"([["value", "<redacted>"]])"));

    const std::vector<json> ga = heard.Of("game_analytics");
    ASSERT_EQ(ga.size(), 1u);
    EXPECT_EQ(ga[0]["type"], "design");
    EXPECT_EQ(ga[0]["name"], "Shown: Level");
    EXPECT_EQ(ga[0]["value"], 4.0);
    // The design event is the first one accepted, so numbering starts at 1.
    EXPECT_EQ(ga[0]["seq"], 1);
}

// Each run builds its own world and boils its records down to one string, so a single comparison
// covers both streams and the adverts.
TEST(ReportsWithoutObserver, TheServicesKeepTheSameRecords) {
    // Listening changes nothing: the same run with and without an observer keeps the same.
    auto run = [](bool observed) {
        ServicesWorld s;
        Heard heard;
        if (observed) s.world().SetObserver(&heard);
        s.BootGame();
        s.ads->InitializeMaxAds();
        s.Run(2.1);
        s.gm()->ShowRewardedAds([] {});
        s.Run(6.0);
        // `heard` goes out of scope before `s`, so it is detached here. In the unobserved run this
        // has no effect.
        s.world().SetObserver(nullptr);
        std::string out;
        // The time is part of the text, so a record that shifted by a single frame would also make
        // the runs differ.
        for (const AdRecord& r : s.services->ads().records())
            out += std::to_string(r.time) + " " + r.what + "\n";
        for (const auto& e : s.services->eventAnalytics().Events()) out += e.name + "\n";
        for (const auto& e : s.services->gameAnalytics().Events())
            out += sdk::game_analytics::ToJson(e).dump() + "\n";
        return out;
    };
    EXPECT_EQ(run(true), run(false));
}
