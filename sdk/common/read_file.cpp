/*
 * Reads a file block by block to its end and returns either its text or a problem, closing the
 * descriptor on each way out after a successful open.
 */
#include "sdk/common/read_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sdk {

FileText ReadWholeFile(const std::filesystem::path& file) {
    auto failed = [](const char* what, int err) {
        return FileText{std::nullopt, std::string(what) + " (" + std::strerror(err) + ")"};
    };
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failed("cannot be read", errno);
    struct stat st {};
    // A directory can be opened for reading and would fail only at read, so it is told apart here.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        return {std::nullopt, "is a directory, not a file"};
    }
    std::string text;
    char buf[16384];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        // An empty file ends here at once and gives an empty text, not a problem.
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            // Kept now, because close may overwrite errno.
            const int err = errno;
            close(fd);
            return failed("cannot be read", err);
        }
        text.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return {std::move(text), {}};
}

}  // namespace sdk
