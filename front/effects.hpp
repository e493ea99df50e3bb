#pragma once
// The moving parts the engine leaves to the window: trail paths recorded frame by frame and
// particle bursts worked out from when an effect was played.
#include <cstdint>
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

// A burst the window adds on its own (a decoration landing on a donut, a knife's sparks): a
// fountain of `count` bits from `origin` that lives for `life` seconds after `start`.
struct Burst {
    engine::Vector3 origin;
    engine::Color color;
    double start = 0;
    float life = 0.6f, speed = 3.5f, size = 0.22f;
    int count = 14;
    uint32_t seed = 0;
};
void EmitBurst(const Burst& burst, double now, std::vector<ParticleSprite>& out);

struct TrailPoint {
    engine::Vector3 position;
    double time;
};

// The points of one trail, oldest first, in a ring that only grows: a trail that keeps moving
// allocates nothing once its ring is big enough.
class TrailPath {
  public:
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const TrailPoint& operator[](size_t i) const { return ring_[(start_ + i) % ring_.size()]; }
    TrailPoint& operator[](size_t i) { return ring_[(start_ + i) % ring_.size()]; }
    const TrailPoint& front() const { return (*this)[0]; }
    const TrailPoint& back() const { return (*this)[size_ - 1]; }
    TrailPoint& back() { return (*this)[size_ - 1]; }
    void push_back(const TrailPoint& p);
    void pop_front() {
        start_ = (start_ + 1) % ring_.size();
        --size_;
    }
    void clear() { start_ = size_ = 0; }

    struct Iterator {
        const TrailPath* path;
        size_t i;
        const TrailPoint& operator*() const { return (*path)[i]; }
        const TrailPoint* operator->() const { return &(*path)[i]; }
        Iterator& operator++() {
            ++i;
            return *this;
        }
        bool operator==(const Iterator& o) const { return i == o.i; }
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size_}; }

  private:
    std::vector<TrailPoint> ring_;
    size_t start_ = 0, size_ = 0;
};

class TrailTracker {
  public:
    // Records the trail's node position at `now`; drops points older than the trail's time.
    const TrailPath& Update(const engine::TrailRenderer& trail, engine::Vector3 position,
                            double now);
    // Forgets trails that were destroyed or not updated in this frame.
    void EndFrame();
    size_t trackedCount() const { return trails_.size(); }

  private:
    struct State {
        engine::Handle<engine::TrailRenderer> handle;
        TrailPath points;
        uint64_t clearCount = 0;
        bool seen = false;
    };
    std::unordered_map<const engine::TrailRenderer*, State> trails_;
};

}  // namespace front
