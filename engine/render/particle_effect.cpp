/*
 * Stamps play and stop with the world's clock and works out on request whether the effect still
 * runs.
 */
#include "engine/render/particle_effect.hpp"

#include "engine/core/node.hpp"
#include "engine/core/world.hpp"

namespace engine {

double ParticleEffect::Now() const {
    return world().time();
}

void ParticleEffect::Play() {
    playing_ = true;
    startTime_ = Now();
    stopTime_ = 1e18;
    ++playCount_;
}

void ParticleEffect::Stop() {
    // A repeated Stop keeps the first stop time.
    if (!playing_) return;
    playing_ = false;
    stopTime_ = Now();
}

double ParticleEffect::elapsed() const {
    return Now() - startTime_;
}

bool ParticleEffect::isPlaying() const {
    if (!playing_) return false;
    // The last particle may leave at the end of emission: 1 + 0.8 gives 1.8 seconds.
    return loop || elapsed() < static_cast<double>(duration) + startLifetime;
}

}  // namespace engine
