#pragma once
// The third-party services as one game world uses them: the ad network, the remote
// configuration service, the service platform with event analytics and crash reporting, and
// game analytics, all on the world's virtual clock and the main-thread queue. A front-end makes
// one after the world and before the first frame (it attaches itself to the world, where the
// game's components find it), calls Pump() before every frame, and destroys it before the world.
//
// The dependency check runs on a real worker thread. With Release::Immediately it completes
// whenever the worker gets to it (the window). With Release::WhenReleased it completes at a
// chosen simulated time: the Pump() that reaches that time releases the worker and waits for its
// continuation, so a simulator stays deterministic.
//
// While the world has an observer (engine/core/observer.hpp), the services report to it, through
// ReportFields, each change as it happens (an observer only listens: nothing else changes):
//   advert.request [request, passed]
//       a request of the game at the advert gate, and whether the gate handed it on
//   advert.call [call, format, message]
//       a call into the ad network (message: why a show was refused)
//   advert.event [event, format, network, revenue, code, message, reward, amount]
//       an event the network delivered ("initialized", "loaded", "hidden", ...)
//   event_analytics [seq, event, params]
//       an event the event-analytics service accepted
//   game_analytics [seq, type, ...]
//       one the game-analytics service accepted, with its fields (type: "progression",
//       "design", "ad", "impression")
// A report comes on the thread that made the record (the main thread, as the game stands).
// No report carries an ad-unit id, a network unit id or the SDK key: a value holding one reads
// "<rewarded ad unit>", "<banner_high network unit>" or "<redacted>" there (redaction()).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/main_thread_queue.hpp"
#include "game/services/service_log.hpp"
#include "game/services/traced_ad_network.hpp"
#include "sdk/ads/ads_config.hpp"
#include "sdk/ads/network.hpp"
#include "sdk/ads/network_script.hpp"
#include "sdk/common/journal.hpp"
#include "sdk/game_analytics/tracker.hpp"
#include "sdk/remote_config/service.hpp"
#include "sdk/services/crash_reporting.hpp"
#include "sdk/services/event_analytics.hpp"
#include "sdk/services/platform.hpp"

namespace engine {
class World;
}

namespace sugarloop {

struct GameServicesOptions {
    sdk::ads::NetworkScript adScript = sdk::ads::NetworkScript::Friendly();
    std::filesystem::path remoteDocument = sdk::remote_config::DefaultDocumentPath();
    sdk::services::DependencyStatus dependencyOutcome = sdk::services::DependencyStatus::Available;
    sdk::services::Release release = sdk::services::Release::Immediately;
    // WhenReleased: seconds from the start of a check to its completion.
    double dependencyCheckSeconds = 0.5;
    // Both analytics streams (clock excepted: they are stamped with the world's time).
    sdk::JournalOptions journal;
    // Unset: the advert configuration file (sdk::ads::LoadAdsConfig; throws ConfigError).
    std::optional<sdk::ads::AdsConfig> adsConfig;
    // How many advert records and log lines are kept in memory.
    size_t traceLimit = 4096;
    // Service log lines also go to standard error.
    bool echoLog = true;
};

class GameServices {
  public:
    GameServices(engine::World& world, GameServicesOptions options = {});
    // Ends the dependency check's worker first (a check not yet released never completes).
    ~GameServices();
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;

    // The services attached to a world, or to the current world; null when none are.
    static GameServices* Of(const engine::World& world);
    static GameServices* Current();

    engine::World& world() { return world_; }
    // What the services hand to the main thread; Pump() drains it.
    engine::MainThreadQueue& mainThread() { return queue_; }
    TracedAdNetwork& ads() { return *traced_; }
    sdk::ads::Network& adNetwork() { return *network_; }
    sdk::remote_config::Service& remoteConfig() { return *remote_; }
    sdk::services::Platform& platform() { return *platform_; }
    sdk::services::EventAnalytics& eventAnalytics() { return *events_; }
    sdk::services::CrashReporting& crashReporting() { return crashes_; }
    sdk::game_analytics::Tracker& gameAnalytics() { return *tracker_; }
    const sdk::ads::AdsConfig& adsConfig() const { return config_; }
    // What the reports say in place of the configuration's ids and key.
    const sdk::ads::IdRedaction& redaction() const { return redaction_; }
    ServiceLog& log() { return log_; }
    const GameServicesOptions& options() const { return options_; }

    // Starts the platform's dependency check (see the class comment for when it completes).
    void CheckDependencies(sdk::services::Platform::Continuation continuation);
    // When the next held check completes, if one is waiting.
    std::optional<double> dependencyCheckDue() const;

    // Main thread, once before every frame: completes a held dependency check that is due,
    // advances the remote configuration and the ad network, and runs what they hand to the main
    // thread. Returns how many main-thread tasks ran.
    int Pump();

  private:
    void ReportAdvert(const AdRecord& record);
    template <class Event>
    void ReportAnalytics(std::string_view kind, const Event& event);

    engine::World& world_;
    GameServicesOptions options_;
    sdk::ads::AdsConfig config_;
    ServiceLog log_;
    engine::MainThreadQueue queue_;
    sdk::services::CrashReporting crashes_;
    std::unique_ptr<sdk::services::EventAnalytics> events_;
    std::unique_ptr<sdk::game_analytics::Tracker> tracker_;
    std::unique_ptr<sdk::remote_config::Service> remote_;
    std::unique_ptr<sdk::ads::Network> network_;
    std::unique_ptr<TracedAdNetwork> traced_;
    std::vector<double> heldChecks_;  // due times of checks waiting for release
    sdk::ads::IdRedaction redaction_;
    // Last, so it goes first: its worker may still use everything above.
    std::unique_ptr<sdk::services::Platform> platform_;
};

}  // namespace sugarloop
