#include "engine/core/log.hpp"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace engine::Log {
namespace {

class ListSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<std::string> lines;
    int users = 0;

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        if (users > 0) lines.emplace_back(msg.payload.data(), msg.payload.size());
    }
    void flush_() override {}
};

std::shared_ptr<ListSink>& Sink() {
    static auto sink = std::make_shared<ListSink>();
    return sink;
}

}  // namespace

spdlog::logger& Get() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto err = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        auto l = std::make_shared<spdlog::logger>("sugarloop", spdlog::sinks_init_list{err, Sink()});
        l->set_pattern("[%l] %v");
        l->set_level(spdlog::level::info);
        return l;
    }();
    return *logger;
}

Capture::Capture() {
    Get();
    if (Sink()->users++ == 0) Sink()->lines.clear();
}
Capture::~Capture() { --Sink()->users; }
const std::vector<std::string>& Capture::lines() const { return Sink()->lines; }
bool Capture::Contains(const std::string& fragment) const {
    return std::any_of(lines().begin(), lines().end(),
                       [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
}

}  // namespace engine::Log
