// How long one allocation from a scene pool can stall while another thread grows the same
// pool: two threads each make 400 000 objects of 64 bytes (every 2 MB region of the reserve is
// mapped and touched afresh) and free them, three rounds, timing every Allocate. Prints per
// thread the time spent in Allocate, its 99.9th and 99.99th percentiles and the longest stall;
// on a loaded machine the longest stall is mostly the scheduler's, the percentiles are steadier.
// Run it on two cores:
//   taskset -c 0,1 build/release/bin/pool_lock
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "engine/core/slab_pool.hpp"

namespace {

constexpr size_t kObjects = 400000;
constexpr size_t kSize = 64;

struct Stalls {
    std::vector<double> us;
};

void Work(engine::SlabPool& pool, Stalls& stalls) {
    std::vector<void*> made(kObjects);
    stalls.us.reserve(kObjects);
    for (size_t i = 0; i < kObjects; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        made[i] = pool.Allocate(kSize);
        auto t1 = std::chrono::steady_clock::now();
        static_cast<char*>(made[i])[0] = 1;
        stalls.us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    for (void* p : made) pool.Free(p, kSize);
}

}  // namespace

int main() {
    double worst = 0;
    for (int round = 0; round < 3; ++round) {
        // A pool of its own each round, as a scene's classes have; the reserve is shared.
        engine::SlabPool pool(kSize, alignof(std::max_align_t), true);
        Stalls a, b;
        std::thread other([&] { Work(pool, b); });
        Work(pool, a);
        other.join();
        for (Stalls* s : {&a, &b}) {
            double sum = 0;
            for (double us : s->us) sum += us;
            std::sort(s->us.begin(), s->us.end());
            const double most = s->us.back();
            worst = std::max(worst, most);
            std::printf(
                "round %d: in Allocate %.1f ms in all; 99.9th percentile %.2f us, "
                "99.99th %.1f us, longest %.1f us\n",
                round + 1, sum / 1000.0, s->us[s->us.size() * 999 / 1000],
                s->us[s->us.size() * 9999 / 10000], most);
        }
    }
    std::printf(
        "goal: no allocation waits on another thread's system call; longest stall "
        "%.2f ms\n",
        worst / 1000.0);
    return 0;
}
