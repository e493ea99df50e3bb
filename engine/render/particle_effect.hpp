#pragma once
// A particle effect: a burst of `burstCount` particles in `startColor`, emitted over `duration`
// seconds (again and again while `loop`). The engine keeps when and how it was played; the
// window draws the particles from that.
#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class ParticleEffect : public Behaviour<ParticleEffect> {
  public:
    Color startColor = Color::white();
    int burstCount = 16;
    float duration = 1.f;        // seconds of emission per cycle
    float startLifetime = 0.8f;  // seconds each particle lives
    float startSpeed = 4.f;      // units per second, outwards
    float startSize = 0.25f;     // world units
    bool loop = false;
    bool playOnAwake = false;  // plays whenever the node becomes active

    void OnEnable() override {
        if (playOnAwake) Play();
    }
    void OnDisable() override { playing_ = false; }

    // Restarts the effect from the beginning.
    void Play();
    // Stops emitting; particles already out live on (use Clear to drop them).
    void Stop();
    void Clear() {
        playing_ = false;
        startTime_ = -1e9;
    }
    // True from Play until the last particle of a non-looping effect died, or until Stop.
    bool isPlaying() const;
    // Seconds since the last Play, on the world's clock.
    double elapsed() const;
    double startTime() const { return startTime_; }
    bool emitting() const { return playing_; }
    double stopTime() const { return stopTime_; }
    // Rises on every Play; the window seeds a burst's particles with it.
    uint64_t playCount() const { return playCount_; }

  private:
    double Now() const;
    bool playing_ = false;
    double startTime_ = -1e9;
    double stopTime_ = 1e18;
    uint64_t playCount_ = 0;
};

}  // namespace engine
