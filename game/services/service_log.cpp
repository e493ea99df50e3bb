/*
 * Log lines pass through an spdlog logger into a sink that keeps a bounded queue of them, each
 * stamped with the time last stored in a shared atomic. The query methods ask that sink, which
 * guards its queue and counter with one mutex.
 */
#include "game/services/service_log.hpp"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <algorithm>
#include <deque>
#include <mutex>

namespace sugarloop {

class ServiceLog::Sink : public spdlog::sinks::base_sink<std::mutex> {
  public:
    Sink(const std::atomic<double>& now, size_t limit) : now_(now), limit_(limit) {}

    // The base sink holds this same mutex while it calls sink_it_, so the copy cannot catch the
    // queue half changed.
    std::vector<ServiceLogLine> Lines() {
        std::lock_guard lock(mutex_);
        return {lines_.begin(), lines_.end()};
    }
    uint64_t Written() {
        std::lock_guard lock(mutex_);
        return written_;
    }

  protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        // Counted before the limit applies: with a limit of 2, three lines leave two kept and a
        // count of 3.
        ++written_;
        if (limit_ == 0) return;
        if (lines_.size() >= limit_) lines_.pop_front();
        auto level = spdlog::level::to_string_view(msg.level);
        // Level and payload are views into the message, so they are copied to outlive the call.
        lines_.push_back({now_.load(), std::string(level.data(), level.size()),
                          std::string(msg.payload.data(), msg.payload.size())});
    }
    void flush_() override {}

  private:
    const std::atomic<double>& now_;
    size_t limit_;
    std::deque<ServiceLogLine> lines_;
    uint64_t written_ = 0;
};

ServiceLog::ServiceLog(bool echo, size_t limit) : sink_(std::make_shared<Sink>(now_, limit)) {
    std::vector<spdlog::sink_ptr> sinks{sink_};
    if (echo) sinks.push_back(std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
    logger_ = std::make_shared<spdlog::logger>("services", sinks.begin(), sinks.end());
    // The pattern shapes only the echoed output; the keeping sink stores the raw payload.
    logger_->set_pattern("[%l] %v");
    logger_->set_level(spdlog::level::info);
}

ServiceLog::~ServiceLog() = default;

std::vector<ServiceLogLine> ServiceLog::lines() const {
    return sink_->Lines();
}

uint64_t ServiceLog::written() const {
    return sink_->Written();
}

bool ServiceLog::Contains(const std::string& fragment) const {
    auto all = lines();
    return std::any_of(all.begin(), all.end(), [&](const ServiceLogLine& l) {
        return l.text.find(fragment) != std::string::npos;
    });
}

}  // namespace sugarloop
