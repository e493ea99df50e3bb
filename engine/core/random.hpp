#pragma once
// The one seeded random source. Integer ranges exclude the maximum; float ranges include it.
#include <cstdint>

namespace engine {

class Random {
  public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    uint64_t Next();                                // 64 random bits (xoshiro256**)
    int Range(int minInclusive, int maxExclusive);  // returns min when max <= min
    float Range(float minInclusive, float maxInclusive);
    float value();  // 0 … 1, both included

  private:
    uint64_t s_[4]{};
};

}  // namespace engine
