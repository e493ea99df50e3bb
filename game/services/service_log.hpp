#pragma once
// The log of the services (the stand-ins and the game's ad manager, remote configuration reader
// and boot object): an spdlog logger that also keeps its latest lines with the simulated time
// they were written at, for the simulator's summary and for tests. Any thread may log; the time
// is the one the main thread last published (SetTime), so a worker never reads the game clock.
#include <spdlog/spdlog.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sugarloop {

struct ServiceLogLine {
    double time = 0;
    std::string level;  // "info", "warning", "error", ...
    std::string text;
};

class ServiceLog {
  public:
    // `echo`: lines also go to standard error.
    explicit ServiceLog(bool echo, size_t limit = 4096);
    ~ServiceLog();
    ServiceLog(const ServiceLog&) = delete;
    ServiceLog& operator=(const ServiceLog&) = delete;

    const std::shared_ptr<spdlog::logger>& logger() const { return logger_; }
    // Main thread: the simulated time stamped on the lines that follow.
    void SetTime(double seconds) { now_.store(seconds); }

    // Oldest first; the latest `limit` lines.
    std::vector<ServiceLogLine> lines() const;
    uint64_t written() const;
    bool Contains(const std::string& fragment) const;

  private:
    class Sink;
    std::atomic<double> now_{0};
    std::shared_ptr<Sink> sink_;
    std::shared_ptr<spdlog::logger> logger_;
};

}  // namespace sugarloop
