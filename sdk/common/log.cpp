/*
 * Holds one process-wide spdlog logger behind a mutex: Logger() puts the standard-error default in
 * the slot on first use, and SetLogger() swaps what later calls get.
 */
#include "sdk/common/log.hpp"

#include <spdlog/sinks/stdout_color_sinks.h>

#include <mutex>

namespace sdk {
namespace {

std::mutex& LoggerMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<spdlog::logger> DefaultLogger() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        auto l = std::make_shared<spdlog::logger>("sdk", sink);
        l->set_pattern("[%l] %v");
        return l;
    }();
    return logger;
}

// A local static is built on first use, so logging works even during static initialisation. Touch
// the slot only with LoggerMutex() held.
std::shared_ptr<spdlog::logger>& Current() {
    static std::shared_ptr<spdlog::logger> current;
    return current;
}

}  // namespace

std::shared_ptr<spdlog::logger> Logger() {
    std::lock_guard lock(LoggerMutex());
    if (!Current()) Current() = DefaultLogger();
    return Current();
}

void SetLogger(std::shared_ptr<spdlog::logger> logger) {
    std::lock_guard lock(LoggerMutex());
    Current() = logger ? std::move(logger) : DefaultLogger();
}

}  // namespace sdk
