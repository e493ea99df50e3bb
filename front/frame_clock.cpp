/*
 * Collects real time in owed_ and pays it out in whole steps, carrying the remainder over to the
 * next pass.
 */
#include "front/frame_clock.hpp"

#include <algorithm>
#include <cmath>

namespace front {

namespace {
// Display intervals wander by a fraction of a millisecond around their nominal rate.
constexpr double kToleranceOfStep = 0.08;
}  // namespace

int FrameClock::FramesDue(double now) {
    if (!started_) {
        started_ = true;
        last_ = now;
        return 1;
    }
    owed_ += std::max(0.0, now - last_);
    last_ = now;
    const double whole = std::round(owed_ / step_);
    // With a step of 1/60 s the tolerance is about 1.33 ms, so a 16 ms pass counts as one full
    // frame and leaves no debt.
    if (whole >= 1 && std::fabs(owed_ - whole * step_) <= kToleranceOfStep * step_)
        owed_ = whole * step_;
    int due = static_cast<int>(std::floor(owed_ / step_ + 1e-9));
    if (due > kMaxFramesPerPass) {
        owed_ = 0;
        return kMaxFramesPerPass;
    }
    owed_ -= due * step_;
    return due;
}

double FrameClock::SecondsUntilNext(double now) const {
    return std::max(0.0, step_ - owed_ - std::max(0.0, now - last_));
}

}  // namespace front
