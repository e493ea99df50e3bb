#include "front/file_watch.hpp"

namespace front {

FileWatch::FileWatch(std::filesystem::path file, std::chrono::milliseconds interval)
    : file_(std::move(file)), interval_(interval), last_(Look()) {}

FileWatch::Stamp FileWatch::Look() const {
    std::error_code ec;
    Stamp s;
    auto time = std::filesystem::last_write_time(file_, ec);
    if (ec) return s;
    auto size = std::filesystem::file_size(file_, ec);
    if (ec) return s;
    s.exists = true;
    s.time = time;
    s.size = size;
    return s;
}

bool FileWatch::Changed(Clock::time_point now) {
    if (now < nextLook_) return false;
    nextLook_ = now + interval_;
    Stamp s = Look();
    if (s == last_) return false;
    last_ = s;
    // A file being replaced may be missing for a moment; its return is the change.
    return s.exists;
}

}  // namespace front
