// The journal writes its lines itself, into a kept buffer: they must be the very bytes the JSON
// library's dump gave, for every kind of event, text and number.
#include "sdk/common/json_line.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ads_harness.hpp"
#include "sdk/game_analytics/tracker.hpp"
#include "sdk/services/event_analytics.hpp"

namespace sdk_test {
namespace {

using nlohmann::ordered_json;
using sdk::game_analytics::Event;
using sdk::game_analytics::EventKind;
using sdk::services::AnalyticsEvent;

// What the journal wrote before it had a writer of its own.
template <class T>
std::string LibraryLine(const T& event, bool stamped) {
    // The inner pair makes this an object, and ordered_json keeps keys as inserted: seq first,
    // then time if stamped, then the fields in the order ToJson gives them. A json type that sorts
    // its keys would break the byte comparison.
    ordered_json line{{"seq", event.seq}};
    if (stamped) line["time"] = event.time;
    ordered_json fields = ToJson(event);
    for (auto& [k, v] : fields.items()) line[k] = v;
    // An indent of -1 gives one compact line, false leaves UTF-8 unescaped, and replace turns bad
    // bytes into U+FFFD; the default handler would throw on the broken texts in kTexts.
    return line.dump(-1, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

template <class T>
std::string OwnLine(const T& event, bool stamped) {
    sdk::JsonLine line;
    line.Begin();
    line.Key("seq");
    line.Uint(event.seq);
    if (stamped) {
        line.Key("time");
        line.Double(event.time);
    }
    // The fields go into the object that Begin opened, so this must come after seq and time, to
    // match LibraryLine's order, and before End, which closes the line.
    WriteFields(event, line);
    line.End();
    return line.text();
}

// The sixth text is split after \xA9 because a hex escape takes in every hex digit that follows
// and would swallow the c.
const std::vector<std::string> kTexts = {
    "",
    "Level 3",
    "a rather long name that is past the short-string size",
    "quote \" backslash \\ slash /",
    "controls \b\f\n\r\t \x01\x1f \x7f",
    "d\xC3\xA9"
    "cor \xE2\x82\xAC \xF0\x9F\x8D\xA9",  // two, three and four bytes
    "Na\xC3(\xFFme",                      // bad bytes
    "cut \xE2\x82",                       // a sequence cut short at the end
    "overlong \xC0\xAF, surrogate \xED\xA0\x80, past the end \xF4\x90\x80\x80",
};

// Among these are negative zero, a float widened to double (0.1f becomes 0.10000000149011612), and
// NaN and infinity, which JSON has no number for and the library dumps as null.
const std::vector<double> kNumbers = {
    0.0,
    -0.0,
    1.5,
    0.1,
    static_cast<double>(0.1f),
    0.0087,
    1e21,
    1e-7,
    123456789012345678.0,
    -2.5e-300,
    std::numeric_limits<double>::denorm_min(),
    std::numeric_limits<double>::max(),
    std::nan(""),
    std::numeric_limits<double>::infinity(),
};

TEST(JsonLine, GameAnalyticsLinesAreTheLibrarysBytes) {
    std::vector<Event> events;
    for (const std::string& text : kTexts) {
        Event progression;
        progression.kind = EventKind::Progression;
        progression.first = text;
        events.push_back(progression);
        // The same object is pushed again, so this event keeps first and adds second; the empty
        // text gives an empty first beside a second of "!".
        progression.second = text + "!";
        events.push_back(progression);
        Event design;
        design.kind = EventKind::Design;
        design.name = text;
        events.push_back(design);
        Event ad;
        ad.kind = EventKind::Ad;
        ad.sdkName = text;
        ad.placement = text;
        events.push_back(ad);
    }
    for (double number : kNumbers) {
        Event design;
        design.kind = EventKind::Design;
        design.name = "Level_Revive:Level";
        design.value = static_cast<float>(number);
        design.time = number;
        events.push_back(design);
        Event impression;
        impression.kind = EventKind::Impression;
        impression.impression.networkName = "Lattice Exchange";
        impression.impression.adUnitId = kInterUnit;
        impression.impression.revenue = number;
        events.push_back(impression);
    }
    uint64_t seq = 0;
    for (Event& e : events) {
        // The increment comes before the multiplication, so the values run 1000003, 2000006 and so
        // on.
        e.seq = ++seq * 1000003;
        for (bool stamped : {false, true})
            EXPECT_EQ(OwnLine(e, stamped), LibraryLine(e, stamped)) << LibraryLine(e, stamped);
    }
}

TEST(JsonLine, EventAnalyticsLinesAreTheLibrarysBytes) {
    std::vector<AnalyticsEvent> events;
    AnalyticsEvent none;
    none.name = "Splash_Screen";
    events.push_back(none);
    for (const std::string& text : kTexts) {
        AnalyticsEvent e;
        // The empty text is swapped out only as a name; it still reaches the line as a parameter's
        // key and value.
        e.name = text.empty() ? "x" : text;
        e.parameters = {
            {text, text}, {"Level", int64_t{3}}, {"min", std::numeric_limits<int64_t>::min()}};
        events.push_back(e);
    }
    for (double number : kNumbers) {
        AnalyticsEvent e;
        e.name = "ad_impression";
        e.time = number;
        e.parameters = {{"ad_platform", "AppLovin"}, {"value", number}, {"currency", "USD"}};
        events.push_back(e);
    }
    // The 24 events get max - 99 up to max - 76: no wrap, and each is beyond int64_t, so a writer
    // going through a signed type would print a negative number.
    uint64_t seq = std::numeric_limits<uint64_t>::max() - 100;
    for (AnalyticsEvent& e : events) {
        e.seq = ++seq;
        for (bool stamped : {false, true})
            EXPECT_EQ(OwnLine(e, stamped), LibraryLine(e, stamped)) << LibraryLine(e, stamped);
    }
}

TEST(JsonLine, TheBufferIsKeptFromLineToLine) {
    sdk::JsonLine line;
    line.Begin();
    line.Key("name");
    line.String("a rather long name that is past the short-string size");
    line.End();
    // Taken after the longer line of 65 bytes, so the 30 bytes written next fit in the room
    // already there and the address must not change.
    const char* buffer = line.text().data();
    line.Begin();
    line.Key("n");
    line.Int(-7);
    line.Key("list");
    line.BeginArray();
    line.Bool(true);
    line.Double(2.0);
    line.BeginObject();
    line.EndObject();
    line.EndArray();
    line.End();
    EXPECT_EQ(line.text(), "{\"n\":-7,\"list\":[true,2.0,{}]}\n");
    EXPECT_EQ(line.text().data(), buffer);
}

}  // namespace
}  // namespace sdk_test
