#pragma once
// Copies of a template made ahead, as a level loads, and kept inactive under a holder of their
// own until play takes one: taking a copy allocates nothing, where copying the template would
// (every node of it, its components and their data). A copy taken wakes (Awake, OnEnable) as it
// becomes active under its new parent, as a fresh copy does in Instantiate. A copy that has done
// its turn (a flying icon) can be handed back and taken again.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/world.hpp"

namespace sugarloop {

class PreparedCopies {
  public:
    // Drops the copies left from before and makes `count` copies of `original`.
    void Prepare(engine::World& w, const engine::Node& original, size_t count,
                 std::string_view holderName);
    // Drops the copies left (they go at the end of the frame).
    void Clear();
    // A copy of `original`, moved under `parent` (null: the scene's top) with the template's
    // own local pose; null when none is left or they were made from another template.
    engine::Node* Take(const engine::Node& original, engine::Node* parent);
    // Puts a copy taken before back among those left: its tweens stop and it rests inactive
    // under the holder with the template's local pose. Once as many are left as were made (or
    // with the holder gone), it is destroyed instead.
    void GiveBack(engine::Node* copy);
    size_t left() const { return copies_.size(); }
    // Each copy left, to finish it off ahead of play too.
    template <class F>
    void ForEach(F&& f) {
        for (engine::NodeRef& copy : copies_)
            if (copy) f(*copy);
    }

  private:
    engine::NodeRef holder_;
    uint64_t original_ = 0;  // the template's node id
    engine::NodeRef template_;
    size_t made_ = 0;
    std::vector<engine::NodeRef> copies_;
};

}  // namespace sugarloop
