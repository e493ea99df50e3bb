#pragma once
// Trigger physics: rigid-body integration, then enter and exit contacts between box volumes.
//
// Who can touch. A volume takes part while it is alive and enabled, its node is active in the
// hierarchy and its node is not waiting to be destroyed. Two volumes that take part form a pair
// when at least one is a trigger and at least one has a rigid body (attachedRigidbody), and they
// do not share the same body. A pair touches while their world boxes intersect; boxes that only
// meet along a face do not touch.
//
// What is reported. A pair that starts touching sends OnTriggerEnter to both sides; a pair that
// stops touching (the boxes part, or the pair stops qualifying: trigger flag or body changed)
// while both volumes still take part sends OnTriggerExit to both sides. A pair that ends because
// a volume stopped taking part (disabled, node deactivated, destroyed) is forgotten silently: no
// exit. If the volume takes part again while still overlapping, the pair enters again.
//
// Order. Volumes are numbered in the order they woke (registered with this world). Pairs are
// ordered by their earlier volume's number, then the later one's. Each step reports all exits
// in pair order, then all enters in pair order. Within a pair the earlier volume's side hears
// first. A side is every component of the volume's node (enabled or not) in component order,
// then, if the volume's body is on an ancestor, every component of that node.
//
// Callbacks may change anything. Before a pair is reported both volumes must still take part
// (with no break in between), else the pair is skipped. While a side is being told, each
// component is called only if it is alive and its node is still active and not being destroyed;
// components added during the report are not called for it.
//
// Detection runs a sort-and-sweep along z (the order is kept between steps and repaired by
// insertion sort) or, for reference, a test of every pair; both give the same pairs. Buffers are
// reused: a step allocates nothing once they have grown to the scene's size.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/physics/bounds.hpp"

namespace engine {

class World;
class Node;
class BoxVolume;
class Rigidbody;

class PhysicsWorld {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One physics step: rigid-body integration, then trigger contacts.
    void Step(float dt);

    Vector3 gravity{0.f, -9.81f, 0.f};

    // Sort-and-sweep (default) or the every-pair reference test.
    void SetBroadPhase(bool sweep) { sweep_ = sweep; }
    bool broadPhase() const { return sweep_; }

    using VolumePair = std::pair<BoxVolume*, BoxVolume*>;
    // The pairs that touch right now, in pair order, found with the given method. Reads the
    // scene as it is; sends nothing and leaves the recorded contacts alone.
    void ComputePairs(std::vector<VolumePair>& out, bool sweep);
    // The pairs recorded as touching by the last step, in pair order.
    void TouchingPairs(std::vector<VolumePair>& out) const;
    bool IsTouching(const BoxVolume& a, const BoxVolume& b) const;

    size_t volumeCount() const { return volumeCount_; }
    size_t bodyCount() const { return bodyCount_; }

private:
    friend class BoxVolume;
    friend class Rigidbody;

    struct Slot {
        BoxVolume* volume = nullptr;  // null once unregistered
        Bounds box;
        Rigidbody* body = nullptr;
        Node* bodyNode = nullptr;
        bool takesPart = false;
        bool trigger = false;
    };
    struct SweepEntry {
        float minZ;
        float maxZ;
        uint32_t slot;
    };
    struct Pair {
        uint32_t a, b;  // slot indices, a < b
        uint32_t epochA, epochB;
        friend bool operator<(const Pair& x, const Pair& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; }
    };

    void Register(BoxVolume& v);
    void Unregister(BoxVolume& v);
    void Withdraw(BoxVolume& v);
    void Register(Rigidbody& b);
    void Unregister(Rigidbody& b);

    void Compact();
    void Integrate(float dt);
    void RefreshSlots();
    Rigidbody* FindBody(const Node& n, Node** bodyNode) const;
    bool Qualifies(const Slot& x, const Slot& y) const;
    void FindPairs(std::vector<Pair>& out, bool sweep);
    void SweepPairs(std::vector<Pair>& out);
    void BrutePairs(std::vector<Pair>& out) const;
    void Diff();
    void Report(const std::vector<Pair>& events, bool enter);
    bool StillTouchable(uint32_t slot, uint32_t epoch) const;
    void TellSide(BoxVolume& self, BoxVolume& other, Node* bodyNode, bool enter);

    World& world_;
    bool sweep_ = true;
    bool stepping_ = false;
    bool reporting_ = false;

    std::vector<Slot> slots_;  // registration order
    std::vector<SweepEntry> sweepOrder_;
    std::vector<Rigidbody*> bodies_;  // registration order, null once unregistered
    std::vector<std::pair<const Node*, Rigidbody*>> bodyNodes_;
    std::vector<uint32_t> remap_;
    size_t volumeCount_ = 0, bodyCount_ = 0;
    bool volumeHoles_ = false, bodyHoles_ = false;

    std::vector<Pair> touching_;  // recorded by the last step, sorted
    std::vector<Pair> current_;
    std::vector<Pair> exits_, enters_;
    std::vector<Pair> scratch_;
};

}  // namespace engine
