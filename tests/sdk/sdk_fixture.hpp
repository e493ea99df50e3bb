/*
 * Gives the service tests control over the things that would make them vary: when main-thread
 * tasks run, what time it is, where log lines go and which folder is written to. The poster and
 * the clock are handed to a service as callables that point back at their MainQueue or TestClock,
 * so those objects must stay in place and outlive the service.
 */
#pragma once
// Helpers for the service tests: a main-thread queue, a clock the test moves, a log capture and
// a temporary folder.
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "sdk/common/log.hpp"
#include "sdk/common/main_thread.hpp"

namespace sdk_test {

// Stands in for the engine's main-thread queue: tasks wait until Drain.
class MainQueue {
  public:
    // Takes the lock because a service may post from a thread other than the one that drains.
    sdk::Poster poster() {
        return [this](std::function<void()> task) {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        };
    }
    // Runs the tasks queued so far and those they queue. Returns how many ran.
    int Drain() {
        int n = 0;
        for (;;) {
            // The tasks are swapped out and run without the lock, since a task that posts another
            // would otherwise deadlock on the mutex. Newly posted tasks form the next batch, and
            // the loop ends at the first empty one.
            std::vector<std::function<void()>> batch;
            {
                std::lock_guard lock(mutex_);
                batch.swap(tasks_);
            }
            if (batch.empty()) return n;
            for (auto& t : batch) t(), ++n;
        }
    }
    size_t waiting() {
        std::lock_guard lock(mutex_);
        return tasks_.size();
    }

  private:
    std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
};

struct TestClock {
    double now = 0;
    sdk::Clock clock() {
        return [this] { return now; };
    }
};

// Collects every line the services log while it lives.
class LogCapture {
  public:
    LogCapture() : sink_(std::make_shared<Sink>()) {
        sdk::SetLogger(std::make_shared<spdlog::logger>("sdk-test", sink_));
    }
    // Sets no logger rather than the one that was there before, so captures must not be nested.
    ~LogCapture() { sdk::SetLogger(nullptr); }
    std::vector<std::string> lines() const {
        std::lock_guard lock(sink_->m);
        return sink_->lines;
    }
    bool Contains(const std::string& fragment) const {
        auto l = lines();
        return std::any_of(l.begin(), l.end(), [&](const std::string& s) {
            return s.find(fragment) != std::string::npos;
        });
    }

  private:
    struct Sink : spdlog::sinks::base_sink<std::mutex> {
        // base_sink already locks its own mutex around sink_it_, but lines() reads from outside
        // the sink, so the vector needs this second lock.
        mutable std::mutex m;
        std::vector<std::string> lines;
        void sink_it_(const spdlog::details::log_msg& msg) override {
            std::lock_guard lock(m);
            // The payload is a view that is only valid during this call, hence the copy. It holds
            // the bare message, without time or level.
            lines.emplace_back(msg.payload.data(), msg.payload.size());
        }
        void flush_() override {}
    };
    std::shared_ptr<Sink> sink_;
};

class TempDir {
  public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("sugarloop-sdk-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // The error_code overload does not throw on failure; an exception leaving a destructor
        // would end the test process.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path Write(const std::string& name, const std::string& text) const {
        auto p = path_ / name;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is returned. An existing file of that name is replaced.
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

  private:
    std::filesystem::path path_;
};

// A missing file gives an empty list, the same as an empty file. A newline at the end does not add
// an empty line.
inline std::vector<std::string> ReadLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

}  // namespace sdk_test
