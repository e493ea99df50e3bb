/*
 * Finds the directory that holds the game's data by testing candidates for levels/catalog.json,
 * and caches the answer for the process. ContentDirectory gathers the environment variable and the
 * program's path and hands them to FindContentDirectory, which takes both as arguments and so can
 * be called with chosen values. A directory named by the variable is either used or refused with
 * an error; there is no fallback from it.
 */
#include "engine/app/content_dir.hpp"

#include <cstdlib>
#include <system_error>

#ifndef SUGARLOOP_CONTENT_FROM_BINDIR
#define SUGARLOOP_CONTENT_FROM_BINDIR "../share/sugarloop"
#endif

namespace engine {

namespace fs = std::filesystem;

bool IsContentDirectory(const fs::path& dir) {
    std::error_code ec;
    // With the error code, a path that is missing or cannot be examined counts as no instead of
    // throwing.
    return fs::is_regular_file(dir / "levels" / "catalog.json", ec);
}

fs::path FindContentDirectory(const std::optional<std::string>& fromEnvironment,
                              const fs::path& program) {
    if (fromEnvironment && !fromEnvironment->empty()) {
        const fs::path dir = *fromEnvironment;
        if (IsContentDirectory(dir)) return dir;
        throw ContentDirError(std::string(kContentDirVariable) + "=" + *fromEnvironment +
                              ": not the game's content (no levels/catalog.json there)");
    }
    std::string looked;
    if (!program.empty()) {
        // With the default macro, /opt/game/bin/play gives /opt/game/share/sugarloop.
        const fs::path dir =
            (program.parent_path() / SUGARLOOP_CONTENT_FROM_BINDIR).lexically_normal();
        if (IsContentDirectory(dir)) return dir;
        looked = dir.string();
    } else {
        looked = "(the program's own path is unknown)";
    }
    throw ContentDirError("the game's content (levels/catalog.json) is not in " + looked +
                          "; reinstall the game or set " + kContentDirVariable +
                          " to its content directory");
}

const fs::path& ContentDirectory() {
    // Initialised once, even with several threads calling; if the lookup throws, nothing is cached
    // and the next call looks again.
    static const fs::path dir = [] {
        const char* env = std::getenv(kContentDirVariable);
#ifdef SUGARLOOP_WEB_CHECKOUT_CONTENT
        if (!env || !*env)
            for (const char* dir : {"/content", SUGARLOOP_WEB_CHECKOUT_CONTENT})
                if (IsContentDirectory(dir)) return fs::path(dir);
#endif
        std::error_code ec;
        fs::path program = fs::read_symlink("/proc/self/exe", ec);
        if (ec) program.clear();
        return FindContentDirectory(env ? std::optional<std::string>(env) : std::nullopt, program);
    }();
    return dir;
}

}  // namespace engine
