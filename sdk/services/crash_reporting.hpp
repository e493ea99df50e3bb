#pragma once
// The crash reporting service. The game only switches its collection; there is nothing to send.
#include <atomic>

namespace sdk::services {

class CrashReporting {
  public:
    explicit CrashReporting(bool collectionEnabled = false) : collection_(collectionEnabled) {}
    // Any thread.
    void SetCollectionEnabled(bool enabled);
    bool collectionEnabled() const { return collection_.load(); }

  private:
    std::atomic<bool> collection_;
};

}  // namespace sdk::services
