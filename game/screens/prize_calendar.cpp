/*
 * Keeps the last claim in saved values and derives from it how long the next prize is off. Awake
 * loads the clock offset before Evaluate, since Remaining depends on it. ClaimPrize signals its
 * listeners, stores the new claim and evaluates again, so the fields mirror the save.
 */
#include "game/screens/prize_calendar.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "engine/app/application.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "game/telemetry/analytics_events.hpp"
#include "game/telemetry/saved_progress.hpp"

namespace sugarloop {

using namespace std::chrono;

namespace {
// A stored clock offset beyond a century is damage; the clock counts nanoseconds (292 years).
constexpr int kMostDebugHours = 100 * 8766;
}  // namespace

void PrizeCalendar::Awake() {
    debugTime = duration_cast<Duration>(
        hours{std::clamp(Saved::Get(Keys::DebugTime, 0), -kMostDebugHours, kMostDebugHours)});
    Evaluate();
}

PrizeCalendar::TimePoint PrizeCalendar::Now() const {
    return world().app().wallClock().Now();
}

void PrizeCalendar::Evaluate() {
    lastReward = Saved::Get(Keys::LastReward, 0);
    const std::string saved = Saved::Get(Keys::LastRewardTime, "");
    lastRewardTime.reset();
    if (!saved.empty()) {
        lastRewardTime = engine::ParseRoundTrip(saved);
        if (!lastRewardTime)
            engine::Log::Warn("daily prize: unreadable last claim time \"{}\"; the prize is due",
                              saved);
    }
    // Holds the last claimed day while a prize is due and -1 while it is not.
    availableReward = Remaining() <= Duration::zero() ? lastReward : -1;
    onInitialize.Raise();
}

PrizeCalendar::Duration PrizeCalendar::Remaining() const {
    if (!lastRewardTime) return Duration::zero();
    // A stored claim time centuries away from now does not fit the difference: long due, or
    // far off.
    const int64_t last = lastRewardTime->time_since_epoch().count();
    const int64_t now = (Now() + debugTime).time_since_epoch().count();
    int64_t left = 0;
    // On overflow the order of the two times decides: a claim in the far past gives the minimum,
    // one in the far future the maximum.
    if (__builtin_sub_overflow(last, now, &left) ||
        __builtin_add_overflow(left, duration_cast<Duration>(hours{24}).count(), &left))
        return last < now ? Duration::min() : Duration::max();
    return Duration{left};
}

void PrizeCalendar::ClaimPrize(int day) {
    Analytics::DailyPrizeClaimed();
    // Listeners run before the save, so during this signal lastReward and Remaining still describe
    // the previous claim.
    onClaimPrize.Raise(day);
    Saved::Set(Keys::LastReward, day);
    // Stored on the shifted clock that Remaining also reads, so a full 24 hours follow whatever
    // the offset is.
    Saved::Set(Keys::LastRewardTime, engine::FormatRoundTrip(Now() + debugTime));
    Saved::Set(Keys::DebugTime, static_cast<int>(duration_cast<hours>(debugTime).count()));
    Evaluate();
}

const PrizeEntry& PrizeCalendar::Entry(int index) const {
    static const PrizeEntry none{};
    if (rewards.empty()) return none;
    // An index past either end is logged and gets the nearest entry.
    if (index < 0 || index >= static_cast<int>(rewards.size())) {
        engine::Log::Error("daily prize: no entry {} in a list of {}", index, rewards.size());
        return index < 0 ? rewards.front() : rewards.back();
    }
    return rewards[static_cast<size_t>(index)];
}

std::string PrizeCalendar::FormatRemaining(Duration remaining) {
    if (remaining < Duration::zero()) remaining = Duration::zero();
    // Fractions of a second are cut off: 93784 seconds give "26:03:04".
    const auto total = duration_cast<seconds>(remaining).count();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(total / 3600),
                  static_cast<long long>(total / 60 % 60), static_cast<long long>(total % 60));
    return buf;
}

}  // namespace sugarloop
