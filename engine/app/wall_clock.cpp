/*
 * Converts wall-clock times to and from round-trip text, and does the arithmetic of the clock that
 * is moved by hand. Text is handled in ticks of 100 ns, so finer detail is dropped both ways.
 * ManualWallClock keeps its base and the total moved apart and adds them only when read; moving
 * and reading both stop at the integer limits instead of wrapping.
 */
#include "engine/app/wall_clock.hpp"

#include <cmath>
#include <cstdio>
#include <limits>
#include <ratio>

namespace engine {

namespace {

using namespace std::chrono;

// Ticks of 100 ns, the unit of the seven fractional digits.
using Ticks = duration<int64_t, std::ratio<1, 10'000'000>>;

// Fails if the text is too short or holds anything but digits there, signs and spaces included;
// out is written only on success.
bool Digits(std::string_view s, size_t at, size_t count, int& out) {
    if (at + count > s.size()) return false;
    int v = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
}

}  // namespace

std::string FormatRoundTrip(WallClock::TimePoint t) {
    // Floor rather than truncation keeps the time of day non-negative before 1970: one second
    // before the epoch is 1969-12-31 at 23:59:59.
    const sys_days day = floor<days>(t);
    const year_month_day ymd{day};
    const Ticks inDay = duration_cast<Ticks>(t - day);
    const auto h = duration_cast<hours>(inDay);
    const auto m = duration_cast<minutes>(inDay - h);
    const auto sec = duration_cast<seconds>(inDay - h - m);
    const Ticks frac = inDay - h - m - sec;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d.%07lld+00:00",
                  static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()), static_cast<int>(h.count()),
                  static_cast<int>(m.count()), static_cast<int>(sec.count()),
                  static_cast<long long>(frac.count()));
    return buf;
}

std::optional<WallClock::TimePoint> ParseRoundTrip(std::string_view s) {
    int y, mo, d, h, mi, se;
    // The first Digits call proves only four characters, so the length test must come before s[4]
    // and the later indexes.
    if (!Digits(s, 0, 4, y) || s.size() < 19 || s[4] != '-' || !Digits(s, 5, 2, mo) ||
        s[7] != '-' || !Digits(s, 8, 2, d) || s[10] != 'T' || !Digits(s, 11, 2, h) ||
        s[13] != ':' || !Digits(s, 14, 2, mi) || s[16] != ':' || !Digits(s, 17, 2, se))
        return std::nullopt;
    const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)},
                             day{static_cast<unsigned>(d)}};
    // ok() refuses days the calendar lacks, such as 2023-02-29; a leap second written as :60 is
    // refused too.
    if (!ymd.ok() || h > 23 || mi > 59 || se > 59) return std::nullopt;
    size_t at = 19;
    Ticks frac{0};
    if (at < s.size() && s[at] == '.') {
        ++at;
        // The first digit is worth 1,000,000 ticks, a tenth of a second: ".25" gives 2,000,000 +
        // 500,000 ticks. After seven digits the scale reaches 0, and further ones are read but add
        // nothing.
        int64_t scale = 1'000'000;
        size_t digits = 0;
        while (at < s.size() && s[at] >= '0' && s[at] <= '9') {
            if (scale > 0) {
                frac += Ticks{(s[at] - '0') * scale};
                scale /= 10;
            }
            ++at;
            ++digits;
        }
        if (digits == 0) return std::nullopt;
    }
    minutes offset{0};
    if (at < s.size()) {
        if (s[at] == 'Z' && at + 1 == s.size()) {
            at = s.size();
        } else if ((s[at] == '+' || s[at] == '-') && s.size() == at + 6 && s[at + 3] == ':') {
            int oh, om;
            if (!Digits(s, at + 1, 2, oh) || !Digits(s, at + 4, 2, om) || oh > 14 || om > 59)
                return std::nullopt;
            offset = hours{oh} + minutes{om};
            // The sign covers the minutes as well: -02:30 is -150 minutes.
            if (s[at] == '-') offset = -offset;
        } else {
            return std::nullopt;
        }
    }
    // Subtracting the offset turns local time into UTC: 08:30 at +02:00 is 06:30.
    const auto utc = sys_days{ymd} + hours{h} + minutes{mi} + seconds{se} + frac - offset;
    // A clock finer than the text's ticks (libstdc++ counts nanoseconds) holds fewer years: dates
    // it cannot hold (before 1677-09-21, after 2262-04-11) are refused. A coarser one (libc++
    // counts microseconds) holds every date the text can give.
    using Point = WallClock::TimePoint;
    if constexpr (std::ratio_less_v<Point::period, Ticks::period>) {
        // Compared in ticks, before the conversion below, which could overflow the finer clock's
        // count.
        if (utc < time_point_cast<Ticks>(Point::min()) ||
            utc > time_point_cast<Ticks>(Point::max()))
            return std::nullopt;
    }
    return time_point_cast<Point::duration>(utc);
}

namespace {

int64_t AddSaturated(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // Two numbers overflow only when their signs agree, so the sign of b alone tells which end was
    // passed.
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

}  // namespace

WallClock::TimePoint ManualWallClock::Now() const {
    using Rep = WallClock::TimePoint::rep;
    // Only the shown value is cut to microseconds; moved_ keeps the rest. Three moves of 400 ns
    // therefore show 1 microsecond, not 0.
    const auto shown = duration_cast<system_clock::duration>(floor<microseconds>(moved_));
    const int64_t at = AddSaturated(static_cast<int64_t>(base_.time_since_epoch().count()),
                                    static_cast<int64_t>(shown.count()));
    return TimePoint(system_clock::duration(static_cast<Rep>(at)));
}

void ManualWallClock::Advance(nanoseconds d) {
    moved_ = nanoseconds(AddSaturated(moved_.count(), d.count()));
}

void ManualWallClock::AdvanceSeconds(double seconds) {
    // In nanoseconds this is 9e18, just inside the int64_t limit of about 9.22e18, so llround
    // stays in range.
    constexpr double kBound = 9e9;
    // Written as a negation so that not-a-number, which fails every comparison, is caught here and
    // becomes the lower bound.
    if (!(seconds > -kBound)) seconds = -kBound;
    if (!(seconds < kBound)) seconds = kBound;
    Advance(nanoseconds(std::llround(seconds * 1e9)));
}

}  // namespace engine
