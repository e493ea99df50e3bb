// The ad network's script: either refused with a ScriptError or read into timings that are finite
// and not negative; an accepted script then drives the simulated network through every format
// (loads, shows, views with refresh) for a few simulated minutes, and its events come in time
// order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.hpp"
#include "sdk/ads/network.hpp"
#include "sdk/ads/network_script.hpp"

using namespace sdk::ads;

namespace {

void Seconds(double v, const std::string& what) {
    fuzz::Finite(v, what);
    fuzz::Check(v >= 0, what + " is negative");
}

// A wait of the network: no longer than a day, the longest session.
void Wait(double v, const std::string& what) {
    Seconds(v, what);
    fuzz::Check(v <= 86400, what + " is longer than a day");
}

void CheckScript(const NetworkScript& s) {
    Wait(s.initSeconds, "init_seconds");
    fuzz::Check(!s.impressions.empty(), "no impressions");
    for (const Impression& i : s.impressions) Seconds(i.revenue, "an impression's revenue");
    for (const FormatScript& f : s.formats) {
        Wait(f.fillSeconds, "fill_seconds");
        Wait(f.showSeconds, "show_seconds");
        Wait(f.refreshSeconds, "refresh_seconds");
        for (const LoadOutcome& l : f.loads) {
            Wait(l.after, "a load's time");
            if (l.revenue) Seconds(*l.revenue, "a load's revenue");
            if (l.clickedAfter) Wait(*l.clickedAfter, "a load's click");
        }
        if (f.shows)
            for (const ShowOutcome& o : *f.shows) {
                Wait(o.duration, "a show's duration");
                Wait(o.closedAfter, "a show's close");
                if (o.clickedAfter) Wait(*o.clickedAfter, "a show's click");
                Wait(o.late, "a show's late ending");
                fuzz::Check(o.rewards.value_or(0) <= 10 && o.hiddenEvents <= 10,
                            "more than ten reward or hidden events");
            }
    }
}

// Plays the script for `until` simulated seconds, at most a bounded number of steps.
void Drive(const NetworkScript& script) {
    double now = 0, last = 0;
    Network net({sdk::RunInline(), [&now] { return now; }, script});
    auto sub = net.allEvents().Subscribe([&](const AdEvent& e) {
        fuzz::Finite(e.time, "an event's time");
        fuzz::Check(e.time >= last, "events out of time order");
        last = e.time;
        fuzz::Finite(e.info.revenue, "an event's revenue");
    });
    auto advance = [&](double to) {
        for (int steps = 0; steps < 2000; ++steps) {
            auto next = net.nextDue();
            if (!next || *next > to) break;
            now = std::max(now, *next);
            net.Pump();
        }
        now = std::max(now, to);
        net.Pump();
    };
    net.SetKey(SdkKey(std::string(86, 'k')));
    net.SetUserId("fuzz");
    net.Initialize();
    advance(now + 1e4);  // past any reasonable init_seconds; later events just wait
    const std::string units[] = {"unit-i", "unit-r", "unit-a", "unit-b", "unit-m"};
    net.CreateView(AdFormat::Banner, units[3]);
    net.ShowView(units[3]);
    net.CreateView(AdFormat::Mrec, units[4]);
    net.ShowView(units[4]);
    net.StartAutoRefresh(units[4]);
    for (int round = 0; round < 4; ++round) {
        for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::AppOpen}) {
            const std::string& unit = units[static_cast<size_t>(f)];
            net.Load(f, unit);
            advance(now + 30);
            if (net.IsReady(f, unit)) {
                net.Show(f, unit);
                if (round == 1) net.ClickShowing();
                if (round == 2) net.CloseShowing();
                advance(now + 60);
            }
        }
        if (round == 2) net.HideView(units[3]), net.StopAutoRefresh(units[4]);
    }
    (void)net.errors();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    NetworkScript script;
    try {
        script = NetworkScript::Parse(text, "fuzz.json");
    } catch (const ScriptError& e) {
        fuzz::Check(std::string_view(e.what()).rfind("fuzz.json: ", 0) == 0,
                    "a refusal that does not name the script");
        return 0;
    }
    CheckScript(script);
    Drive(script);
    return 0;
}
