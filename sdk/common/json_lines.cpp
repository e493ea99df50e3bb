/*
 * Keeps a file open for appending and writes whole lines to it, opening it on first use. Append
 * adds the newline and hands over to AppendLine, which loops until all the bytes are out. A failed
 * write closes the descriptor, so the next call opens the path afresh. failing_ pairs the log
 * messages: the first failure of a run sets it and the next line written clears it.
 */
#include "sdk/common/json_lines.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "base/private_dirs.hpp"
#include "sdk/common/log.hpp"

namespace sdk {

std::filesystem::path AnalyticsDirectory() {
    namespace fs = std::filesystem;
    const char* state = std::getenv("XDG_STATE_HOME");
    // An unset, empty or relative value falls through to HOME.
    if (state && *state && fs::path(state).is_absolute())
        return fs::path(state) / "sugarloop" / "analytics";
    const char* home = std::getenv("HOME");
    if (home && *home && fs::path(home).is_absolute())
        return fs::path(home) / ".local" / "state" / "sugarloop" / "analytics";
    return {};
}

JsonLinesFile::JsonLinesFile(std::filesystem::path file) : path_(std::move(file)) {}

JsonLinesFile::~JsonLinesFile() {
    if (fd_ >= 0) close(fd_);
}

bool JsonLinesFile::Open() {
    if (fd_ >= 0) return true;
    std::error_code ec;
    // A bare file name has no parent, so there is no directory to create.
    if (path_.has_parent_path() && !base::CreatePrivateDirectories(path_.parent_path(), ec)) {
        Failed("cannot create its directory (" + ec.message() + ")");
        return false;
    }
    fd_ = open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        Failed("cannot open it for appending (" + std::string(std::strerror(errno)) + ")");
        return false;
    }
    return true;
}

bool JsonLinesFile::Append(std::string_view line) {
    std::string out(line);
    out += '\n';
    return AppendLine(out);
}

bool JsonLinesFile::AppendLine(std::string_view out) {
    if (path_.empty()) return false;
    if (!Open()) return false;
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = write(fd_, out.data() + done, out.size() - done);
        // A signal came before any byte was written; done is unchanged and the same bytes are
        // tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The reason is taken before close, which may change errno.
            const std::string why = n < 0 ? std::strerror(errno) : "nothing written";
            close(fd_);
            fd_ = -1;
            Failed("a write failed (" + why + ")");
            return false;
        }
        // write may take only a part: if 60 of 100 bytes went out, the next round sends the last
        // 40.
        done += static_cast<size_t>(n);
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
