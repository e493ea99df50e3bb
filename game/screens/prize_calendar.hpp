#pragma once
// The daily prize's bookkeeping: when the last prize was claimed (on the device clock moved by a
// saved offset), which day it was, and the claim itself.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/signal.hpp"
#include "engine/app/wall_clock.hpp"
#include "engine/core/component.hpp"
#include "game/screens/prize_entry.hpp"

namespace sugarloop {

class PrizeCalendar : public engine::Behaviour<PrizeCalendar> {
  public:
    using TimePoint = engine::WallClock::TimePoint;
    using Duration = std::chrono::system_clock::duration;

    std::vector<PrizeEntry> rewards;
    std::optional<TimePoint> lastRewardTime;  // empty: never claimed
    int availableReward = 0;
    int lastReward = 0;
    bool keepOpen = true;
    base::Signal<int> onClaimPrize;  // the claimed day
    base::Signal<> onInitialize;     // the saved claim was read again
    Duration debugTime{0};           // the clock offset

    void Awake() override;

    // The device's time now.
    TimePoint Now() const;
    // Time left until the next prize is due: last claim - (now + offset) + 24 h. Never claimed:
    // due (zero).
    Duration Remaining() const;
    // Books a claim of prize day `day`.
    void ClaimPrize(int day);
    // Reads the saved claim again.
    void Evaluate();

    // The entry for an index, or a zero prize when the list holds none there.
    const PrizeEntry& Entry(int index) const;
    // "hh:mm:ss" of a time left (whole hours may exceed 24).
    static std::string FormatRemaining(Duration remaining);
};

}  // namespace sugarloop
