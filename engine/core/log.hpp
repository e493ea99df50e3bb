#pragma once
// Logging through spdlog, with a capture that tests can read.
#include <spdlog/spdlog.h>

#include <string>
#include <vector>

namespace engine::Log {

// Routes every log line (also) into an in-memory list while a capture is alive.
class Capture {
  public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    // Read it while no other thread is logging; Contains is safe at any time.
    const std::vector<std::string>& lines() const;
    bool Contains(const std::string& fragment) const;
};

spdlog::logger& Get();

template <class... A>
void Info(spdlog::format_string_t<A...> f, A&&... a) {
    Get().info(f, std::forward<A>(a)...);
}
template <class... A>
void Warn(spdlog::format_string_t<A...> f, A&&... a) {
    Get().warn(f, std::forward<A>(a)...);
}
template <class... A>
void Error(spdlog::format_string_t<A...> f, A&&... a) {
    Get().error(f, std::forward<A>(a)...);
}
template <class... A>
void Debug(spdlog::format_string_t<A...> f, A&&... a) {
    Get().debug(f, std::forward<A>(a)...);
}

}  // namespace engine::Log
