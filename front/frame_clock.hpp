#pragma once
// Real-time pacing of the window's fixed game frames: every pass of the loop reports the real
// time, and the clock says how many game frames of `step` seconds are due, so game time follows
// real time whatever the display's rate (two frames a pass at 30 Hz, one every other pass at
// 120 Hz). The game itself only ever sees whole fixed frames, so a recorded game replays as it
// was played.
namespace front {

class FrameClock {
  public:
    explicit FrameClock(double step) : step_(step) {}

    // Game frames due at real time `now` (seconds, any origin). The first pass runs one frame. A
    // pass within a small tolerance of a whole number of frames counts as that number, so a
    // display at the frame rate gets one frame every pass despite its jitter. After a stall
    // (more than kMaxFramesPerPass due) the clock runs that many and forgets the rest, so a slow
    // stretch never snowballs.
    int FramesDue(double now);
    // Real seconds from `now` until the next frame falls due (0 when one is due).
    double SecondsUntilNext(double now) const;

    static constexpr int kMaxFramesPerPass = 4;

  private:
    double step_;
    double last_ = 0;
    double owed_ = 0;  // real time not yet turned into frames
    bool started_ = false;
};

}  // namespace front
