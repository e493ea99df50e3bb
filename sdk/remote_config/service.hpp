#pragma once
// The remote configuration service: fetch (with a cache expiry), activate, typed lookups, the
// fetch information and key listings. The server is a Document read from a file at each fetch
// that goes to the server. Fetch may be called from any thread: the request is taken up by the
// next Pump() on the main thread, which also completes the fetches that are due. Continuations
// of Fetch and Activate are handed to the poster. The same document, calls and clock give the
// same results.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/common/main_thread.hpp"
#include "sdk/remote_config/document.hpp"
#include "sdk/remote_config/value.hpp"

namespace sdk::remote_config {

enum class FetchStatus { NoFetchYet, Success, Failure, Pending };
enum class FailureReason { None, Error, Throttled };

struct FetchInfo {
    FetchStatus lastFetchStatus = FetchStatus::NoFetchYet;
    FailureReason lastFailureReason = FailureReason::None;
    double throttledEndTime = 0;  // simulated seconds; meaningful after a throttled fetch
    double fetchTime = 0;         // when the last successful fetch completed
};

enum class TaskState { Completed, Failed, Cancelled };

struct FetchResult {
    TaskState state = TaskState::Completed;
    std::string message;  // why it failed
};

struct ServiceOptions {
    std::filesystem::path document = DefaultDocumentPath();
    Poster poster = RunInline();
    Clock clock;  // required
};

class Service {
  public:
    using FetchDone = std::function<void(const FetchResult&)>;
    using ActivateDone = std::function<void(bool activated)>;

    explicit Service(ServiceOptions options);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Any thread. Values fetched less than cacheExpirySeconds ago are served again without
    // asking the server; while a throttle lasts every fetch fails at once as throttled.
    void Fetch(double cacheExpirySeconds, FetchDone done);
    // Makes the last fetched values the active ones; `activated` is false when there was
    // nothing new to activate.
    void Activate(ActivateDone done);

    // Main thread, once per frame: starts requested fetches, completes those that are due.
    void Pump();

    // Lookups in the active values.
    Value GetValue(std::string_view key) const;
    int64_t GetInt64(std::string_view key) const { return GetValue(key).AsInt64(); }
    bool GetBool(std::string_view key) const { return GetValue(key).AsBool(); }
    std::string GetText(std::string_view key) const { return GetValue(key).AsText(); }
    // Sorted.
    std::vector<std::string> Keys() const;
    std::vector<std::string> KeysWithPrefix(std::string_view prefix) const;

    FetchInfo info() const;
    const std::filesystem::path& document() const;

  private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace sdk::remote_config
