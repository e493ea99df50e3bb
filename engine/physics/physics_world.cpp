#include "engine/physics/physics_world.hpp"

#include <algorithm>
#include <bit>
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

bool Receives(const Node& n) {
    return n.IsAlive() && !n.pendingDestroy() && n.activeInHierarchy();
}

bool TakesPart(const BoxVolume& v) {
    if (!v.IsAlive() || !v.enabled()) return false;
    const Node& n = v.node();
    return !n.isTemplate() && Receives(n);
}

// The same test as Bounds::Intersects, on boxes kept as their extremes.
template <class B>
bool Overlaps(const B& a, const B& b) {
    return a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY &&
           a.minZ < b.maxZ && b.minZ < a.maxZ;
}

template <class B>
bool SameBox(const B& a, const B& b) {
    return a.minX == b.minX && a.maxX == b.maxX && a.minY == b.minY && a.maxY == b.maxY &&
           a.minZ == b.minZ && a.maxZ == b.maxZ;
}

// Size classes of still boxes by z-extent: up to 1, 4, 16, ... units; the last takes the rest.
uint8_t SizeClass(float extent, int classes) {
    float limit = 1.f;
    int k = 0;
    while (k < classes - 1 && !(extent <= limit)) {
        limit *= 4.f;
        ++k;
    }
    return static_cast<uint8_t>(k);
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
    scratch_.reserve(64);
    keys_.reserve(64);
    sorting_.reserve(64);
    dirty_.reserve(64);
    moving_.reserve(64);
    world.loop().Add(LoopHook::PhysicsStep, this,
                     [](void* self, float dt) { static_cast<PhysicsWorld*>(self)->Step(dt); });
}

PhysicsWorld& World::physics() {
    return Subsystem<PhysicsWorld>();
}

PhysicsWorld::~PhysicsWorld() {
    for (Slot& s : slots_) {
        if (!s.volume) continue;
        s.volume->physics_ = nullptr;
        for (Node* n = s.node; n; n = n->parent()) n->WatchTransform(nullptr);
    }
    for (Rigidbody* b : bodies_)
        if (b) b->physics_ = nullptr;
}

// ---------------------------------------------------------------- registry

void PhysicsWorld::Register(BoxVolume& v) {
    v.physics_ = this;
    v.slot_ = static_cast<uint32_t>(slots_.size());
    Slot s;
    s.volume = &v;
    s.node = &v.node();
    s.epoch = v.epoch_;
    s.box.slot = v.slot_;
    s.nextOnNode = volumesByNode_.Find(s.node);
    volumesByNode_.Set(s.node, v.slot_);
    slots_.push_back(s);
    ++volumeCount_;
    ++volumesVersion_;
}

void PhysicsWorld::Unregister(BoxVolume& v) {
    if (v.physics_ != this) return;
    const uint32_t i = v.slot_;
    Slot& s = slots_[i];
    const uint32_t head = volumesByNode_.Find(s.node);
    if (head == i) {
        if (s.nextOnNode == NodeTable::kNone)
            volumesByNode_.Erase(s.node);
        else
            volumesByNode_.Set(s.node, s.nextOnNode);
    } else {
        for (uint32_t k = head; k != NodeTable::kNone; k = slots_[k].nextOnNode)
            if (slots_[k].nextOnNode == i) {
                slots_[k].nextOnNode = s.nextOnNode;
                break;
            }
    }
    s.volume = nullptr;
    s.listed = false;
    s.nextOnNode = NodeTable::kNone;
    MarkDirty(i);
    v.physics_ = nullptr;
    volumeHoles_ = true;
    --volumeCount_;
    ++volumesVersion_;
}

void PhysicsWorld::List(BoxVolume& v) {
    if (v.physics_ != this) return;
    slots_[v.slot_].listed = true;
    MarkDirty(v.slot_);
}

void PhysicsWorld::Withdraw(BoxVolume& v) {
    ++v.epoch_;
    if (v.physics_ != this) return;
    Slot& s = slots_[v.slot_];
    s.epoch = v.epoch_;
    s.listed = false;
    MarkDirty(v.slot_);
}

void PhysicsWorld::Register(Rigidbody& b) {
    b.physics_ = this;
    b.slot_ = static_cast<uint32_t>(bodies_.size());
    bodies_.push_back(&b);
    ++bodyCount_;
    ++bodiesVersion_;
    Node& n = b.node();
    b.registeredNode_ = &n;
    if (bodiesByNode_.Find(&n) == NodeTable::kNone) bodiesByNode_.Set(&n, b.slot_);
    b.integrated_ = false;
    if (!b.isKinematic || b.force_ != Vector3::zero()) Integrates(b);
    MarkSubtree(n);
}

void PhysicsWorld::Integrates(Rigidbody& b) {
    if (b.physics_ != this || b.integrated_) return;
    b.integrated_ = true;
    if (!integrated_.empty() && integrated_.back() > b.slot_) integratedSorted_ = false;
    integrated_.push_back(b.slot_);
}

void PhysicsWorld::Unregister(Rigidbody& b, bool nodeAlive) {
    if (b.physics_ != this) return;
    Node* n = b.registeredNode_;  // the node may be gone already (nodeAlive false)
    b.registeredNode_ = nullptr;
    b.integrated_ = false;  // its entry in integrated_ goes at the next step or compaction
    bodies_[b.slot_] = nullptr;
    if (bodiesByNode_.Find(n) == b.slot_) {
        bodiesByNode_.Erase(n);
        // Another body on the same node takes over (the first registered).
        if (nodeAlive)
            for (size_t i = b.slot_ + 1; i < bodies_.size(); ++i)
                if (bodies_[i] && &bodies_[i]->node() == n) {
                    bodiesByNode_.Set(n, static_cast<uint32_t>(i));
                    break;
                }
    }
    b.physics_ = nullptr;
    bodyHoles_ = true;
    --bodyCount_;
    ++bodiesVersion_;
    if (nodeAlive) MarkSubtree(*n);
}

// ---------------------------------------------------------------- what changed

void PhysicsWorld::TransformChanged(Node& node) {
    MarkSubtree(node);
}

void PhysicsWorld::Resized(BoxVolume& v) {
    if (v.physics_ == this && slots_[v.slot_].listed) MarkDirty(v.slot_);
}

// Every volume on the node or below it reads its record again at the next step.
void PhysicsWorld::MarkSubtree(Node& root) {
    for (uint32_t i = volumesByNode_.Find(&root); i != NodeTable::kNone; i = slots_[i].nextOnNode)
        if (slots_[i].listed) MarkDirty(i);
    if (root.children().empty()) return;  // most moving nodes
    // The head and the chain's donuts move every step with their subtrees: what lies below them
    // is walked again only when it changed.
    if (belowVersion_ != volumesVersion_) {
        belowByNode_.Clear();
        belowUsed_ = 0;
        belowVersion_ = volumesVersion_;
    }
    uint32_t k = belowByNode_.Find(&root);
    if (k == NodeTable::kNone) {
        k = static_cast<uint32_t>(belowUsed_++);
        if (k == below_.size()) below_.emplace_back();
        belowByNode_.Set(&root, k);
        below_[k].nodeId = 0;
    }
    Below& below = below_[k];
    if (below.nodeId != root.id() || below.shape != root.subtreeVersion()) {
        below.nodeId = root.id();
        below.shape = root.subtreeVersion();
        below.slots.clear();
        walk_.clear();
        walk_.push_back(&root);
        while (!walk_.empty()) {
            Node* n = walk_.back();
            walk_.pop_back();
            if (n != &root)
                for (uint32_t i = volumesByNode_.Find(n); i != NodeTable::kNone;
                     i = slots_[i].nextOnNode)
                    below.slots.push_back(i);
            for (Node* c : n->children()) walk_.push_back(c);
        }
    }
    for (uint32_t i : below.slots)
        if (slots_[i].listed) MarkDirty(i);
}

bool PhysicsWorld::Recorded(const BoxVolume& v, Vector3& lo, Vector3& hi) const {
    if (v.physics_ != this || v.slot_ >= slots_.size()) return false;
    const Slot& s = slots_[v.slot_];
    if (s.volume != &v || !s.listed || s.dirty || !s.valid || s.center != v.center() ||
        s.size != v.size())
        return false;
    lo = {s.box.minX, s.box.minY, s.box.minZ};
    hi = {s.box.maxX, s.box.maxY, s.box.maxZ};
    return true;
}

void PhysicsWorld::MarkDirty(uint32_t slot) {
    Slot& s = slots_[slot];
    if (s.dirty) return;
    s.dirty = true;
    dirty_.push_back(slot);
}

// The node and its ancestors tell this world when they next move.
void PhysicsWorld::Arm(Node& node) {
    for (Node* n = &node; n; n = n->parent()) n->WatchTransform(this);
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
            slots_[i].box.slot = next;
            slots_[next++] = slots_[i];
        }
        slots_.resize(next);
        auto gone = [&](uint32_t i) { return remap_[i] == kGone; };
        std::erase_if(dirty_, gone);
        for (uint32_t& i : dirty_) i = remap_[i];
        auto remapBoxes = [&](std::vector<Box>& boxes) {
            const size_t before = boxes.size();
            std::erase_if(boxes, [&](const Box& e) { return gone(e.slot); });
            for (Box& e : boxes) e.slot = remap_[e.slot];
            return boxes.size() != before;
        };
        remapBoxes(moving_);
        for (int k = 0; k < kSizeClasses; ++k) {
            if (remapBoxes(still_[k])) stillChanged_[k] = true;  // its directory points into it
        }
        std::erase_if(stillJoin_, gone);
        for (uint32_t& i : stillJoin_) i = remap_[i];
        std::erase_if(touching_, [&](const Pair& p) { return gone(p.a) || gone(p.b); });
        for (Pair& p : touching_) {
            p.a = remap_[p.a];
            p.b = remap_[p.b];
        }
        ++volumesVersion_;
        volumesByNode_.Clear();
        for (uint32_t i = 0; i < slots_.size(); ++i) {
            slots_[i].nextOnNode = volumesByNode_.Find(slots_[i].node);
            volumesByNode_.Set(slots_[i].node, i);
        }
        volumeHoles_ = false;
    }
    if (bodyHoles_) {
        std::erase(bodies_, nullptr);
        bodiesByNode_.Clear();
        integrated_.clear();
        integratedSorted_ = true;
        for (size_t i = 0; i < bodies_.size(); ++i) {
            bodies_[i]->slot_ = static_cast<uint32_t>(i);
            if (bodies_[i]->integrated_) integrated_.push_back(static_cast<uint32_t>(i));
            const Node* n = &bodies_[i]->node();
            if (bodiesByNode_.Find(n) == NodeTable::kNone)
                bodiesByNode_.Set(n, static_cast<uint32_t>(i));
        }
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
    if (!sweep_)  // the reference reads everything afresh, and so do the records it is checked with
        for (uint32_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].listed) MarkDirty(i);
    Update();
    FindPairs(current_, sweep_);
    Diff();
    for (auto* v : {&touching_, &current_, &exits_, &enters_}) KeepHeadroom(*v);
    KeepHeadroom(keys_);
    KeepHeadroom(sorting_);
    FlagScope reporting(reporting_);
    Report(exits_, false);
    Report(enters_, true);
}

void PhysicsWorld::Integrate(float dt) {
    // In registration order, as if every body were visited.
    if (!integratedSorted_) {
        std::sort(integrated_.begin(), integrated_.end());
        integratedSorted_ = true;
    }
    const size_t n = integrated_.size();
    size_t kept = 0;
    for (size_t r = 0; r < n; ++r) {
        const uint32_t i = integrated_[r];
        Rigidbody* b = bodies_[i];
        if (!b) continue;
        // A kinematic body without a force to clear has nothing to do, now or later, until it
        // stops being kinematic.
        if (b->isKinematic && b->force_ == Vector3::zero()) {
            b->integrated_ = false;
            continue;
        }
        integrated_[kept++] = i;
        if (!b->IsAlive()) continue;
        const Node& node = b->node();
        if (node.isTemplate() || !node.activeInHierarchy()) continue;
        b->Integrate(gravity, dt);
    }
    // Bodies that joined while integrating (none do today) keep their places after the rest.
    integrated_.erase(integrated_.begin() + static_cast<std::ptrdiff_t>(kept),
                      integrated_.begin() + static_cast<std::ptrdiff_t>(n));
}

// Brings the records, the moving list and the still lists up to date.
void PhysicsWorld::Update() {
    // The game may have written a moving volume's centre, size or trigger flag.
    for (const Box& e : moving_) {
        const Slot& s = slots_[e.slot];
        if (s.dirty || !s.volume) continue;
        const BoxVolume& v = *s.volume;
        if (v.center() != s.center || v.size() != s.size || v.isTrigger != s.trigger)
            MarkDirty(e.slot);
    }
    for (uint32_t i : dirty_) Refresh(i);
    for (uint32_t i : dirty_) slots_[i].dirty = false;
    KeepHeadroom(dirty_);
    dirty_.clear();

    size_t kept = 0;
    for (size_t r = 0; r < moving_.size(); ++r) {
        const uint32_t i = moving_[r].slot;
        Slot& s = slots_[i];
        if (s.place != Place::Moving) continue;
        if (!s.body && ++s.stillFor >= kSettleSteps) {
            s.place = Place::Still;
            s.sizeClass = SizeClass(s.box.maxZ - s.box.minZ, kSizeClasses);
            stillJoin_.push_back(i);
            continue;
        }
        moving_[kept++] = s.box;
    }
    moving_.resize(kept);
    // Insertion sort: between steps the order barely changes, so this is close to linear.
    for (size_t i = 1; i < moving_.size(); ++i) {
        Box e = moving_[i];
        size_t j = i;
        while (j > 0 && e.minZ < moving_[j - 1].minZ) {
            moving_[j] = moving_[j - 1];
            --j;
        }
        moving_[j] = e;
    }
    UpdateStill();
}

void PhysicsWorld::Refresh(uint32_t i) {
    Slot& s = slots_[i];
    const Box old = s.box;
    const bool wasValid = s.valid;
    const Place was = s.place;
    s.valid = false;
    if (s.volume && s.listed) {
        const BoxVolume& v = *s.volume;
        Bounds b = v.bounds();
        s.center = v.center();
        s.size = v.size();
        s.trigger = v.isTrigger;
        // A body on the volume's own node stays its body until the set of bodies changes.
        if (!(s.body && s.bodyNode == s.node && s.bodiesSeen == bodiesVersion_))
            s.body = FindBody(*s.node, &s.bodyNode);
        s.bodiesSeen = bodiesVersion_;
        s.valid = !HasNaN(b);
        if (s.valid) {
            Vector3 lo = b.min(), hi = b.max();
            s.box = {lo.x, hi.x, lo.y, hi.y, lo.z, hi.z, i};
        }
        Arm(*s.node);
    }
    const bool moved = !wasValid || !SameBox(old, s.box);
    Place want = Place::None;
    if (s.valid) {
        if (s.body || was == Place::Moving || (was == Place::Still && moved))
            want = Place::Moving;
        else
            want = Place::Still;
    }
    if (was == Place::Still && want != Place::Still) stillChanged_[s.sizeClass] = true;
    if (want == Place::Still && was != Place::Still) {
        s.sizeClass = SizeClass(s.box.maxZ - s.box.minZ, kSizeClasses);
        stillJoin_.push_back(i);
    }
    if (want == Place::Moving && (was != Place::Moving || moved)) s.stillFor = 0;
    if (want == Place::Moving && was != Place::Moving) moving_.push_back(s.box);
    s.place = want;
}

// Takes still volumes that left out of their lists and merges the newcomers in. Runs only on
// steps where the still set changed.
void PhysicsWorld::UpdateStill() {
    auto before = [](const Box& x, const Box& y) {
        return x.minZ != y.minZ ? x.minZ < y.minZ : x.slot < y.slot;
    };
    for (uint32_t i : stillJoin_) stillChanged_[slots_[i].sizeClass] = true;
    for (int k = 0; k < kSizeClasses; ++k) {
        if (!stillChanged_[k]) continue;
        stillChanged_[k] = false;
        std::vector<Box>& list = still_[k];
        std::erase_if(list, [&](const Box& e) {
            const Slot& s = slots_[e.slot];
            return s.place != Place::Still || s.sizeClass != k;
        });
        merge_.clear();
        for (uint32_t i : stillJoin_)
            if (slots_[i].sizeClass == k && slots_[i].place == Place::Still)
                merge_.push_back(slots_[i].box);
        if (!merge_.empty()) {
            std::sort(merge_.begin(), merge_.end(), before);
            merged_.resize(list.size() + merge_.size());
            std::merge(list.begin(), list.end(), merge_.begin(), merge_.end(), merged_.begin(),
                       before);
            list.assign(merged_.begin(), merged_.end());
        }
        // Every box in the class starts after (its end - the reach): lookups start there.
        double reach = 0.0;
        for (const Box& e : list) reach = std::max(reach, static_cast<double>(e.maxZ) - e.minZ);
        stillReach_[k] = reach;
        directory_[k].Build(list);
        if (list.empty())
            stillClasses_ &= ~(1u << k);
        else
            stillClasses_ |= 1u << k;
    }
    stillJoin_.clear();
}

Rigidbody* PhysicsWorld::FindBody(const Node& node, Node** bodyNode) const {
    for (const Node* n = &node; n; n = n->parent()) {
        const uint32_t i = bodiesByNode_.Find(n);
        if (i != NodeTable::kNone) {
            *bodyNode = const_cast<Node*>(n);
            return bodies_[i];
        }
    }
    *bodyNode = nullptr;
    return nullptr;
}

bool PhysicsWorld::TakesPartNow(const Slot& s) const {
    return s.volume && s.listed && s.valid && !s.node->pendingDestroy();
}

void PhysicsWorld::FindPairs(std::vector<Pair>& out, bool sweep) {
    out.clear();
    if (sweep) {
        SweepPairs(out);
    } else {
        ReadAfresh();
        EveryPair(out);
    }
}

// Moving volumes against each other along z, and each one with a body against the still lists.
void PhysicsWorld::SweepPairs(std::vector<Pair>& out) {
    keys_.clear();
    int bits = 1;
    while (bits < 32 && (size_t{1} << bits) < slots_.size()) ++bits;
    keyBits_ = bits;
    const size_t n = moving_.size();
    // Where each moving body's run starts in each still list, all looked up first: the lookups do
    // not depend on each other, so the processor overlaps their cache misses.
    starts_.resize(n * kSizeClasses);
    // Moving boxes come in order of minZ, so each start is at or after the one before in its
    // class: the chain's donuts, close together, step on from there instead of looking up again.
    constexpr size_t kStepsBeforeLookup = 8;
    double lastFrom[kSizeClasses];
    size_t lastStart[kSizeClasses];
    bool known[kSizeClasses] = {};
    for (size_t i = 0; i < n; ++i) {
        if (!slots_[moving_[i].slot].body) continue;
        for (uint32_t classes = stillClasses_; classes; classes &= classes - 1) {
            const int k = std::countr_zero(classes);
            // Exact in double, so no box that reaches past minZ starts before `from`.
            const double from = static_cast<double>(moving_[i].minZ) - stillReach_[k];
            size_t start = 0;
            bool found = false;
            if (known[k] && from >= lastFrom[k]) {
                const std::vector<Box>& list = still_[k];
                start = lastStart[k];
                size_t steps = 0;
                while (start < list.size() && list[start].minZ < from &&
                       steps < kStepsBeforeLookup) {
                    ++start;
                    ++steps;
                }
                found = start == list.size() || !(list[start].minZ < from);
            }
            if (!found) start = StillStart(k, from);
            known[k] = true;
            lastFrom[k] = from;
            lastStart[k] = start;
            starts_[i * kSizeClasses + k] = static_cast<uint32_t>(start);
        }
    }
    for (size_t i = 0; i < n; ++i) {
        const Box& a = moving_[i];
        const Slot& sa = slots_[a.slot];
        // Sorted by minimum z: the first entry starting at or beyond this box's end closes the run.
        for (size_t j = i + 1; j < n && moving_[j].minZ < a.maxZ; ++j) {
            const Box& b = moving_[j];
            const Slot& sb = slots_[b.slot];
            if (!(sa.body || sb.body) || sa.body == sb.body || !(sa.trigger || sb.trigger) ||
                !Overlaps(a, b))
                continue;
            AddKey(a.slot, b.slot);
        }
        if (sa.body) QueryStill(a.slot, &starts_[i * kSizeClasses]);
    }
    SortKeys();
    const uint64_t low = (uint64_t{1} << keyBits_) - 1;
    for (uint64_t key : keys_) {
        const auto x = static_cast<uint32_t>(key >> keyBits_), y = static_cast<uint32_t>(key & low);
        out.push_back({x, y, slots_[x].epoch, slots_[y].epoch});
    }
}

void PhysicsWorld::AddKey(uint32_t a, uint32_t b) {
    keys_.push_back(uint64_t{std::min(a, b)} << keyBits_ | std::max(a, b));
}

// Into pair order: radix passes over the key's bits once there are more than a few pairs.
void PhysicsWorld::SortKeys() {
    if (keys_.size() < 32) {
        std::sort(keys_.begin(), keys_.end());
        return;
    }
    constexpr int kDigit = 8;
    constexpr uint64_t kMask = (1 << kDigit) - 1;
    sorting_.resize(keys_.size());
    for (int shift = 0; shift < 2 * keyBits_; shift += kDigit) {
        uint32_t count[(1 << kDigit) + 1] = {};
        for (uint64_t k : keys_) ++count[(k >> shift & kMask) + 1];
        for (int d = 0; d < (1 << kDigit); ++d) count[d + 1] += count[d];
        for (uint64_t k : keys_) sorting_[count[k >> shift & kMask]++] = k;
        keys_.swap(sorting_);
    }
}

void PhysicsWorld::QueryStill(uint32_t slot, const uint32_t* starts) {
    const Slot& s = slots_[slot];
    const Box& a = s.box;
    for (uint32_t classes = stillClasses_; classes; classes &= classes - 1) {
        const int k = std::countr_zero(classes);
        const std::vector<Box>& list = still_[k];
        for (auto it = list.begin() + starts[k]; it != list.end() && it->minZ < a.maxZ; ++it) {
            // All five tests at once, without a branch each (so `&` on their 0 or 1).
            const int overlap = int(a.minZ < it->maxZ) & int(it->minX < a.maxX) &
                                int(a.minX < it->maxX) & int(it->minY < a.maxY) &
                                int(a.minY < it->maxY);
            if (!overlap || (!s.trigger && !slots_[it->slot].volume->isTrigger)) continue;
            AddKey(slot, it->slot);
        }
    }
}

// The first box of the class whose minimum z is at least `from`: the directory narrows the
// search to one cell.
size_t PhysicsWorld::StillStart(int k, double from) const {
    const std::vector<Box>& list = still_[k];
    const Directory& d = directory_[k];
    if (d.first.empty()) {
        auto it = std::lower_bound(list.begin(), list.end(), from,
                                   [](const Box& e, double z) { return e.minZ < z; });
        return static_cast<size_t>(it - list.begin());
    }
    const size_t c = d.Cell(from);
    size_t i = d.first[c];
    while (i < d.first[c + 1] && list[i].minZ < from) ++i;  // a cell holds two boxes or so
    return i;
}

size_t PhysicsWorld::Directory::Cell(double z) const {
    const double t = (z - lo) * scale;
    if (!(t > 0.0)) return 0;
    if (t >= static_cast<double>(cells)) return cells;
    return static_cast<size_t>(t);
}

// Cells of equal length along z over the class; first[c] is the first box in cell c or later.
// Boxes and lookups use the same Cell, which never decreases along z, so the box a lookup wants
// lies in the lookup's own cell.
void PhysicsWorld::Directory::Build(const std::vector<Box>& list) {
    first.clear();
    if (list.size() < 32) return;
    lo = list.front().minZ;
    const double span = list.back().minZ - lo;
    cells = list.size() / 2;
    scale = static_cast<double>(cells) / span;
    if (!std::isfinite(lo) || !std::isfinite(span) || !(span > 0.0) || !std::isfinite(scale))
        return;
    first.resize(cells + 2);
    size_t i = 0;
    for (size_t c = 0; c <= cells; ++c) {
        while (i < list.size() && Cell(list[i].minZ) < c) ++i;
        first[c] = static_cast<uint32_t>(i);
    }
    first[cells + 1] = static_cast<uint32_t>(list.size());
}

void PhysicsWorld::ReadAfresh() {
    fresh_.resize(slots_.size());
    for (uint32_t i = 0; i < slots_.size(); ++i) {
        Fresh& f = fresh_[i];
        const BoxVolume* v = slots_[i].volume;
        f.takesPart = v && TakesPart(*v);
        if (!f.takesPart) continue;
        Bounds b = v->bounds();
        if (HasNaN(b)) {
            f.takesPart = false;
            continue;
        }
        Vector3 lo = b.min(), hi = b.max();
        f.box = {lo.x, hi.x, lo.y, hi.y, lo.z, hi.z, i};
        f.trigger = v->isTrigger;
        Node* bodyNode;
        f.body = FindBody(v->node(), &bodyNode);
    }
}

void PhysicsWorld::EveryPair(std::vector<Pair>& out) const {
    const size_t n = fresh_.size();
    for (size_t i = 0; i < n; ++i) {
        const Fresh& fi = fresh_[i];
        if (!fi.takesPart) continue;
        for (size_t j = i + 1; j < n; ++j) {
            const Fresh& fj = fresh_[j];
            if (!fj.takesPart || !(fi.trigger || fj.trigger) || !(fi.body || fj.body) ||
                fi.body == fj.body || !Overlaps(fi.box, fj.box))
                continue;
            out.push_back({static_cast<uint32_t>(i), static_cast<uint32_t>(j), slots_[i].epoch,
                           slots_[j].epoch});
        }
    }
}

// Compares the recorded contacts with the pairs touching now. A recorded pair whose volumes
// stopped taking part, even for a moment (their epoch moved), is forgotten without an exit. Pairs
// with a volume on a node waiting to be destroyed are found and recorded like others, but Report
// tells nobody of them, and the pair is forgotten when the node goes.
void PhysicsWorld::Diff() {
    exits_.clear();
    enters_.clear();
    auto listed = [&](const Slot& s) { return s.volume && s.listed && s.valid; };
    auto stillValid = [&](const Pair& p) {
        const Slot& a = slots_[p.a];
        const Slot& b = slots_[p.b];
        return listed(a) && listed(b) && a.epoch == p.epochA && b.epoch == p.epochB;
    };
    size_t i = 0, j = 0;
    while (i < touching_.size() || j < current_.size()) {
        if (j == current_.size() || (i < touching_.size() && touching_[i] < current_[j])) {
            if (stillValid(touching_[i])) exits_.push_back(touching_[i]);
            ++i;
            continue;
        }
        const Pair c = current_[j];
        const bool recorded = i < touching_.size() && !(c < touching_[i]);
        if (!recorded || touching_[i].epochA != c.epochA || touching_[i].epochB != c.epochB)
            enters_.push_back(c);
        if (recorded) ++i;
        ++j;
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
    Update();
    FindPairs(scratch_, sweep);
    KeepHeadroom(scratch_);
    KeepHeadroom(keys_);
    KeepHeadroom(sorting_);
    out.clear();
    for (const Pair& p : scratch_)
        if (TakesPartNow(slots_[p.a]) && TakesPartNow(slots_[p.b]))
            out.emplace_back(slots_[p.a].volume, slots_[p.b].volume);
}

void PhysicsWorld::TouchingPairs(std::vector<VolumePair>& out) const {
    out.clear();
    for (const Pair& p : touching_) {
        BoxVolume* a = slots_[p.a].volume;
        BoxVolume* b = slots_[p.b].volume;
        if (a && b && a->epoch_ == p.epochA && b->epoch_ == p.epochB &&
            !a->node().pendingDestroy() && !b->node().pendingDestroy())
            out.emplace_back(a, b);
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
