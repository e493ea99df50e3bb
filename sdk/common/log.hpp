#pragma once
// The services' log. By default a logger of its own on standard error; the game hands in the
// engine's logger (or any other) with SetLogger. Safe to use from any thread.
#include <spdlog/spdlog.h>

#include <memory>

namespace sdk {

std::shared_ptr<spdlog::logger> Logger();
// nullptr restores the default logger.
void SetLogger(std::shared_ptr<spdlog::logger> logger);

}  // namespace sdk
