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
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "game/services/main_thread_queue.hpp"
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
    MainThreadQueue& mainThread() { return queue_; }
    TracedAdNetwork& ads() { return *traced_; }
    sdk::ads::Network& adNetwork() { return *network_; }
    sdk::remote_config::Service& remoteConfig() { return *remote_; }
    sdk::services::Platform& platform() { return *platform_; }
    sdk::services::EventAnalytics& eventAnalytics() { return *events_; }
    sdk::services::CrashReporting& crashReporting() { return crashes_; }
    sdk::game_analytics::Tracker& gameAnalytics() { return *tracker_; }
    const sdk::ads::AdsConfig& adsConfig() const { return config_; }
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
    engine::World& world_;
    GameServicesOptions options_;
    sdk::ads::AdsConfig config_;
    ServiceLog log_;
    MainThreadQueue queue_;
    sdk::services::CrashReporting crashes_;
    std::unique_ptr<sdk::services::EventAnalytics> events_;
    std::unique_ptr<sdk::game_analytics::Tracker> tracker_;
    std::unique_ptr<sdk::remote_config::Service> remote_;
    std::unique_ptr<sdk::ads::Network> network_;
    std::unique_ptr<TracedAdNetwork> traced_;
    std::vector<double> heldChecks_;  // due times of checks waiting for release
    // Last, so it goes first: its worker may still use everything above.
    std::unique_ptr<sdk::services::Platform> platform_;
};

}  // namespace sugarloop
