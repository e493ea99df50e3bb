#include "engine/physics/physics_world.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.hpp"
#include "engine/core/node.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/box_volume.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine {

namespace {

constexpr uint32_t kGone = std::numeric_limits<uint32_t>::max();
constexpr float kInf = std::numeric_limits<float>::infinity();

bool Receives(const Node& n) { return n.IsAlive() && !n.pendingDestroy() && n.activeInHierarchy(); }

bool TakesPart(const BoxVolume& v) {
    if (!v.IsAlive() || !v.enabled()) return false;
    const Node& n = v.node();
    return !n.isTemplate() && Receives(n);
}

bool HasNaN(const Bounds& b) {
    return std::isnan(b.center.x) || std::isnan(b.center.y) || std::isnan(b.center.z) ||
           std::isnan(b.extents.x) || std::isnan(b.extents.y) || std::isnan(b.extents.z);
}

// Contact counts wander from step to step; growing well ahead of them means a new high now and
// then does not cost an allocation.
template <class T>
void KeepHeadroom(std::vector<T>& v) {
    if (v.size() * 2 > v.capacity()) v.reserve(v.size() * 4);
}

// Clears a flag on scope exit, also when a callback throws.
struct FlagScope {
    bool& flag;
    explicit FlagScope(bool& f) : flag(f) { flag = true; }
    ~FlagScope() { flag = false; }
};

}  // namespace

PhysicsWorld::PhysicsWorld(World& world) : world_(world) {
    for (auto* v : {&touching_, &current_, &exits_, &enters_}) v->reserve(64);
    world.loop().Add(LoopHook::PhysicsStep, this,
                     [](void* self, float dt) { static_cast<PhysicsWorld*>(self)->Step(dt); });
}

PhysicsWorld& World::physics() {
    return Subsystem<PhysicsWorld>();
}

PhysicsWorld::~PhysicsWorld() {
    for (Slot& s : slots_)
        if (s.volume) s.volume->physics_ = nullptr;
    for (Rigidbody* b : bodies_)
        if (b) b->physics_ = nullptr;
}

// ---------------------------------------------------------------- registry

void PhysicsWorld::Register(BoxVolume& v) {
    v.physics_ = this;
    v.slot_ = static_cast<uint32_t>(slots_.size());
    Slot s;
    s.volume = &v;
    slots_.push_back(s);
    // Unknown position until the next step: enters at the far end and sorts into place.
    sweepOrder_.push_back({kInf, kInf, v.slot_});
    ++volumeCount_;
}

void PhysicsWorld::Unregister(BoxVolume& v) {
    if (v.physics_ != this) return;
    slots_[v.slot_].volume = nullptr;
    slots_[v.slot_].takesPart = false;
    v.physics_ = nullptr;
    volumeHoles_ = true;
    --volumeCount_;
}

void PhysicsWorld::Withdraw(BoxVolume& v) { ++v.epoch_; }

void PhysicsWorld::Register(Rigidbody& b) {
    b.physics_ = this;
    b.slot_ = static_cast<uint32_t>(bodies_.size());
    bodies_.push_back(&b);
    ++bodyCount_;
}

void PhysicsWorld::Unregister(Rigidbody& b) {
    if (b.physics_ != this) return;
    bodies_[b.slot_] = nullptr;
    b.physics_ = nullptr;
    bodyHoles_ = true;
    --bodyCount_;
}

// Drops unregistered volumes and bodies; indices stay in registration order. Never runs while
// contacts are being reported, whose pairs address volumes by index.
void PhysicsWorld::Compact() {
    if (reporting_) return;
    if (volumeHoles_) {
        remap_.resize(slots_.size());
        uint32_t next = 0;
        for (size_t i = 0; i < slots_.size(); ++i) {
            if (!slots_[i].volume) {
                remap_[i] = kGone;
                continue;
            }
            remap_[i] = next;
            slots_[i].volume->slot_ = next;
            slots_[next++] = slots_[i];
        }
        slots_.resize(next);
        std::erase_if(sweepOrder_, [&](const SweepEntry& e) { return remap_[e.slot] == kGone; });
        for (SweepEntry& e : sweepOrder_) e.slot = remap_[e.slot];
        std::erase_if(touching_, [&](const Pair& p) { return remap_[p.a] == kGone || remap_[p.b] == kGone; });
        for (Pair& p : touching_) {
            p.a = remap_[p.a];
            p.b = remap_[p.b];
        }
        volumeHoles_ = false;
    }
    if (bodyHoles_) {
        std::erase(bodies_, nullptr);
        for (size_t i = 0; i < bodies_.size(); ++i) bodies_[i]->slot_ = static_cast<uint32_t>(i);
        bodyHoles_ = false;
    }
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::Step(float dt) {
    if (stepping_) {
        Log::Error("physics step started from inside a physics step; ignored");
        return;
    }
    FlagScope stepping(stepping_);
    Compact();
    Integrate(dt);
    RefreshSlots();
    FindPairs(current_, sweep_);
    Diff();
    for (auto* v : {&touching_, &current_, &exits_, &enters_}) KeepHeadroom(*v);
    FlagScope reporting(reporting_);
    Report(exits_, false);
    Report(enters_, true);
}

void PhysicsWorld::Integrate(float dt) {
    for (Rigidbody* b : bodies_) {
        if (!b || !b->IsAlive()) continue;
        const Node& n = b->node();
        if (n.isTemplate() || !n.activeInHierarchy()) continue;
        b->Integrate(gravity, dt);
    }
}

void PhysicsWorld::RefreshSlots() {
    bodyNodes_.clear();
    for (Rigidbody* b : bodies_)
        if (b && b->IsAlive()) bodyNodes_.emplace_back(&b->node(), b);
    // Several bodies on one node: the first registered wins (ties keep registration order).
    std::sort(bodyNodes_.begin(), bodyNodes_.end(), [](const auto& x, const auto& y) {
        return x.first != y.first ? std::less<const Node*>()(x.first, y.first) : x.second->slot_ < y.second->slot_;
    });

    for (Slot& s : slots_) {
        s.takesPart = s.volume && TakesPart(*s.volume);
        if (!s.takesPart) continue;
        s.box = s.volume->bounds();
        if (HasNaN(s.box)) {
            s.takesPart = false;
            continue;
        }
        s.trigger = s.volume->isTrigger;
        s.body = FindBody(s.volume->node(), &s.bodyNode);
    }
    // Entries of volumes that do not take part keep their old keys; the sweep skips them.
    for (SweepEntry& e : sweepOrder_) {
        const Slot& s = slots_[e.slot];
        if (!s.takesPart) continue;
        e.minZ = s.box.min().z;
        e.maxZ = s.box.max().z;
    }
}

Rigidbody* PhysicsWorld::FindBody(const Node& node, Node** bodyNode) const {
    for (const Node* n = &node; n; n = n->parent()) {
        auto it = std::lower_bound(bodyNodes_.begin(), bodyNodes_.end(), n,
                                   [](const auto& e, const Node* key) { return std::less<const Node*>()(e.first, key); });
        if (it != bodyNodes_.end() && it->first == n) {
            *bodyNode = const_cast<Node*>(n);
            return it->second;
        }
    }
    *bodyNode = nullptr;
    return nullptr;
}

bool PhysicsWorld::Qualifies(const Slot& x, const Slot& y) const {
    return (x.trigger || y.trigger) && (x.body || y.body) && x.body != y.body;
}

void PhysicsWorld::FindPairs(std::vector<Pair>& out, bool sweep) {
    out.clear();
    if (sweep)
        SweepPairs(out);
    else
        BrutePairs(out);
}

void PhysicsWorld::SweepPairs(std::vector<Pair>& out) {
    // Insertion sort: between steps the order barely changes, so this is close to linear.
    for (size_t i = 1; i < sweepOrder_.size(); ++i) {
        SweepEntry e = sweepOrder_[i];
        size_t j = i;
        while (j > 0 && e.minZ < sweepOrder_[j - 1].minZ) {
            sweepOrder_[j] = sweepOrder_[j - 1];
            --j;
        }
        sweepOrder_[j] = e;
    }
    const size_t n = sweepOrder_.size();
    for (size_t i = 0; i < n; ++i) {
        const SweepEntry& ei = sweepOrder_[i];
        const Slot& si = slots_[ei.slot];
        if (!si.takesPart) continue;
        // Sorted by minimum z: the first entry starting at or beyond this box's end closes the run.
        for (size_t j = i + 1; j < n && sweepOrder_[j].minZ < ei.maxZ; ++j) {
            const Slot& sj = slots_[sweepOrder_[j].slot];
            if (!sj.takesPart || !Qualifies(si, sj) || !si.box.Intersects(sj.box)) continue;
            uint32_t a = std::min(ei.slot, sweepOrder_[j].slot), b = std::max(ei.slot, sweepOrder_[j].slot);
            out.push_back({a, b, slots_[a].volume->epoch_, slots_[b].volume->epoch_});
        }
    }
    std::sort(out.begin(), out.end());
}

void PhysicsWorld::BrutePairs(std::vector<Pair>& out) const {
    const size_t n = slots_.size();
    for (size_t i = 0; i < n; ++i) {
        const Slot& si = slots_[i];
        if (!si.takesPart) continue;
        for (size_t j = i + 1; j < n; ++j) {
            const Slot& sj = slots_[j];
            if (!sj.takesPart || !Qualifies(si, sj) || !si.box.Intersects(sj.box)) continue;
            out.push_back({static_cast<uint32_t>(i), static_cast<uint32_t>(j), si.volume->epoch_, sj.volume->epoch_});
        }
    }
}

// Compares the recorded contacts with the pairs touching now. A recorded pair whose volumes
// stopped taking part, even for a moment (their epoch moved), is forgotten without an exit.
void PhysicsWorld::Diff() {
    exits_.clear();
    enters_.clear();
    auto valid = [&](const Pair& p) {
        const Slot& a = slots_[p.a];
        const Slot& b = slots_[p.b];
        return a.takesPart && b.takesPart && a.volume->epoch_ == p.epochA && b.volume->epoch_ == p.epochB;
    };
    size_t i = 0, j = 0;
    while (i < touching_.size() || j < current_.size()) {
        if (j == current_.size() || (i < touching_.size() && touching_[i] < current_[j])) {
            if (valid(touching_[i])) exits_.push_back(touching_[i]);
            ++i;
        } else if (i == touching_.size() || current_[j] < touching_[i]) {
            enters_.push_back(current_[j]);
            ++j;
        } else {
            if (!valid(touching_[i])) enters_.push_back(current_[j]);
            ++i;
            ++j;
        }
    }
    std::swap(touching_, current_);
}

bool PhysicsWorld::StillTouchable(uint32_t slot, uint32_t epoch) const {
    const BoxVolume* v = slots_[slot].volume;
    return v && v->epoch_ == epoch && TakesPart(*v);
}

void PhysicsWorld::Report(const std::vector<Pair>& events, bool enter) {
    for (const Pair& p : events) {
        if (!StillTouchable(p.a, p.epochA) || !StillTouchable(p.b, p.epochB)) continue;
        // Callbacks may register volumes (slots_ can move): read what is needed first.
        BoxVolume* va = slots_[p.a].volume;
        BoxVolume* vb = slots_[p.b].volume;
        Node* bodyA = slots_[p.a].bodyNode;
        Node* bodyB = slots_[p.b].bodyNode;
        TellSide(*va, *vb, bodyA, enter);
        if (slots_[p.b].volume == vb && slots_[p.a].volume == va) TellSide(*vb, *va, bodyB, enter);
    }
}

void PhysicsWorld::TellSide(BoxVolume& self, BoxVolume& other, Node* bodyNode, bool enter) {
    auto tell = [&](Node& n) {
        const size_t count = n.components().size();
        for (size_t i = 0; i < count && i < n.components().size(); ++i) {
            if (!Receives(n) || !other.IsAlive()) return;
            Component* c = n.components()[i].get();
            if (!c->IsAlive()) continue;
            if (enter)
                c->OnTriggerEnter(other);
            else
                c->OnTriggerExit(other);
        }
    };
    if (!self.IsAlive()) return;
    Node& own = self.node();
    tell(own);
    if (bodyNode && bodyNode != &own && bodyNode->IsAlive()) tell(*bodyNode);
}

// ---------------------------------------------------------------- queries

void PhysicsWorld::ComputePairs(std::vector<VolumePair>& out, bool sweep) {
    Compact();
    RefreshSlots();
    FindPairs(scratch_, sweep);
    out.clear();
    for (const Pair& p : scratch_) out.emplace_back(slots_[p.a].volume, slots_[p.b].volume);
}

void PhysicsWorld::TouchingPairs(std::vector<VolumePair>& out) const {
    out.clear();
    for (const Pair& p : touching_) {
        BoxVolume* a = slots_[p.a].volume;
        BoxVolume* b = slots_[p.b].volume;
        if (a && b && a->epoch_ == p.epochA && b->epoch_ == p.epochB) out.emplace_back(a, b);
    }
}

bool PhysicsWorld::IsTouching(const BoxVolume& a, const BoxVolume& b) const {
    if (a.physics_ != this || b.physics_ != this || &a == &b) return false;
    if (!TakesPart(a) || !TakesPart(b)) return false;
    Pair key{std::min(a.slot_, b.slot_), std::max(a.slot_, b.slot_), 0, 0};
    auto it = std::lower_bound(touching_.begin(), touching_.end(), key);
    if (it == touching_.end() || it->a != key.a || it->b != key.b) return false;
    return slots_[it->a].volume->epoch_ == it->epochA && slots_[it->b].volume->epoch_ == it->epochB;
}

}  // namespace engine
