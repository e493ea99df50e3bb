/*
 * Builds the services for one world, registers them in a process-wide list under that world, and
 * advances them from Pump. The remote configuration and the ad network share one clock and one
 * poster into the queue, so what they post runs when Pump drains it. Lookups go through the list,
 * which is how game code reaches the services without being handed a reference.
 */
#include "game/services/game_services.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/world.hpp"
#include "sdk/common/log.hpp"

namespace sugarloop {
namespace {

// Holds at most one entry per world, because the constructor removes an earlier one before adding
// its own. The pointers are not owned.
std::vector<std::pair<const engine::World*, GameServices*>>& Attached() {
    static std::vector<std::pair<const engine::World*, GameServices*>> attached;
    return attached;
}

}  // namespace

GameServices::GameServices(engine::World& world, GameServicesOptions options)
    : world_(world),
      options_(std::move(options)),
      config_(options_.adsConfig ? *options_.adsConfig : sdk::ads::LoadAdsConfig()),
      log_(options_.echoLog, options_.traceLimit) {
    // Installed before any service is built, so what they log while starting up already goes to
    // this log.
    sdk::SetLogger(log_.logger());
    log_.SetTime(world_.unscaledTime());
    // The unscaled clock: a front-end that freezes the game behind an advert keeps the advert
    // going.
    sdk::Clock clock = [&w = world_] { return w.unscaledTime(); };
    sdk::Poster poster = queue_.poster();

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

    auto& attached = Attached();
    // A later GameServices for the same world takes its place in lookups; the earlier object
    // itself is not destroyed.
    std::erase_if(attached, [&](const auto& e) { return e.first == &world_; });
    attached.emplace_back(&world_, this);
}

GameServices::~GameServices() {
    platform_.reset();
    // Matched by object, not by world: if a newer instance has taken over the world, its entry
    // stays.
    std::erase_if(Attached(), [&](const auto& e) { return e.second == this; });
    // The traced network was built on network_, so it goes first.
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
    // Only a held check gets a due time. Started at 10.0 s with the default 0.5 s, it is released
    // by the first Pump at 10.5 s or later.
    if (options_.release == sdk::services::Release::WhenReleased)
        heldChecks_.push_back(world_.unscaledTime() + options_.dependencyCheckSeconds);
    platform_->CheckDependencies(std::move(continuation));
}

std::optional<double> GameServices::dependencyCheckDue() const {
    if (heldChecks_.empty()) return std::nullopt;
    // Several checks may be waiting, and a later one need not have the later due time, so the
    // earliest is searched for.
    return *std::min_element(heldChecks_.begin(), heldChecks_.end());
}

int GameServices::Pump() {
    const double now = world_.unscaledTime();
    log_.SetTime(now);
    if (auto due = dependencyCheckDue(); due && *due <= now) {
        // The platform releases every held check at once; the game starts one per process.
        heldChecks_.clear();
        platform_->ReleaseAndWait();
    }
    remote_->Pump();
    network_->Pump();
    // Drained last, so tasks posted during the steps above run in this same call, before the
    // coming frame.
    return queue_.Drain();
}

}  // namespace sugarloop
