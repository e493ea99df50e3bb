#pragma once
// The moving parts the engine leaves to the window: trail paths recorded frame by frame and
// particle bursts worked out from when an effect was played.
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/render/particle_effect.hpp"
#include "engine/render/trail_renderer.hpp"

namespace front {

struct ParticleSprite {
    engine::Vector3 position;
    engine::Color color;
    float size;
};

// The particles of an effect alive at `now` (world time), around `origin`. Each burst's
// particles follow from its play count, so a frame drawn twice looks the same.
void EmitParticles(const engine::ParticleEffect& fx, engine::Vector3 origin, double now,
                   std::vector<ParticleSprite>& out);

struct TrailPoint {
    engine::Vector3 position;
    double time;
};

class TrailTracker {
  public:
    // Records the trail's node position at `now`; drops points older than the trail's time.
    const std::deque<TrailPoint>& Update(const engine::TrailRenderer& trail,
                                         engine::Vector3 position, double now);
    // Forgets trails that were destroyed or not updated in this frame.
    void EndFrame();
    size_t trackedCount() const { return trails_.size(); }

  private:
    struct State {
        engine::Handle<engine::TrailRenderer> handle;
        std::deque<TrailPoint> points;
        uint64_t clearCount = 0;
        bool seen = false;
    };
    std::unordered_map<const engine::TrailRenderer*, State> trails_;
};

}  // namespace front
