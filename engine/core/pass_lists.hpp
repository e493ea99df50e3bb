#pragma once
// The lists the loop's passes walk, so that a frame costs what is active.
//
// Every live component has a place in creation order. Each pass keeps the set of places it
// visits, and the set changes the moment a component's enabled switch, its node's activity or
// its started flag changes:
//   Start           active and enabled, not started yet
//   FixedTick, Tick, LateTick
//                   active, enabled, started, and its class overrides the pass's callback
//   Pause           active and enabled, and its class overrides OnApplicationPause
// A pass walks its set in creation order, reading membership at the moment of each visit, so a
// callback that deactivates, disables or destroys a later component is seen at once; that gives
// exactly what a walk over every component checking each one would give, while inactive nodes
// and disabled components cost nothing. Ticks and pause notifications visit only components that
// existed when the pass began; starts also reach components made during the pass, if they come
// later in creation order.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/index_set.hpp"

namespace engine {

enum class Pass : uint8_t { Start, FixedTick, Tick, LateTick, Pause, Count };

class PassLists {
  public:
    // A new live component takes the next place.
    void Add(Component& c);
    // A dead component leaves its place empty.
    void Remove(Component& c);
    // Recomputes where a component belongs after its enabled switch, its node's activity or its
    // started flag changed. Does nothing for an unregistered component.
    void Refresh(Component& c);

    // Calls f for each member of a ticking pass (FixedTick, Tick, LateTick, Pause).
    template <class F>
    void Walk(Pass pass, F&& f);
    // Calls f for each component due to start.
    template <class F>
    void WalkStarts(F&& f);

    // Closes the gaps that dead components left, when they are many and no pass is walking.
    void Compact();
    void Clear();

  private:
    struct WalkScope {
        explicit WalkScope(int& depth) : depth_(depth) { ++depth_; }
        ~WalkScope() { --depth_; }
        int& depth_;
    };
    IndexSet& set(Pass p) { return sets_[static_cast<size_t>(p)]; }

    std::vector<Component*> all_;  // creation order; null where a component died
    IndexSet sets_[static_cast<size_t>(Pass::Count)];
    size_t holes_ = 0;
    int walking_ = 0;
};

template <class F>
void PassLists::Walk(Pass pass, F&& f) {
    WalkScope scope(walking_);
    const IndexSet& members = set(pass);
    const size_t end = all_.size();
    for (size_t i = members.Next(0, end); i < end; i = members.Next(i + 1, end)) {
        f(*all_[i]);
    }
}

template <class F>
void PassLists::WalkStarts(F&& f) {
    WalkScope scope(walking_);
    const IndexSet& members = set(Pass::Start);
    for (size_t i = members.Next(0, all_.size()); i < all_.size();
         i = members.Next(i + 1, all_.size())) {
        f(*all_[i]);
    }
}

}  // namespace engine
