/*
 * Builds one shared logger that writes to stderr and to an in-memory list. Captures are counted,
 * and the list takes lines only while the count is above zero. All captures read the same list.
 */
#include "engine/core/log.hpp"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace engine::Log {
namespace {

// Lines are kept only while a capture is alive. Other threads may log, so the list is touched
// under the sink's lock.
class ListSink : public spdlog::sinks::base_sink<std::mutex> {
  public:
    std::vector<std::string> lines;

    void Begin() {
        std::lock_guard lock(mutex_);
        // Only the first of overlapping captures clears the list, so one begun inside another also
        // sees the earlier lines.
        if (users_++ == 0) lines.clear();
    }
    void End() {
        std::lock_guard lock(mutex_);
        --users_;
    }
    bool Contains(const std::string& fragment) {
        std::lock_guard lock(mutex_);
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(fragment) != std::string::npos;
        });
    }

  protected:
    // The base sink calls this with mutex_ already held, so locking here would deadlock. The
    // payload is the bare message, without the level prefix of the pattern.
    void sink_it_(const spdlog::details::log_msg& msg) override {
        if (users_ > 0) lines.emplace_back(msg.payload.data(), msg.payload.size());
    }
    void flush_() override {}

  private:
    int users_ = 0;
};

std::shared_ptr<ListSink>& Sink() {
    static auto sink = std::make_shared<ListSink>();
    return sink;
}

}  // namespace

spdlog::logger& Get() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto err = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        auto l =
            std::make_shared<spdlog::logger>("sugarloop", spdlog::sinks_init_list{err, Sink()});
        l->set_pattern("[%l] %v");
        // Debug lines are dropped before they reach a sink, so captures do not see them either.
        l->set_level(spdlog::level::info);
        return l;
    }();
    return *logger;
}

Capture::Capture() {
    Get();
    Sink()->Begin();
}
Capture::~Capture() {
    Sink()->End();
}
const std::vector<std::string>& Capture::lines() const {
    return Sink()->lines;
}
bool Capture::Contains(const std::string& fragment) const {
    return Sink()->Contains(fragment);
}

}  // namespace engine::Log
