/*
 * Runs each dependency check on its own worker and can hold it back until the owner lets it go. A
 * check's two flags, guarded by mutex_, steer its worker: Run sleeps until one is set, then either
 * calls the continuation or leaves. ReleaseAndWait sets `released`, the destructor sets
 * `cancelled`, and both then join outside the lock, because a waking worker needs the mutex.
 */
#include "sdk/services/platform.hpp"

#include <exception>

#include "sdk/common/log.hpp"

namespace sdk::services {

namespace {
constexpr std::pair<DependencyStatus, std::string_view> kNames[] = {
    {DependencyStatus::Available, "available"},
    {DependencyStatus::UnavailableDisabled, "unavailable_disabled"},
    {DependencyStatus::UnavailableInvalid, "unavailable_invalid"},
    {DependencyStatus::UnavailableMissing, "unavailable_missing"},
    {DependencyStatus::UnavailablePermission, "unavailable_permission"},
    {DependencyStatus::UnavailableUpdating, "unavailable_updating"},
    {DependencyStatus::UnavailableOther, "unavailable_other"},
};
}  // namespace

std::string_view StatusName(DependencyStatus status) {
    for (auto& [s, n] : kNames)
        if (s == status) return n;
    // Reached only by a value outside the enumeration, since the table names every status.
    return "unavailable_other";
}

std::optional<DependencyStatus> ParseDependencyOutcome(std::string_view text) {
    if (text == "ok") return DependencyStatus::Available;
    if (text == "fail") return DependencyStatus::UnavailableOther;
    for (auto& [s, n] : kNames)
        if (n == text) return s;
    return std::nullopt;
}

Platform::Platform(PlatformOptions options) : options_(options) {}

Platform::~Platform() {
    {
        std::lock_guard lock(mutex_);
        // A check already released keeps its right to run; the join below waits for its
        // continuation.
        for (auto& c : checks_)
            if (!c->released) c->cancelled = true;
    }
    wake_.notify_all();
    for (auto& c : checks_) c->worker.Join();
}

void Platform::CheckDependencies(Continuation continuation) {
    // Held until the worker has started, so ReleaseAndWait cannot take and join a check that is
    // only half set up. The Check lives on the heap, so `raw` stays valid when the vector grows or
    // is swapped away.
    std::lock_guard lock(mutex_);
    auto check = std::make_unique<Check>();
    check->released = options_.release == Release::Immediately;
    Check* raw = check.get();
    checks_.push_back(std::move(check));
    raw->worker.Start(
        [this, raw, c = std::move(continuation)]() mutable { Run(raw, std::move(c)); });
}

void Platform::Run(Check* check, Continuation continuation) {
    {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return check->released || check->cancelled; });
        if (check->cancelled) return;
    }
    // The mutex is free again here, so the continuation may itself start a check or count the
    // waiting ones.
    try {
        if (continuation) continuation(options_.outcome);
    } catch (const std::exception& e) {
        Logger()->error("service platform: the dependency check's continuation threw: {}",
                        e.what());
    } catch (...) {
        Logger()->error("service platform: the dependency check's continuation threw");
    }
}

int Platform::ReleaseAndWait() {
    std::vector<std::unique_ptr<Check>> finishing;
    int released = 0;
    {
        std::lock_guard lock(mutex_);
        for (auto& c : checks_) {
            if (!c->released) ++released;
            c->released = true;
        }
        // Taking the list leaves later checks to a later call. With two checks waiting this call
        // returns 2, and a second call finds an empty list and returns 0.
        finishing.swap(checks_);
    }
    wake_.notify_all();
    // Joining is what makes the continuation's writes visible to the caller.
    for (auto& c : finishing) c->worker.Join();
    return released;
}

int Platform::WaitingChecks() const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (auto& c : checks_)
        if (!c->released && !c->cancelled) ++n;
    return n;
}

}  // namespace sdk::services
