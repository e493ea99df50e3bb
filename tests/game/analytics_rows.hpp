#pragma once
// What the analytics stand-ins received, one text row per event: an event-analytics event as
// "Name(param=value, ...)" (text values quoted), a game-analytics event as its JSON line.
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "game/services/game_services.hpp"
#include "sdk/game_analytics/tracker.hpp"
#include "sdk/services/event_analytics.hpp"

namespace sugarloop::testing {

inline std::string Describe(const sdk::services::AnalyticsEvent& e) {
    std::string s = e.name + "(";
    for (size_t i = 0; i < e.parameters.size(); ++i) {
        if (i) s += ", ";
        s += e.parameters[i].name + "=";
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::string>)
                    s += "\"" + v + "\"";
                else
                    s += std::to_string(v);
            },
            e.parameters[i].value);
    }
    return s + ")";
}

inline std::string Describe(const sdk::game_analytics::Event& e) {
    return sdk::game_analytics::ToJson(e).dump();
}

struct AnalyticsRows {
    std::vector<std::string> events;  // event analytics
    std::vector<std::string> game;    // game analytics
};

inline AnalyticsRows RowsReceived(GameServices& services) {
    AnalyticsRows rows;
    for (const auto& e : services.eventAnalytics().Events()) rows.events.push_back(Describe(e));
    for (const auto& e : services.gameAnalytics().Events()) rows.game.push_back(Describe(e));
    return rows;
}

}  // namespace sugarloop::testing
