/*
 * Builds the third-party services for one world, gives them its unscaled clock and the main-thread
 * queue, and keeps a process-wide list by which a world finds its own set. Records of the ad
 * network and of both analytics streams come back through listeners and go on to the world's
 * observer with ids redacted. Pump must run once a frame: it releases a due dependency check,
 * advances the remote configuration and the ad network, and drains the queue last, so that tasks
 * posted on the way run in the same call.
 */
#include "game/services/game_services.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/observer.hpp"
#include "engine/core/world.hpp"
#include "game/telemetry/analytics_events.hpp"
#include "sdk/common/log.hpp"

namespace sugarloop {
namespace {

// The list does not own its entries: the constructor adds one and the destructor takes it out. As
// a local static it exists from its first use, whatever the order of static initialisation.
std::vector<std::pair<const engine::World*, GameServices*>>& Attached() {
    static std::vector<std::pair<const engine::World*, GameServices*>> attached;
    return attached;
}

}  // namespace

// config_ and log_ are built from options_, so options_ has to stay declared before them in the
// class.
GameServices::GameServices(engine::World& world, GameServicesOptions options)
    : world_(world),
      options_(std::move(options)),
      config_(options_.adsConfig ? *options_.adsConfig : sdk::ads::LoadAdsConfig()),
      log_(options_.echoLog, options_.traceLimit) {
    sdk::SetLogger(log_.logger());
    log_.SetTime(world_.unscaledTime());
    // The unscaled clock: a front-end that freezes the game behind an advert keeps the advert
    // going.
    sdk::Clock clock = [&w = world_] { return w.unscaledTime(); };
    // The task goes to queue_, which is declared before the services and so outlives them.
    sdk::Poster poster = [this](std::function<void()> task) { queue_.Post(std::move(task)); };

    sdk::JournalOptions journal = options_.journal;
    journal.clock = clock;
    // Collection stays off until the dependency check has finished.
    events_ = std::make_unique<sdk::services::EventAnalytics>(
        sdk::services::EventAnalyticsOptions{journal, false});
    tracker_ = std::make_unique<sdk::game_analytics::Tracker>(journal);
    remote_ = std::make_unique<sdk::remote_config::Service>(
        sdk::remote_config::ServiceOptions{options_.remoteDocument, poster, clock});
    network_ = std::make_unique<sdk::ads::Network>(
        sdk::ads::NetworkOptions{poster, clock, options_.adScript});
    traced_ = std::make_unique<TracedAdNetwork>(*network_, clock, options_.traceLimit);
    platform_ = std::make_unique<sdk::services::Platform>(
        sdk::services::PlatformOptions{options_.dependencyOutcome, options_.release});

    // Made before the listeners below are set, because the reports read it.
    redaction_ = sdk::ads::IdRedaction(config_);
    traced_->SetListener([this](const AdRecord& r) { ReportAdvert(r); });
    events_->SetListener(
        [this](const sdk::services::AnalyticsEvent& e) { ReportAnalytics("event_analytics", e); });
    tracker_->SetListener(
        [this](const sdk::game_analytics::Event& e) { ReportAnalytics("game_analytics", e); });

    auto& attached = Attached();
    // A second set of services for the same world replaces the first in the list. The destructor
    // erases by its own pointer, so the replaced set does not take the newer entry away when it
    // goes.
    std::erase_if(attached, [&](const auto& e) { return e.first == &world_; });
    attached.emplace_back(&world_, this);
    // The analytics senders find the current world's services through Current().
    Analytics::PlugServices({
        [] {
            GameServices* s = Current();
            return s ? &s->eventAnalytics() : nullptr;
        },
        [] {
            GameServices* s = Current();
            return s ? &s->gameAnalytics() : nullptr;
        },
    });
}

GameServices::~GameServices() {
    platform_.reset();
    // Off the list before the other services go, so that Current() cannot hand out a set that is
    // half taken down.
    std::erase_if(Attached(), [&](const auto& e) { return e.second == this; });
    // The traced network holds a reference to the network and has to go before it.
    traced_.reset();
    network_.reset();
    remote_.reset();
    tracker_.reset();
    events_.reset();
    sdk::SetLogger(nullptr);
}

GameServices* GameServices::Of(const engine::World& world) {
    for (const auto& [w, s] : Attached())
        if (w == &world) return s;
    return nullptr;
}

GameServices* GameServices::Current() {
    engine::World* world = engine::World::CurrentOrNull();
    return world ? Of(*world) : nullptr;
}

void GameServices::CheckDependencies(sdk::services::Platform::Continuation continuation) {
    // Only a check that will be held gets a due time: started at 10 s with the default delay of
    // 0.5 s, it is due at 10.5 s. With immediate release the list stays empty and Pump never waits
    // for the worker.
    if (options_.release == sdk::services::Release::WhenReleased)
        heldChecks_.push_back(world_.unscaledTime() + options_.dependencyCheckSeconds);
    platform_->CheckDependencies(std::move(continuation));
}

std::optional<double> GameServices::dependencyCheckDue() const {
    if (heldChecks_.empty()) return std::nullopt;
    return *std::min_element(heldChecks_.begin(), heldChecks_.end());
}

void GameServices::ReportAdvert(const AdRecord& r) {
    engine::Observer* o = world_.observer();
    if (!o) return;
    std::vector<engine::ObservedField> f;
    switch (r.kind) {
        case AdRecord::Kind::Request:
            f = {{"request", r.what}, {"passed", r.passed}};
            o->ReportFields("advert.request", nullptr, f);
            // A request has just these two fields; calls and events share the optional ones below.
            return;
        case AdRecord::Kind::Call:
            f.push_back({"call", r.what});
            break;
        case AdRecord::Kind::Event:
            f.push_back({"event", r.what});
            break;
    }
    // A value the record lacks is left out of the report instead of being sent empty. Network,
    // message and reward label are free text that may hold an id, so they go through the
    // redaction.
    if (r.format) f.push_back({"format", std::string(sdk::ads::FormatName(*r.format))});
    if (!r.network.empty()) f.push_back({"network", redaction_(r.network)});
    if (r.revenue) f.push_back({"revenue", *r.revenue});
    if (r.code) f.push_back({"code", int64_t{*r.code}});
    if (!r.message.empty()) f.push_back({"message", redaction_(r.message)});
    if (r.reward) {
        f.push_back({"reward", redaction_(r.reward->label)});
        f.push_back({"amount", int64_t{r.reward->amount}});
    }
    o->ReportFields(r.kind == AdRecord::Kind::Call ? "advert.call" : "advert.event", nullptr, f);
}

template <class Event>
void GameServices::ReportAnalytics(std::string_view kind, const Event& event) {
    engine::Observer* o = world_.observer();
    if (!o) return;
    // The fields the summary and the analytics files show, "kind" (of a game-analytics event)
    // read as "type" beside the record's own kind.
    const nlohmann::ordered_json fields = ToJson(event);
    // Integers are tested before numbers in general, since is_number is true for them too and
    // would turn them into doubles. What is left, such as null or a nested object, is reported as
    // its JSON text.
    auto scalar = [this](const nlohmann::ordered_json& v) -> engine::ObservedScalar {
        if (v.is_boolean()) return v.get<bool>();
        if (v.is_number_integer()) return v.get<int64_t>();
        if (v.is_number()) return v.get<double>();
        if (v.is_string()) return redaction_(v.get<std::string>());
        return redaction_(v.dump());
    };
    std::vector<engine::ObservedField> f;
    f.push_back({"seq", static_cast<int64_t>(event.seq)});
    for (const auto& [key, value] : fields.items()) {
        const std::string_view name = key == "kind" ? std::string_view("type") : key;
        if (value.is_array()) {
            // Parameters: named values, in order.
            engine::ObservedList list;
            for (const auto& p : value)
                list.push_back({p.value("name", std::string()),
                                scalar(p.contains("value") ? p["value"] : nullptr)});
            f.push_back({name, std::move(list)});
        } else {
            std::visit([&](auto&& v) { f.push_back({name, std::move(v)}); }, scalar(value));
        }
    }
    o->ReportFields(kind, nullptr, f);
}

int GameServices::Pump() {
    const double now = world_.unscaledTime();
    log_.SetTime(now);
    // A check due at 10.5 s is passed over by a frame at 10.48 s and completed by one at 10.52 s.
    if (auto due = dependencyCheckDue(); due && *due <= now) {
        // The platform releases every held check at once; the game starts one per process.
        heldChecks_.clear();
        platform_->ReleaseAndWait();
    }
    remote_->Pump();
    network_->Pump();
    return static_cast<int>(queue_.Drain());
}

}  // namespace sugarloop
