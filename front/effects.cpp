/*
 * Turns effect settings and a time into lists of sprites, and records the recent path of moving
 * trails. The particle half keeps no state: each call works out the living particles afresh from
 * seeded random numbers and their age, and appends them to the output without clearing it. The
 * trail half does keep state: Update runs for each trail drawn in a frame and returns its points,
 * then EndFrame drops the trails that had no Update since the last EndFrame. A returned path must
 * not be used after EndFrame has erased its trail.
 */
#include "front/effects.hpp"

#include <cmath>
#include <numbers>

#include "engine/core/node.hpp"

namespace front {

using engine::Vector3;

namespace {

// A small counter-based random source: the same inputs give the same numbers.
struct Rand {
    uint64_t s;
    explicit Rand(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    // The top 24 bits divided by 2^24 fit a float exactly, so the result is at least 0 and below
    // 1.
    float Next() {
        s ^= s >> 33;
        s *= 0xff51afd7ed558ccdull;
        s ^= s >> 33;
        s *= 0xc4ceb9fe1a85ec53ull;
        s ^= s >> 33;
        return static_cast<float>(s >> 40) / static_cast<float>(1ull << 24);
    }
};

}  // namespace

void EmitParticles(const engine::ParticleEffect& fx, Vector3 origin, double now,
                   std::vector<ParticleSprite>& out) {
    const double start = fx.startTime();
    const float life = std::max(fx.startLifetime, 0.01f);
    const float duration = std::max(fx.duration, 0.01f);
    if (now < start || fx.burstCount <= 0) return;
    // Particles born before the stop still live out their time; 1e18 stands for no stop.
    const double stop = fx.emitting() ? 1e18 : fx.stopTime();
    // A one-off burst leaves almost at once; a looping effect emits across each cycle.
    const double spread = fx.loop ? duration : std::min(0.15f * duration, 0.15f);
    const int lastCycle = fx.loop ? static_cast<int>((now - start) / duration) : 0;
    // Earlier cycles have no living particles left. With duration 1, life 0.5 and 3.2 seconds
    // gone, only cycles 2 and 3 are walked.
    const int firstCycle =
        fx.loop ? std::max(0, static_cast<int>((now - start - life) / duration)) : 0;
    const uint64_t seed = fx.node().id() * 1315423911ull + fx.playCount() * 2654435761ull;
    constexpr float kPi = std::numbers::pi_v<float>;
    for (int cycle = firstCycle; cycle <= lastCycle; ++cycle) {
        for (int i = 0; i < fx.burstCount; ++i) {
            // One generator per particle and a fixed order of draws keep its values the same from
            // frame to frame; an added draw shifts those after it.
            Rand r(seed + static_cast<uint64_t>(cycle) * 7919ull + static_cast<uint64_t>(i));
            double born = start + cycle * static_cast<double>(duration) + spread * r.Next();
            if (born > now || born >= stop) continue;
            float age = static_cast<float>(now - born);
            float lifeHere = life * (0.6f + 0.4f * r.Next());
            if (age >= lifeHere) continue;
            // Directions lean upwards, like a fountain of sugar.
            float phi = 2 * kPi * r.Next();
            float cosTheta = 0.2f + 0.8f * r.Next();
            float sinTheta = std::sqrt(1 - cosTheta * cosTheta);
            Vector3 dir{sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi)};
            float speed = fx.startSpeed * (0.5f + 0.5f * r.Next());
            Vector3 pos = origin + dir * (speed * age) + Vector3{0, -4.f, 0} * (0.5f * age * age);
            float t = age / lifeHere;
            engine::Color c = fx.startColor;
            c.a *= 1.f - t * t;
            out.push_back({pos, c, fx.startSize * (1.f - 0.5f * t)});
        }
    }
}

void EmitBurst(const Burst& b, double now, std::vector<ParticleSprite>& out) {
    const float age = static_cast<float>(now - b.start);
    // This also turns away a life of zero, so the division by life below is sound.
    if (age < 0 || age >= b.life) return;
    constexpr float kPi = std::numbers::pi_v<float>;
    for (int i = 0; i < b.count; ++i) {
        Rand r(static_cast<uint64_t>(b.seed) * 7919ull + static_cast<uint64_t>(i));
        float phi = 2 * kPi * r.Next();
        float cosTheta = 0.35f + 0.65f * r.Next();
        float sinTheta = std::sqrt(1 - cosTheta * cosTheta);
        Vector3 dir{sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi)};
        float speed = b.speed * (0.5f + 0.5f * r.Next());
        Vector3 pos = b.origin + dir * (speed * age) + Vector3{0, -6.f, 0} * (0.5f * age * age);
        float t = age / b.life;
        engine::Color c = b.color;
        // Some bits sparkle white.
        if (i % 4 == 0) c = {1, 1, 1, c.a};
        c.a *= 1.f - t * t;
        out.push_back({pos, c, b.size * (1.f - 0.5f * t)});
    }
}

void TrailPath::push_back(const TrailPoint& p) {
    // Also true for the first point, when the ring is empty and the modulo below would divide by
    // zero.
    if (size_ == ring_.size()) {
        // Grow, keeping the points in order from the start of the new ring.
        std::vector<TrailPoint> bigger(std::max<size_t>(16, ring_.size() * 2));
        for (size_t i = 0; i < size_; ++i) bigger[i] = (*this)[i];
        ring_ = std::move(bigger);
        start_ = 0;
    }
    ring_[(start_ + size_) % ring_.size()] = p;
    ++size_;
}

const TrailPath& TrailTracker::Update(const engine::TrailRenderer& trail, Vector3 position,
                                      double now) {
    State& s = trails_[&trail];
    // A new trail can get the address of a destroyed one; the handle check keeps it from
    // inheriting the old points.
    if (!s.handle || s.handle.get() != &trail) {
        s.handle = {};
        s.points.clear();
        s.clearCount = 0;
        s.handle = engine::Handle<engine::TrailRenderer>(&trail);
        s.clearCount = trail.clearCount();
    }
    s.seen = true;
    if (trail.clearCount() != s.clearCount) {
        s.points.clear();
        s.clearCount = trail.clearCount();
    }
    while (!s.points.empty() && now - s.points.front().time > trail.time) s.points.pop_front();
    // With points at x 0 and 0.05, a node at 0.08 moves the newest point there; at 0.12 it is over
    // 0.1 from x 0, so a point is added.
    if (trail.emitting) {
        // A new point once the node moved far enough; the newest point follows the node.
        if (s.points.size() < 2 ||
            Vector3::Distance(s.points[s.points.size() - 2].position, position) > 0.1f)
            s.points.push_back({position, now});
        else
            s.points.back() = {position, now};
    }
    return s.points;
}

void TrailTracker::EndFrame() {
    for (auto it = trails_.begin(); it != trails_.end();) {
        if (!it->second.seen || !it->second.handle)
            it = trails_.erase(it);
        else {
            it->second.seen = false;
            ++it;
        }
    }
}

}  // namespace front
