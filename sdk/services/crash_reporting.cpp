/*
 * Flips one atomic flag, so callers on different threads need no lock, and logs the change.
 */
#include "sdk/services/crash_reporting.hpp"

#include "sdk/common/log.hpp"

namespace sdk::services {

void CrashReporting::SetCollectionEnabled(bool enabled) {
    collection_ = enabled;
    Logger()->info("crash reporting: collection {}", enabled ? "on" : "off");
}

}  // namespace sdk::services
