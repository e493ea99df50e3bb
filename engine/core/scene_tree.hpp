#pragma once
// The scene tree: owns every node, answers lookups, runs activation and destruction, and keeps
// the pass lists in step with both.
//
// Activation. A node caches whether it is active in the hierarchy; SetActive, reparenting and
// copying refresh the cache of the subtree that changed (and the pass lists of its components)
// before any callback runs, so every callback sees the new state everywhere. Then OnEnable runs
// parent first in pre-order (Awake first, once), or OnDisable with the routines of each newly
// inactive component stopped.
//
// Destruction takes effect at the end of the frame, in rounds: OnDisable of a round's
// components before OnDestroy of any; callbacks may destroy more, which the next round handles;
// a node that a callback makes or moves under a dead node dies with it. Nothing is freed before
// the last round, then nodes are freed in creation order. The work is proportional to what is
// destroyed: lists keep gaps that are closed once they are many, and the buffers are reused.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/node.hpp"
#include "engine/core/pass_lists.hpp"

namespace engine {

class World;
class Scheduler;

class SceneTree {
  public:
    SceneTree(World& world, const Clock& clock, Scheduler& scheduler);
    ~SceneTree();
    SceneTree(const SceneTree&) = delete;
    SceneTree& operator=(const SceneTree&) = delete;

    Node* NewNode(std::string name, Node* parent, bool isTemplate);
    Node* Instantiate(const Node& original, Node* parent);
    Node* Instantiate(const Node& original, Vector3 position, Quaternion rotation, Node* parent);
    // A component just attached to a live node.
    void RegisterComponent(Component& c);

    // Live (non-template) nodes in creation order.
    const std::vector<Node*>& live() const;
    // The same with null where nodes were destroyed since the list was last closed up: lookups
    // skip the gaps, which are closed only once they are many.
    const std::vector<Node*>& liveWithGaps() const;
    std::vector<Node*> Roots() const;
    Node* Find(std::string_view name, bool includeInactive) const;
    Node* FindWithTag(std::string_view tag, bool includeInactive) const;
    std::vector<Node*> FindAllWithTag(std::string_view tag, bool includeInactive) const;
    // The same into a list the caller keeps, so a lookup every frame allocates nothing.
    void FindAllWithTag(std::string_view tag, std::vector<Node*>& out, bool includeInactive) const;
    std::vector<Node*> FindAllNameContains(std::string_view fragment, bool includeInactive) const;

    // A fresh number for Node::subtreeVersion.
    uint64_t NextShapeVersion() { return ++shapeVersion_; }
    // The latest of them (World::shapeVersion).
    uint64_t shapeVersion() const { return shapeVersion_; }

    // A live node's tag changed from `old` (Node::Tag calls this).
    void Retag(Node& n, std::string_view old);

    // After a node's own flag or parent changed: refreshes the cache below it.
    void RefreshActive(Node& n);
    void ActivateSubtree(Node* n);    // Awake/OnEnable where now active
    void DeactivateSubtree(Node* n);  // OnDisable and routine stop where now inactive
    void EnableComponent(Component* c);
    void DisableComponent(Component* c);

    void Destroy(Node* node, float delaySeconds);
    void Destroy(Component* component);
    void RunDelayedDestroys();
    void ProcessDestruction();
    void DontDestroyOnLoad(Node* node);
    bool IsPersistent(const Node* node) const;
    void DestroyAllNonPersistent();

    PassLists& passes() { return passes_; }
    void RunStarts();
    void BroadcastApplicationPause(bool paused);

    // The world is going away: everything dies at once, with no callbacks.
    void Clear();

  private:
    struct DelayedDestroy {
        NodeRef node;
        double due;
    };
    struct ActivationBuffers;
    // Live nodes with one tag, in creation order; gaps until read. The default tag has none:
    // lookups of it walk every live node.
    struct TagList {
        std::vector<Node*> nodes;
        size_t gaps = 0;
    };
    // Reused from one destruction to the next (scene_tree_destruction.cpp).
    struct DestructionBuffers {
        std::vector<Handle<Component>> takenComponents;
        std::vector<NodeRef> takenNodes;
        std::vector<Component*> comps, batch, alone;
        std::vector<Node*> doomed, killed, orphans;
        std::vector<std::unique_ptr<Node>> dead;
    };

    Node* CopySubtree(const Node& src, Node* parent);
    Node* Copy(const Node& original, Node* parent);
    ActivationBuffers& TakeActivationBuffers();
    void Retire(const std::vector<Component*>& comps);
    void Kill(Component& c);
    void Kill(Node& n);
    void Free(DestructionBuffers& b);
    void PreOrderOnce(Node* n, std::vector<Node*>& out, uint64_t mark);
    void CompactLive() const;
    const TagList* Tagged(std::string_view tag) const;
    void Untag(Node& n, std::string_view tag);

    World& world_;
    const Clock& clock_;
    Scheduler& scheduler_;
    PassLists passes_;
    std::vector<std::unique_ptr<Node>> nodes_;  // owner of every node, creation order; gaps
    mutable std::vector<Node*> live_;           // live nodes, creation order; gaps until read
    mutable size_t liveGaps_ = 0;
    mutable std::map<std::string, TagList, std::less<>> tags_;
    size_t nodeGaps_ = 0;
    uint64_t nextId_ = 1;
    uint64_t nextMark_ = 1;
    uint64_t shapeVersion_ = 0;
    std::vector<NodeRef> persistent_;
    std::vector<NodeRef> pendingNodes_;
    std::vector<Handle<Component>> pendingComponents_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<std::unique_ptr<ActivationBuffers>> activationBuffers_;
    size_t activationDepth_ = 0;
    DestructionBuffers destructionBuffers_;
    bool destroying_ = false;
};

}  // namespace engine
