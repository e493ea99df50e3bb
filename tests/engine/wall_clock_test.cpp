// The wall clock the game dates things by, and its round-trip date-time text.
#include "engine/app/wall_clock.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "engine/app/application.hpp"
#include "engine/core/world.hpp"

using namespace std::chrono;
using engine::WallClock;

namespace {

// Builds a UTC time point from calendar parts. A tick is a ten-millionth of a second, the last of
// the seven fractional digits, so 5'000'000 ticks are half a second.
WallClock::TimePoint At(int y, unsigned m, unsigned d, int h, int mi, int s, int64_t ticks = 0) {
    return sys_days{year{y} / month{m} / day{d}} + hours{h} + minutes{mi} + seconds{s} +
           duration_cast<WallClock::TimePoint::duration>(
               duration<int64_t, std::ratio<1, 10'000'000>>{ticks});
}

}  // namespace

TEST(WallClock, RoundTripTextHasSevenFractionalDigitsAndTheOffset) {
    EXPECT_EQ(engine::FormatRoundTrip(At(2024, 3, 1, 8, 30, 0)),
              "2024-03-01T08:30:00.0000000+00:00");
    EXPECT_EQ(engine::FormatRoundTrip(At(1999, 12, 31, 23, 59, 59, 1234567)),
              "1999-12-31T23:59:59.1234567+00:00");
    // Five ticks are written as .0000005, so the zeros in front must survive the trip through
    // text.
    const auto t = At(2031, 7, 9, 0, 0, 1, 5);
    EXPECT_EQ(engine::ParseRoundTrip(engine::FormatRoundTrip(t)), t);
}

TEST(WallClock, ParsingTakesOffsetsAndRefusesWhatIsNotADate) {
    struct Case {
        const char* text;
        std::optional<WallClock::TimePoint> at;
    } cases[] = {
        {"2024-03-01T08:30:00.0000000+00:00", At(2024, 3, 1, 8, 30, 0)},
        {"2024-03-01T10:30:00.5+02:00", At(2024, 3, 1, 8, 30, 0, 5'000'000)},
        {"2024-03-01T03:00:00-05:30", At(2024, 3, 1, 8, 30, 0)},
        {"2024-03-01T08:30:00Z", At(2024, 3, 1, 8, 30, 0)},
        {"2024-03-01T08:30:00", At(2024, 3, 1, 8, 30, 0)},
        {"2024-03-01T08:30:00.123456789Z", At(2024, 3, 1, 8, 30, 0, 1234567)},
        {"", std::nullopt},
        {"yesterday", std::nullopt},
        {"2024-02-30T08:30:00Z", std::nullopt},
        {"2024-03-01T24:00:00Z", std::nullopt},
        {"2024-03-01T08:30:00.Z", std::nullopt},
        {"2024-03-01T08:30:00+0200", std::nullopt},
        {"2024-03-01T08:30:00Z trailing", std::nullopt},
        // Beyond what the clock holds (a stored text may say anything).
        {"9999-12-31T23:59:59.9999999+00:00", std::nullopt},
        {"0000-01-01T00:00:00Z", std::nullopt},
        {"2262-04-11T23:47:16Z", At(2262, 4, 11, 23, 47, 16)},
        {"2262-04-11T23:47:17Z", std::nullopt},
        {"1677-09-21T00:12:44Z", At(1677, 9, 21, 0, 12, 44)},
        {"1677-09-21T00:12:43Z", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::ParseRoundTrip(c.text), c.at) << c.text;
}

TEST(WallClock, TheApplicationReadsTheClockItIsGiven) {
    engine::World world;
    const auto before = system_clock::now();
    const auto real = world.app().wallClock().Now();
    EXPECT_GE(real, before) << "the system clock by default";
    auto manual = std::make_shared<engine::ManualWallClock>(At(2024, 1, 1, 0, 0, 0));
    world.app().SetWallClock(manual);
    // The application shares this clock, so moving it after handing it over still shows. 25 hours
    // and 1.5 seconds lead to 01:00:01.5 on the next day.
    manual->Advance(hours{25});
    manual->AdvanceSeconds(1.5);
    EXPECT_EQ(world.app().wallClock().Now(), At(2024, 1, 2, 1, 0, 1, 5'000'000));
    // Null brings the system clock back. The manual time lies in early 2024, before the moment
    // noted at the start, so the last check would fail if it were still in use.
    world.app().SetWallClock(nullptr);
    EXPECT_GE(world.app().wallClock().Now(), before);
}

// A frame's time (1/60 s) is no whole number of microseconds: the clock keeps the remainder, so
// an hour of frames reads the same on a library whose clock counts microseconds as on one that
// counts nanoseconds.
TEST(WallClock, FramesAddUpExactlyWhateverTheLibrarysClockUnit) {
    engine::ManualWallClock clock(At(2024, 1, 1, 0, 0, 0));
    for (int i = 0; i < 60 * 3600; ++i) clock.AdvanceSeconds(1.0 / 60);
    // 216000 frames of 16666667 ns: 1 h and 72 us, whatever the library.
    EXPECT_EQ(clock.Now(), At(2024, 1, 1, 1, 0, 0) + std::chrono::microseconds(72));
    clock.AdvanceSeconds(0.0000015);  // 1.5 us more: 73.5 us shows as 73 us
    EXPECT_EQ(clock.Now(), At(2024, 1, 1, 1, 0, 0) + std::chrono::microseconds(73));
    clock.Set(At(2025, 1, 1, 0, 0, 0));
    EXPECT_EQ(clock.Now(), At(2025, 1, 1, 0, 0, 0)) << "setting the clock forgets the moves";
    clock.AdvanceSeconds(std::numeric_limits<double>::infinity());
    EXPECT_GT(clock.Now(), At(2025, 1, 1, 0, 0, 0)) << "an endless move is held at its bound";
}
