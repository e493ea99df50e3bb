#pragma once
// The virtual game clock: the loop advances it, the scheduler and the scene tree read it. Time
// moves by the scaled frame duration; nothing here reads a wall clock.
#include <cstdint>

namespace engine {

struct Clock {
    double time = 0;          // scaled seconds since the world began
    double unscaledTime = 0;  // the same without the time scale
    double accumulator = 0;   // scaled time not yet covered by physics steps
    float frameDelta = 0;     // this frame's scaled duration
    float frameSeconds = 0;   // the same before the time scale
    float fixedStep = 0.02f;
    uint64_t frame = 0, steps = 0;
    bool inPhysics = false;

    // Frame durations are floats (0.02f is a little under 0.02), so their sum drifts below the
    // exact time; timed waits, delayed calls and delayed destruction allow this much so that 25
    // frames of 0.02 s complete a 0.5 s wait.
    static constexpr double kSlack = 1e-5;

    bool Reached(double due) const { return time + kSlack >= due; }
};

}  // namespace engine
