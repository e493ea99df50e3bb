#include "engine/app/wall_clock.hpp"

namespace engine {

WallClock::TimePoint WallClock::Now() const {
    return (real_ ? std::chrono::system_clock::now() : start_) + offset_;
}

void WallClock::Advance(double hours) {
    offset_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double, std::ratio<3600>>(hours));
}

}  // namespace engine
