#pragma once
// The daily prize's bookkeeping: when the last prize was claimed (on the device clock moved by a
// saved offset), which day it was, and the claim itself.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/wall_clock.hpp"
#include "engine/core/component.hpp"
#include "game/screens/prize_entry.hpp"

namespace sugarloop {

// Listeners that can be added and removed again by the id Add returns.
template <class... A>
class PrizeEvent {
  public:
    int Add(std::function<void(A...)> f) {
        listeners_.emplace_back(++next_, std::move(f));
        return next_;
    }
    void Remove(int id) {
        std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
    }
    void Raise(A... a) const {
        for (const auto& [id, f] : std::vector(listeners_)) f(a...);
    }
    size_t size() const { return listeners_.size(); }

  private:
    std::vector<std::pair<int, std::function<void(A...)>>> listeners_;
    int next_ = 0;
};

class PrizeCalendar : public engine::Behaviour<PrizeCalendar> {
  public:
    using TimePoint = engine::WallClock::TimePoint;
    using Duration = engine::WallClock::Duration;

    std::vector<PrizeEntry> rewards;
    std::optional<TimePoint> lastRewardTime;  // empty: never claimed
    int availableReward = 0;
    int lastReward = 0;
    bool keepOpen = true;
    PrizeEvent<int> onClaimPrize;  // the claimed day
    PrizeEvent<> onInitialize;     // the saved claim was read again
    Duration debugTime{0};         // the clock offset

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
