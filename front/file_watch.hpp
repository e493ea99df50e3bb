#pragma once
// Tells when a file changes on disk: its modification time and size are looked at no more often
// than once per interval of wall time, so a designer's save shows at once without the window
// touching the disk every frame.
#include <chrono>
#include <cstdint>
#include <filesystem>

namespace front {

class FileWatch {
  public:
    using Clock = std::chrono::steady_clock;
    explicit FileWatch(std::filesystem::path file,
                       std::chrono::milliseconds interval = std::chrono::seconds(1));

    // True once for each change seen since the last look (a file that vanishes and comes back
    // counts as changed); at most one look per interval, counted from `now`.
    bool Changed(Clock::time_point now);
    const std::filesystem::path& file() const { return file_; }

  private:
    struct Stamp {
        bool exists = false;
        std::filesystem::file_time_type time{};
        std::uintmax_t size = 0;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    Stamp Look() const;

    std::filesystem::path file_;
    std::chrono::milliseconds interval_;
    Stamp last_;
    Clock::time_point nextLook_{};
};

}  // namespace front
