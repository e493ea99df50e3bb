#pragma once
// The device's date and time, for what the game dates (the daily prize). The window reads the
// system clock; tests and the simulator use a clock they set and move themselves, so that a run
// never depends on when it happens.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class WallClock {
  public:
    // Nanoseconds on every standard library (libc++'s system clock counts microseconds), so that
    // a run's dates are the same texts everywhere.
    using Duration = std::chrono::nanoseconds;
    using TimePoint = std::chrono::time_point<std::chrono::system_clock, Duration>;
    virtual ~WallClock() = default;
    virtual TimePoint Now() const = 0;
};

// The system clock.
class SystemWallClock final : public WallClock {
  public:
    TimePoint Now() const override {
        return std::chrono::time_point_cast<Duration>(std::chrono::system_clock::now());
    }
};

// A clock that stands still until it is set or moved.
class ManualWallClock final : public WallClock {
  public:
    ManualWallClock() = default;
    explicit ManualWallClock(TimePoint start) : now_(start) {}
    TimePoint Now() const override { return now_; }
    void Set(TimePoint t) { now_ = t; }
    void Advance(Duration d) { now_ += d; }
    void AdvanceSeconds(double seconds) {
        Advance(std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds)));
    }

  private:
    TimePoint now_{};
};

// Round-trip date-time text, "2024-03-01T08:30:00.0000000+00:00": seven fractional digits and the
// offset (written in UTC). Parsing takes any number of fractional digits, "Z", "+hh:mm" or
// "-hh:mm" (no offset reads as UTC) and refuses anything else, and dates the clock cannot hold.
std::string FormatRoundTrip(WallClock::TimePoint t);
std::optional<WallClock::TimePoint> ParseRoundTrip(std::string_view text);

}  // namespace engine
