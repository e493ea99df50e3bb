#pragma once
// Where counted allocations come from: the return addresses above operator new, kept for the
// frames a program decides to keep (Keep), and printed those allocating in the most frames first,
// with the number of frames each stack allocated in. The addresses are printed as offsets into
// the program (`addr2line -f -C -e PROGRAM` names them). Include it next to alloc_counter.hpp.
#include <execinfo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "tests/support/alloc_counter.hpp"

namespace playframes {

// Where the allocations of counted frames came from: the return addresses above operator new.
struct Callers {
    bool on = false;
    bool inFrame = false;
    std::map<std::vector<void*>, uint64_t> stacks;
    std::vector<std::vector<void*>> frame;          // this frame's, kept if the frame is counted
    std::map<std::vector<void*>, uint64_t> frames;  // frames in which each stack allocated
    void Keep(bool keep) {
        if (keep) {
            for (auto& s : frame) ++stacks[s];
            std::sort(frame.begin(), frame.end());
            frame.erase(std::unique(frame.begin(), frame.end()), frame.end());
            for (auto& s : frame) ++frames[s];
        }
        frame.clear();
    }
};
inline Callers& TheCallers() {
    static Callers c;
    return c;
}
inline thread_local bool tracing = false;
inline void Trace() {
    Callers& c = TheCallers();
    if (!c.inFrame || tracing) return;
    tracing = true;
    void* frames[12];
    const int n = backtrace(frames, 12);
    {
        // Counting stops while the map grows.
        const bool here = alloc_counter::countingHere, all = alloc_counter::counting;
        alloc_counter::countingHere = false;
        alloc_counter::counting = false;
        c.frame.emplace_back(frames + std::min(n, 2), frames + n);
        alloc_counter::countingHere = here;
        alloc_counter::counting = all;
    }
    tracing = false;
}
inline void TraceCallers(bool on) {
    void* warm[4];
    backtrace(warm, 4);
    TheCallers().on = on;
    alloc_counter::onCounted = on ? &Trace : nullptr;
}
inline void PrintCallers(size_t most) {
    TheCallers().inFrame = false;
    // The stacks that allocate in the most frames first (frames are the figure to bring down).
    struct Entry {
        uint64_t frames, allocations;
        std::vector<void*> stack;
    };
    std::vector<Entry> list;
    for (auto& [stack, n] : TheCallers().stacks)
        list.push_back({TheCallers().frames[stack], n, stack});
    std::sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
        return a.frames != b.frames ? a.frames > b.frames : a.allocations > b.allocations;
    });
    for (size_t i = 0; i < std::min(most, list.size()); ++i) {
        std::printf("---- %llu allocations in %llu frames\n",
                    static_cast<unsigned long long>(list[i].allocations),
                    static_cast<unsigned long long>(list[i].frames));
        std::fflush(stdout);
        auto& s = list[i].stack;
        backtrace_symbols_fd(s.data(), static_cast<int>(s.size()), 1);
    }
}

}  // namespace playframes
