/*
 * Appends lines to one file and carries on when that file cannot be used. Append opens it on
 * demand through Open, so after a failure each later call tries again. Failed logs just the first
 * of a run of failures, and the next successful append clears failing_ and logs the recovery.
 * There is no locking here; Journal calls Append under its own mutex.
 */
#include "sdk/common/json_lines.hpp"

#include <cstdlib>
#include <system_error>

#include "sdk/common/log.hpp"

namespace sdk {

// A relative or empty variable counts as unset. With neither usable the path is empty, and Append
// then returns false without logging.
std::filesystem::path AnalyticsDirectory() {
    namespace fs = std::filesystem;
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && *state && fs::path(state).is_absolute())
        return fs::path(state) / "sugarloop" / "analytics";
    const char* home = std::getenv("HOME");
    if (home && *home && fs::path(home).is_absolute())
        return fs::path(home) / ".local" / "state" / "sugarloop" / "analytics";
    return {};
}

JsonLinesFile::JsonLinesFile(std::filesystem::path file) : path_(std::move(file)) {}

bool JsonLinesFile::Open() {
    if (out_.is_open()) return true;
    std::error_code ec;
    if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
    if (ec) {
        Failed("cannot create its directory (" + ec.message() + ")");
        return false;
    }
    out_.clear();
    out_.open(path_, std::ios::out | std::ios::app | std::ios::binary);
    if (!out_.is_open()) {
        Failed("cannot open it for appending");
        return false;
    }
    return true;
}

bool JsonLinesFile::Append(const std::string& line) {
    if (path_.empty()) return false;
    if (!Open()) return false;
    out_ << line << '\n';
    // Flushing each line makes a write error show up in this call, not a later one.
    out_.flush();
    if (!out_.good()) {
        // Closing makes the next Append reopen the file, creating its directory again if needed.
        out_.close();
        Failed("a write failed");
        return false;
    }
    if (failing_) Logger()->info("analytics file {}: writing again", path_.string());
    failing_ = false;
    return true;
}

void JsonLinesFile::Failed(const std::string& what) {
    if (!failing_)
        Logger()->error("analytics file {}: {}; its events are not written until it works again",
                        path_.string(), what);
    failing_ = true;
}

}  // namespace sdk
