#pragma once
// physics/: box volumes, rigid bodies and the physics world that moves the bodies and reports
// trigger contacts at each fixed step. There is no collision response: the game needs overlaps
// only, found by a broad phase along the track.
//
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
// Detection. Each volume that takes part has a flat record: its world box, trigger flag and body.
// A record is read again only when something may have changed it: the volume started taking part
// again; its centre or size was set; its node or an ancestor was moved, turned, scaled or
// re-parented (nodes tell the physics world, see Node::WatchTransform); a rigid body came or went
// on it or above it. Volumes that do
// not take part cost nothing per step.
// Volumes with a body, and volumes without one that moved within the last kSettleSteps steps, are
// "moving": each step their centre, size and trigger flag are compared with the record, and they
// are paired among themselves by a sort-and-sweep along z. The others are "still": sorted along z
// in lists by length, each with a directory of equal cells, and looked up only by the moving
// volumes that have a body (two volumes without a body never pair); a still volume's trigger flag
// is read when it is a candidate.
// For reference, a test of every pair reads the whole scene afresh; the two give the same pairs.
// Buffers are reused: a step allocates nothing once they have grown to the scene's size.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/node.hpp"
#include "engine/physics/bounds.hpp"
#include "engine/physics/node_table.hpp"

namespace engine {

class World;
class BoxVolume;
class Rigidbody;

class PhysicsWorld final : private Node::TransformWatch {
  public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One physics step: rigid-body integration, then trigger contacts.
    void Step(float dt);

    Vector3 gravity{0.f, -9.81f, 0.f};

    // The broad phase above (default) or the every-pair reference test.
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

    static constexpr int kSettleSteps = 25;
    static constexpr int kSizeClasses =
        12;  // z-extents up to 1, 4, 16, ... units; the last takes the rest

    // A world box as the sweep and the still lists keep it.
    struct Box {
        float minX, maxX, minY, maxY, minZ, maxZ;
        uint32_t slot;
    };
    enum class Place : uint8_t { None, Moving, Still };
    struct Slot {
        BoxVolume* volume = nullptr;  // null once unregistered
        Node* node = nullptr;
        Rigidbody* body = nullptr;
        Node* bodyNode = nullptr;
        Box box{};
        Vector3 center{}, size{};  // as last read
        uint32_t epoch = 0;        // the volume's epoch
        uint32_t nextOnNode = NodeTable::kNone;
        uint32_t stillFor = 0;    // steps since a moving volume without a body last moved
        uint32_t bodiesSeen = 0;  // bodiesVersion_ when the body was looked up
        bool listed = false;      // enabled on an active node: between OnEnable and OnDisable
        bool valid = false;       // read, and the box has no NaN
        bool trigger = false;     // as last read
        bool dirty = false;
        Place place = Place::None;
        uint8_t sizeClass = 0;
    };
    // What the every-pair test reads afresh for each registered volume.
    struct Fresh {
        Box box;
        Rigidbody* body;
        bool takesPart, trigger;
    };
    // Where to start looking in a still list, by z.
    struct Directory {
        std::vector<uint32_t> first;  // empty: search the whole list
        double lo = 0.0, scale = 0.0;
        size_t cells = 0;
        size_t Cell(double z) const;
        void Build(const std::vector<Box>& list);
    };
    struct Pair {
        uint32_t a, b;  // slot indices, a < b
        uint32_t epochA, epochB;
        friend bool operator<(const Pair& x, const Pair& y) {
            return x.a != y.a ? x.a < y.a : x.b < y.b;
        }
    };

    void Register(BoxVolume& v);
    void Unregister(BoxVolume& v);
    void List(BoxVolume& v);
    void Withdraw(BoxVolume& v);
    void Register(Rigidbody& b);
    void Unregister(Rigidbody& b, bool nodeAlive);
    // The body joins the bodies to integrate (it is not kinematic, or carries a force).
    void Integrates(Rigidbody& b);

    // The volume's world box as last read, when it is known to be current: the volume is listed,
    // its record is valid and nothing has marked it to be read again since.
    bool Recorded(const BoxVolume& v, Vector3& lo, Vector3& hi) const;

    void TransformChanged(Node& node) override;
    // The volume's centre or size was set.
    void Resized(BoxVolume& v);
    void MarkSubtree(Node& root);
    void MarkDirty(uint32_t slot);
    void Arm(Node& node);

    void Compact();
    void Integrate(float dt);
    void Update();
    void Refresh(uint32_t slot);
    void UpdateStill();
    Rigidbody* FindBody(const Node& n, Node** bodyNode) const;
    bool TakesPartNow(const Slot& s) const;
    void FindPairs(std::vector<Pair>& out, bool sweep);
    void SweepPairs(std::vector<Pair>& out);
    void QueryStill(uint32_t slot, const uint32_t* starts);
    void AddKey(uint32_t a, uint32_t b);
    void SortKeys();
    size_t StillStart(int sizeClass, double from) const;
    void ReadAfresh();
    void EveryPair(std::vector<Pair>& out) const;
    void Diff();
    void Report(const std::vector<Pair>& events, bool enter);
    bool StillTouchable(uint32_t slot, uint32_t epoch) const;
    void TellSide(BoxVolume& self, BoxVolume& other, Node* bodyNode, bool enter);

    World& world_;
    bool sweep_ = true;
    bool stepping_ = false;
    bool reporting_ = false;

    std::vector<Slot> slots_;         // registration order
    std::vector<Rigidbody*> bodies_;  // registration order, null once unregistered
    // The bodies that may need integrating, as indices in bodies_: every body that is not
    // kinematic, and kinematic ones until their force is cleared; the rest are never read.
    std::vector<uint32_t> integrated_;
    bool integratedSorted_ = true;
    NodeTable volumesByNode_;      // node -> its latest volume; the rest follow nextOnNode
    NodeTable bodiesByNode_;       // node -> its first registered body (index in bodies_)
    std::vector<uint32_t> dirty_;  // slots to read again
    std::vector<Node*> walk_;
    // The volumes below a node (not on it), in the order of MarkSubtree's walk: good while the
    // node's subtree keeps its shape (Node::subtreeVersion) and no volume comes, goes or is
    // renumbered (all are forgotten then).
    struct Below {
        uint64_t nodeId = 0, shape = 0;
        std::vector<uint32_t> slots;
    };
    NodeTable belowByNode_;
    std::vector<Below> below_;
    size_t belowUsed_ = 0;
    uint32_t volumesVersion_ = 0;           // moves whenever a volume comes, goes or is renumbered
    uint32_t belowVersion_ = 0;             // volumesVersion_ when below_ was started
    std::vector<Box> moving_;               // sorted by minZ at each step
    std::vector<Box> still_[kSizeClasses];  // sorted by minZ, then slot
    double stillReach_[kSizeClasses] = {};  // the largest z-extent in the class, exact
    uint32_t stillClasses_ = 0;             // the classes with boxes
    bool stillChanged_[kSizeClasses] = {};
    Directory directory_[kSizeClasses];
    std::vector<uint32_t> stillJoin_;  // slots to add to the still lists
    std::vector<Box> merge_, merged_;
    std::vector<Fresh> fresh_;
    std::vector<uint32_t> remap_;
    size_t volumeCount_ = 0, bodyCount_ = 0;
    uint32_t bodiesVersion_ = 0;  // moves whenever a body comes or goes
    bool volumeHoles_ = false, bodyHoles_ = false;

    std::vector<Pair> touching_;  // recorded by the last step, sorted
    std::vector<Pair> current_;
    std::vector<Pair> exits_, enters_;
    std::vector<Pair> scratch_;
    std::vector<uint32_t> starts_;
    std::vector<uint64_t> keys_, sorting_;  // pairs found, as (a, b) in one number
    int keyBits_ = 1;
};

}  // namespace engine
