#pragma once
// What the fuzz targets count as a fault besides the sanitizers' findings: a reader that
// accepted its input but handed back something it promises never to hand back.
#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/log.hpp"
#include "sdk/common/log.hpp"

namespace fuzz {

[[noreturn]] inline void Fault(const std::string& what) {
    std::fprintf(stderr, "fuzz fault: %s\n", what.c_str());
    std::abort();
}

inline void Check(bool ok, const std::string& what) {
    if (!ok) Fault(what);
}

inline void Finite(double v, const std::string& what) {
    if (!std::isfinite(v)) Fault(what + " is not finite");
}

// Log lines are still formatted (a fault there counts) but go nowhere.
inline void QuietLogs() {
    auto null = std::make_shared<spdlog::sinks::null_sink_mt>();
    engine::Log::Get().sinks().assign({null});
    sdk::SetLogger(std::make_shared<spdlog::logger>("fuzz", null));
}

}  // namespace fuzz
