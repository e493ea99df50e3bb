// Heap allocations per frame while the simulator plays every built-in level, whole process:
// the bot, the screens' player, the services and the game's frame. Each level is played alone
// (seed 1), once with the plain screens and once with the seeded player (--screens player),
// and every bonus level once. A frame is one turn of the simulator's loop; frames in which a
// scene loads or a level's summary is written are counted apart (building a scene and writing
// JSON allocate by nature). With --where, the callers of the allocations in the other frames
// are printed, most frequent first.
#include <execinfo.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "app/sim/session.hpp"
#include "engine/core/scenes.hpp"
#include "engine/core/world.hpp"
#include "tests/support/alloc_counter.hpp"
#include "tests/support/play_frames.hpp"

namespace {

struct Totals {
    uint64_t frames = 0, allocating = 0, allocations = 0, most = 0, setFrames = 0;
};

void Print(const char* name, const playframes::Counts& c) {
    std::printf(
        "%-22s frames %6llu  allocating %5llu (running %llu, screens %llu)  allocations %7llu"
        "  most %4llu  load/summary frames %3llu\n",
        name, (unsigned long long)c.frames, (unsigned long long)c.Allocating(),
        (unsigned long long)c.allocatingRunning, (unsigned long long)c.allocatingScreens,
        (unsigned long long)c.allocations, (unsigned long long)c.most,
        (unsigned long long)c.setFrames);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    bool where = false;
    int only = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--where") == 0)
            where = true;
        else if (std::strcmp(argv[i], "--level") == 0 && i + 1 < argc)
            only = std::atoi(argv[++i]);
    }
    if (where) playframes::TraceCallers(true);
    playframes::Counts all;
    auto play = [&](const std::string& name, sim::SessionOptions o) {
        playframes::Counts c = playframes::Play(std::move(o));
        Print(name.c_str(), c);
        all.Add(c);
    };
    for (int level = 1; level <= 24; ++level) {
        if (only && level != only) continue;
        for (auto policy : {sim::ScreenPolicy::Plain, sim::ScreenPolicy::Player}) {
            sim::SessionOptions o;
            o.levelNumber = level;
            o.screens = policy;
            play("level " + std::to_string(level) +
                     (policy == sim::ScreenPolicy::Player ? " player" : " plain"),
                 o);
        }
    }
    // Bonus levels are picked at random: these seeds reach each of the four.
    for (uint64_t seed : playframes::kBonusSeeds) {
        if (only) break;
        sim::SessionOptions o;
        o.levelNumber = 5;
        o.bonus = true;
        o.seed = seed;
        o.seedGiven = true;
        play("bonus, seed " + std::to_string(seed), o);
    }
    Print("all", all);
    std::printf("goal: 0 frames that allocate; now: %llu of %llu frames (%llu allocations)\n",
                (unsigned long long)all.Allocating(), (unsigned long long)all.frames,
                (unsigned long long)all.allocations);
    if (where) playframes::PrintCallers(1000);
    return 0;
}
