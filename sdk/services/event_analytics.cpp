/*
 * Turns logged events into journal records and writes them as JSON. The three Log calls reduce
 * their arguments to one parameter list and pass it to Accept, which either counts the event as
 * dropped or hands it to the journal. ToJson and WriteFields produce the same layout, so a change
 * to one has to be made in the other.
 */
#include "sdk/services/event_analytics.hpp"

#include "sdk/common/log.hpp"

namespace sdk::services {

nlohmann::ordered_json ToJson(const AnalyticsEvent& event) {
    nlohmann::ordered_json params = nlohmann::ordered_json::array();
    for (const Parameter& p : event.parameters) {
        nlohmann::ordered_json value;
        std::visit([&](const auto& v) { value = v; }, p.value);
        // A list of pairs that each start with a string becomes a JSON object, and ordered_json
        // keeps "name" ahead of "value".
        params.push_back({{"name", p.name}, {"value", value}});
    }
    return {{"event", event.name}, {"params", params}};
}

// Writes members only, so the line must already be inside an object.
void WriteFields(const AnalyticsEvent& event, JsonLine& line) {
    line.Key("event");
    line.String(event.name);
    line.Key("params");
    line.BeginArray();
    for (const Parameter& p : event.parameters) {
        line.BeginObject();
        line.Key("name");
        line.String(p.name);
        line.Key("value");
        // The last branch takes whatever is neither text nor integer as a double; std::get would
        // throw for a further variant type.
        if (const auto* text = std::get_if<std::string>(&p.value))
            line.String(*text);
        else if (const auto* whole = std::get_if<int64_t>(&p.value))
            line.Int(*whole);
        else
            line.Double(std::get<double>(p.value));
        line.EndObject();
    }
    line.EndArray();
}

EventAnalytics::EventAnalytics(EventAnalyticsOptions options)
    : collection_(options.collectionEnabled), journal_(kFileName, std::move(options.journal)) {}

void EventAnalytics::LogTextEvent(std::string_view name, std::string_view parameter,
                                  std::string_view value) {
    Accept(name, {{std::string(parameter), std::string(value)}});
}

void EventAnalytics::LogNumberEvent(std::string_view name, std::string_view parameter,
                                    int64_t value) {
    Accept(name, {{std::string(parameter), value}});
}

void EventAnalytics::LogParameterEvent(std::string_view name, std::vector<Parameter> parameters) {
    Accept(name, std::move(parameters));
}

void EventAnalytics::SetCollectionEnabled(bool enabled) {
    collection_ = enabled;
    Logger()->info("event analytics: collection {}", enabled ? "on" : "off");
}

void EventAnalytics::Accept(std::string_view name, std::vector<Parameter> parameters) {
    // Tested before the name, so a nameless event arriving while collection is off is counted
    // without a warning.
    if (!collection_) {
        ++dropped_;
        return;
    }
    if (name.empty()) {
        Logger()->warn("event analytics: an event without a name is refused");
        ++dropped_;
        return;
    }
    AnalyticsEvent event;
    event.name = name;
    event.parameters = std::move(parameters);
    journal_.Record(std::move(event));
}

}  // namespace sdk::services
