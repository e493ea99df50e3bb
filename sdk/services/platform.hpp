#pragma once
// The service platform: its dependency check, which reports whether the services can be used.
// The check is asynchronous and its continuation runs on a worker thread of its own (a main-thread
// task of its own in a build without threads, sdk/common/worker.hpp). With
// Release::WhenReleased the worker waits until the owner releases it, so a simulator can finish
// the check at a chosen simulated time: ReleaseAndWait returns only after the continuation ran.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/common/worker.hpp"

namespace sdk::services {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableOther,
};

// "available", "unavailable_disabled", ...
std::string_view StatusName(DependencyStatus status);
// A status name, or "ok" (available) and "fail" (unavailable_other); nullopt for anything else.
std::optional<DependencyStatus> ParseDependencyOutcome(std::string_view text);

enum class Release { Immediately, WhenReleased };

struct PlatformOptions {
    DependencyStatus outcome = DependencyStatus::Available;
    Release release = Release::Immediately;
};

// The platform's default app instance.
struct App {
    std::string name;
};

class Platform {
  public:
    using Continuation = std::function<void(DependencyStatus)>;

    explicit Platform(PlatformOptions options = {});
    // Waits for running continuations; a check that was never released ends without running its
    // continuation.
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // Starts a check. An exception from the continuation is logged on the worker.
    void CheckDependencies(Continuation continuation);
    // Lets every waiting check run and returns when all their continuations have run. Returns
    // how many ran. Does nothing with Release::Immediately but wait for running checks.
    int ReleaseAndWait();
    // Checks started and not yet released.
    int WaitingChecks() const;

    App DefaultApp() const { return App{"default"}; }

  private:
    struct Check {
        Worker worker;
        bool released = false;
        bool cancelled = false;
    };
    void Run(Check* check, Continuation continuation);

    PlatformOptions options_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::unique_ptr<Check>> checks_;
};

}  // namespace sdk::services
