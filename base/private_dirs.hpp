#pragma once
// Folders that hold a player's own files (the preference store, the analytics journal): each
// folder made here is readable by its owner only (0700), whatever the umask.
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace base {

// Creates the missing folders of `dir`, each 0700; folders already there are left as they are.
// False, with `ec` set, when a folder cannot be made or `dir` is not a folder in the end.
inline bool CreatePrivateDirectories(const std::filesystem::path& dir, std::error_code& ec) {
    ec.clear();
    std::filesystem::path at;
    for (const std::filesystem::path& part : dir) {
        at /= part;
        // A folder already there is left as it is (the browser's file system refuses even to
        // try "/" again).
        std::error_code exists;
        if (std::filesystem::is_directory(at, exists)) continue;
        if (mkdir(at.c_str(), 0700) != 0 && errno != EEXIST) {
            ec = std::error_code(errno, std::generic_category());
            return false;
        }
    }
    if (!std::filesystem::is_directory(dir, ec)) {
        if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
        return false;
    }
    return true;
}

}  // namespace base
