#pragma once
// The event analytics service: named events with a text, a number or a list of parameters, and a
// collection switch. Events arriving while collection is off are dropped. Nothing leaves the
// machine: accepted events go to event_analytics.jsonl and stay in memory for tests.
#include <atomic>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sdk/common/journal.hpp"

namespace sdk::services {

using ParameterValue = std::variant<std::string, int64_t, double>;

struct Parameter {
    std::string name;
    ParameterValue value;
    bool operator==(const Parameter&) const = default;
};

struct AnalyticsEvent {
    uint64_t seq = 0;
    double time = 0;
    std::string name;
    std::vector<Parameter> parameters;
};
nlohmann::ordered_json ToJson(const AnalyticsEvent& event);
// The same members, written into a journal line.
void WriteFields(const AnalyticsEvent& event, JsonLine& line);

struct EventAnalyticsOptions {
    JournalOptions journal;
    bool collectionEnabled = true;
};

class EventAnalytics {
  public:
    static constexpr const char* kFileName = "event_analytics.jsonl";

    explicit EventAnalytics(EventAnalyticsOptions options = {});

    void LogTextEvent(std::string_view name, std::string_view parameter, std::string_view value);
    void LogNumberEvent(std::string_view name, std::string_view parameter, int64_t value);
    void LogParameterEvent(std::string_view name, std::vector<Parameter> parameters);

    // Any thread.
    void SetCollectionEnabled(bool enabled);
    bool collectionEnabled() const { return collection_.load(); }

    // Hears each accepted event as kept, on the thread that logged it (see Journal::SetListener).
    void SetListener(Journal<AnalyticsEvent>::Listener listener) {
        journal_.SetListener(std::move(listener));
    }

    // The latest accepted events, oldest first.
    std::vector<AnalyticsEvent> Events() const { return journal_.Events(); }
    void ClearEvents() { journal_.Clear(); }
    uint64_t accepted() const { return journal_.accepted(); }
    uint64_t dropped() const { return dropped_.load(); }
    const std::filesystem::path& file() const { return journal_.file(); }

  private:
    void Accept(std::string_view name, std::vector<Parameter> parameters);

    std::atomic<bool> collection_;
    std::atomic<uint64_t> dropped_{0};
    Journal<AnalyticsEvent> journal_;
};

}  // namespace sdk::services
