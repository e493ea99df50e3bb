#pragma once
// The clock the game dates things by (the daily prize): the real one in the window, a set one
// that only moves when told in the simulator and tests.
#include <chrono>

namespace engine {

class WallClock {
  public:
    using TimePoint = std::chrono::system_clock::time_point;
    // Follows the system clock, plus whatever it was advanced by.
    static WallClock Real() { return WallClock(true, {}); }
    // Stands at `start` until advanced.
    static WallClock Fixed(TimePoint start) { return WallClock(false, start); }

    TimePoint Now() const;
    void Advance(double hours);

  private:
    WallClock(bool real, TimePoint start) : real_(real), start_(start) {}
    bool real_;
    TimePoint start_;
    std::chrono::system_clock::duration offset_{};
};

}  // namespace engine
