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
    using TimePoint = std::chrono::system_clock::time_point;
    virtual ~WallClock() = default;
    virtual TimePoint Now() const = 0;
};

// The system clock.
class SystemWallClock final : public WallClock {
  public:
    TimePoint Now() const override { return std::chrono::system_clock::now(); }
};

// A clock that stands still until it is set or moved. It keeps the time moved since it was set in
// whole nanoseconds (each move rounded once, to the nearest) and shows it in whole microseconds,
// the finest unit every standard library's system clock holds: the same moves read the same
// time everywhere, however many frames they come in.
class ManualWallClock final : public WallClock {
  public:
    ManualWallClock() = default;
    explicit ManualWallClock(TimePoint start) : base_(start) {}
    // Held at the clock's ends when the moves run past what it can hold.
    TimePoint Now() const override;
    void Set(TimePoint t) {
        base_ = t;
        moved_ = {};
    }
    void Advance(std::chrono::nanoseconds d);
    // Rounded to the nearest nanosecond; a move of more than about 280 years (or not a number)
    // is held at that bound.
    void AdvanceSeconds(double seconds);

  private:
    TimePoint base_{};
    std::chrono::nanoseconds moved_{};
};

// Round-trip date-time text, "2024-03-01T08:30:00.0000000+00:00": seven fractional digits and the
// offset (written in UTC). Parsing takes any number of fractional digits, "Z", "+hh:mm" or
// "-hh:mm" (no offset reads as UTC) and refuses anything else, and dates the clock cannot hold.
std::string FormatRoundTrip(WallClock::TimePoint t);
std::optional<WallClock::TimePoint> ParseRoundTrip(std::string_view text);

}  // namespace engine
