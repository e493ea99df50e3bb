#pragma once
// The platform's sync of the saved files: none natively (the files are on disk once SQLite
// commits), the browser's persistent storage in the browser (front/web/storage.js mounts it
// under the data and state directories before the game starts).
#include <memory>

#include "engine/prefs/synced_backend.hpp"

namespace front {

std::shared_ptr<engine::StorageSync> PlatformStorageSync();

}  // namespace front
