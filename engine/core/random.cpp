/*
 * Turns one 64-bit seed into a repeatable stream of numbers. Seed fills the state, Next advances
 * it, and the other draws are built on Next, so the order of calls decides what each one gets.
 */
#include "engine/core/random.hpp"

#include <algorithm>

namespace engine {
namespace {
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
}  // namespace

void Random::Seed(uint64_t seed) {
    // SplitMix advances `seed` at each call, so the four words differ and even seed 0 gives a
    // state that is not all zero.
    for (auto& s : s_) s = SplitMix(seed);
}

uint64_t Random::Next() {
    uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened first, because the span can exceed an int: -2000000000 to 2000000000 gives
    // 4000000000.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(minInclusive + static_cast<int64_t>(Next() % span));
}

float Random::value() {
    // 24 random bits mapped onto 0 … 1 inclusive.
    return static_cast<float>(Next() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float minInclusive, float maxInclusive) {
    float v = minInclusive + (maxInclusive - minInclusive) * value();
    // Rounding must not step outside the range.
    return std::clamp(v, std::min(minInclusive, maxInclusive),
                      std::max(minInclusive, maxInclusive));
}

}  // namespace engine
