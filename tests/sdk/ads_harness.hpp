#pragma once
// An ad network on a test clock and queue, with a trace of every event it delivers.
#include <spdlog/fmt/fmt.h>

#include <string>
#include <vector>

#include "sdk/ads/network.hpp"
#include "sdk_fixture.hpp"

namespace sdk_test {

inline const std::string kInterUnit = "00000000000000a1";
inline const std::string kRewardUnit = "00000000000000b2";
inline const std::string kAppOpenUnit = "00000000000000c3";
inline const std::string kBannerUnit = "00000000000000d4";
inline const std::string kMrecUnit = "00000000000000e5";

struct AdsHarness {
    MainQueue queue;
    TestClock time;
    sdk::ads::Network network;
    std::vector<std::string> trace;  // "time format event"
    std::vector<sdk::ads::AdEvent> events;
    base::Subscription traceSub;

    explicit AdsHarness(sdk::ads::NetworkScript script = sdk::ads::NetworkScript::Friendly())
        : network({queue.poster(), time.clock(), std::move(script)}) {
        traceSub = network.allEvents().Subscribe([this](const sdk::ads::AdEvent& e) {
            trace.push_back(fmt::format("{:g} {} {}", e.time, sdk::ads::FormatName(e.format),
                                        sdk::ads::EventName(e.type)));
            events.push_back(e);
        });
    }

    // Delivers everything due up to t, each at its own time, as frames would.
    void RunUntil(double t) {
        while (auto next = network.nextDue()) {
            if (*next > t) break;
            time.now = std::max(time.now, *next);
            network.Pump();
            queue.Drain();
        }
        time.now = t;
        network.Pump();
        queue.Drain();
    }

    void Initialize() {
        network.SetKey(sdk::ads::SdkKey(std::string(86, 'k')));
        network.SetUserId("USER_ID");
        network.Initialize();
        RunUntil(time.now + network.script().initSeconds);
    }

    std::vector<std::string> TakeTrace() {
        auto t = trace;
        trace.clear();
        events.clear();
        return t;
    }
};

}  // namespace sdk_test
