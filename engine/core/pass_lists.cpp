/*
 * Gives each component a numbered place and keeps, for each pass, the set of places it visits. Add
 * hands out a place, Refresh recomputes its membership in the sets, Remove empties it, and Compact
 * renumbers the survivors once enough places are empty.
 */
#include "engine/core/pass_lists.hpp"

#include "engine/core/node.hpp"

namespace engine {

namespace {
constexpr uint32_t kNoPlace = UINT32_MAX;
}

void PassLists::Add(Component& c) {
    c.passIndex_ = static_cast<uint32_t>(all_.size());
    c.tickCallbacks_ = static_cast<uint8_t>(c.OverriddenTickCallbacks());
    all_.push_back(&c);
    for (IndexSet& s : sets_) s.Grow(all_.size());
    Refresh(c);
}

void PassLists::Remove(Component& c) {
    if (c.passIndex_ == kNoPlace) return;
    const size_t i = c.passIndex_;
    for (IndexSet& s : sets_) s.Erase(i);
    // Nulled, not erased, so that the other components' passIndex_ and a walk in progress stay
    // valid.
    all_[i] = nullptr;
    c.passIndex_ = kNoPlace;
    ++holes_;
}

void PassLists::Refresh(Component& c) {
    if (c.passIndex_ == kNoPlace) return;
    const size_t i = c.passIndex_;
    const bool on = c.enabled_ && c.node_->activeInHierarchy();
    const bool ticking = on && c.started_;
    const unsigned bits = c.tickCallbacks_;
    set(Pass::Start).Assign(i, on && !c.started_);
    set(Pass::FixedTick).Assign(i, ticking && (bits & TickCallbacks::kFixedUpdate));
    set(Pass::Tick).Assign(i, ticking && (bits & TickCallbacks::kUpdate));
    set(Pass::LateTick).Assign(i, ticking && (bits & TickCallbacks::kLateUpdate));
    set(Pass::Pause).Assign(i, on && (bits & TickCallbacks::kApplicationPause));
}

void PassLists::Compact() {
    // Renumbering would shift places under a running walk. With 300 holes, 1000 places are left
    // alone (600 < 1000), while 600 places are compacted.
    if (walking_ > 0 || holes_ < 256 || holes_ * 2 < all_.size()) return;
    size_t kept = 0;
    for (Component* c : all_)
        if (c) all_[kept++] = c;
    all_.resize(kept);
    holes_ = 0;
    for (IndexSet& s : sets_) s.Clear();
    for (size_t i = 0; i < all_.size(); ++i) {
        all_[i]->passIndex_ = static_cast<uint32_t>(i);
        Refresh(*all_[i]);
    }
}

void PassLists::Clear() {
    for (Component* c : all_)
        if (c) c->passIndex_ = kNoPlace;
    all_.clear();
    holes_ = 0;
    for (IndexSet& s : sets_) s.Clear();
}

}  // namespace engine
