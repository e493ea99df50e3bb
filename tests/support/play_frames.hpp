#pragma once
// Plays a simulator session and counts the heap allocations of every frame (one turn of the
// simulator's loop: what the player does, the game's frame, what the player sees after it), on
// every thread. Frames in which a scene loads or a summary line is written are counted apart:
// building a scene and writing JSON allocate by nature. Include it in one source file of a
// program only, next to alloc_counter.hpp.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <streambuf>
#include <utility>
#include <vector>

#include "app/sim/session.hpp"
#include "engine/core/scenes.hpp"
#include "engine/core/world.hpp"
#include "tests/support/alloc_callers.hpp"
#include "tests/support/alloc_counter.hpp"

namespace playframes {

// Seeds with which --bonus from level 5 picks each of the four bonus levels.
inline constexpr uint64_t kBonusSeeds[] = {1, 2, 3, 7};

struct Counts {
    uint64_t frames = 0;             // frames counted
    uint64_t allocatingRunning = 0;  // of them, frames of a run that allocated
    uint64_t allocatingScreens = 0;  // the other frames that allocated
    uint64_t allocations = 0;        // in the frames counted
    uint64_t most = 0;               // in one frame
    uint64_t setFrames = 0;          // frames with a scene load or a summary, not counted
    uint64_t Allocating() const { return allocatingRunning + allocatingScreens; }
    void Add(const Counts& c) {
        frames += c.frames;
        allocatingRunning += c.allocatingRunning;
        allocatingScreens += c.allocatingScreens;
        allocations += c.allocations;
        most = std::max(most, c.most);
        setFrames += c.setFrames;
    }
};

// Notes whether anything was written.
class WriteFlag : public std::streambuf {
  public:
    bool wrote = false;

  protected:
    int overflow(int c) override {
        wrote = true;
        return c;
    }
    std::streamsize xsputn(const char*, std::streamsize n) override {
        wrote = true;
        return n;
    }
};

inline bool Running(const char* phase) {
    return std::string_view(phase) == "running" || std::string_view(phase) == "reviving" ||
           std::string_view(phase) == "finishing";
}

inline Counts Play(sim::SessionOptions o) {
    Counts counts;
    WriteFlag flag;
    std::ostream out(&flag);
    bool loaded = false, first = true;
    const char* phase = "";
    o.beforeFrame = [&](engine::World& world, const char* now) {
        const uint64_t n = alloc_counter::allocations.exchange(0);
        const bool here = alloc_counter::counting.exchange(false);
        TheCallers().Keep(!first && !loaded && !flag.wrote);
        alloc_counter::counting = here;
        if (first) {
            world.scenes().onLoaded.Add([&loaded](int) { loaded = true; });
            first = false;
        } else if (loaded || flag.wrote) {
            ++counts.setFrames;
        } else {
            ++counts.frames;
            counts.allocations += n;
            counts.most = std::max(counts.most, n);
            if (n > 0) ++(Running(phase) ? counts.allocatingRunning : counts.allocatingScreens);
        }
        loaded = flag.wrote = false;
        phase = now;
        alloc_counter::allocations = 0;
        TheCallers().inFrame = TheCallers().on;
    };
    alloc_counter::Counting counting(alloc_counter::Threads::All);
    sim::RunSession(o, out);
    TheCallers().inFrame = false;
    return counts;
}

}  // namespace playframes
