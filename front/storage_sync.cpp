/*
 * Lets the engine ask the web page to sync its storage and report problems. PlatformStorageSync
 * returns the browser's bridge in an Emscripten build and null elsewhere, so callers must handle
 * null.
 */
#include "front/storage_sync.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdlib>
#include <string>

// The page's side is front/web/storage.js.
EM_JS(void, sl_storage_sync, (), { Module.slStorage.sync(); });
EM_JS(char*, sl_storage_problem, (), {
    const problem = Module.slStorage.problem();
    return problem ? stringToNewUTF8(problem) : 0;
});
#endif

namespace front {

#ifdef __EMSCRIPTEN__

namespace {

class BrowserStorage final : public engine::StorageSync {
  public:
    void Sync() override { sl_storage_sync(); }
    std::string Problem() const override {
        // The page allocates this text with stringToNewUTF8, so it is copied and then freed here;
        // null means no problem and gives an empty string.
        char* text = sl_storage_problem();
        if (!text) return {};
        std::string out = text;
        std::free(text);
        return out;
    }
};

}  // namespace

std::shared_ptr<engine::StorageSync> PlatformStorageSync() {
    return std::make_shared<BrowserStorage>();
}

#else

std::shared_ptr<engine::StorageSync> PlatformStorageSync() {
    return nullptr;
}

#endif

}  // namespace front
