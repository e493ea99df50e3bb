// The scene tree's destruction: deferred to the end of the frame, in rounds (scene_tree.hpp).
#include <algorithm>

#include "engine/core/node.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/scheduler.hpp"

namespace engine {

void SceneTree::Destroy(Node* node, float delaySeconds) {
    if (!node || !node->IsAlive()) return;
    if (delaySeconds > 0) {
        delayedDestroys_.push_back({NodeRef(node), clock_.time + delaySeconds});
        return;
    }
    if (node->pendingDestroy_) return;
    struct Mark {
        static void Subtree(Node* x) {
            x->pendingDestroy_ = true;
            for (Node* c : x->children_) Subtree(c);
        }
    };
    Mark::Subtree(node);
    pendingNodes_.emplace_back(node);
}

void SceneTree::Destroy(Component* component) {
    if (!component || !component->IsAlive() || component->pendingDestroy_) return;
    component->pendingDestroy_ = true;
    pendingComponents_.emplace_back(component);
}

void SceneTree::RunDelayedDestroys() {
    size_t m = delayedDestroys_.size();
    for (size_t i = 0; i < m; ++i)
        if (clock_.Reached(delayedDestroys_[i].due)) {
            Node* node = delayedDestroys_[i].node.get();
            delayedDestroys_[i].node = nullptr;
            Destroy(node, 0);
        }
    std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return !d.node; });
}

// Stops, disables and destroys components, OnDisable of all before OnDestroy of any.
void SceneTree::Retire(const std::vector<Component*>& comps) {
    for (Component* c : comps) {
        if (!c->IsAlive()) continue;
        scheduler_.Stop(*c);
        scheduler_.CancelInvoke(*c);
        DisableComponent(c);
    }
    for (Component* c : comps)
        if (c->IsAlive() && c->awoken_) c->OnDestroy();
}

void SceneTree::Kill(Component& c) {
    c.life_->alive = false;
    if (c.routineCount_ > 0) scheduler_.OwnerDied();
    passes_.Remove(c);
}

void SceneTree::Kill(Node& n) {
    n.life_->alive = false;
    for (auto& c : n.components_) {
        c->nodeAlive_ = false;
        Kill(*c);
    }
}

// Pre-order, skipping what this round has already collected (a node and its ancestor may both
// have been destroyed).
void SceneTree::PreOrderOnce(Node* n, std::vector<Node*>& out, uint64_t mark) {
    if (n->mark_ == mark) return;
    n->mark_ = mark;
    out.push_back(n);
    for (Node* c : n->children_) PreOrderOnce(c, out, mark);
}

void SceneTree::ProcessDestruction() {
    if (pendingNodes_.empty() && pendingComponents_.empty()) return;
    // A callback that loads a scene destroys from inside: that run gets buffers of its own.
    std::unique_ptr<DestructionBuffers> nested;
    DestructionBuffers* buffers = &destructionBuffers_;
    if (destroying_) {
        nested = std::make_unique<DestructionBuffers>();
        buffers = nested.get();
    }
    DestructionBuffers& b = *buffers;
    const bool outer = !destroying_;
    destroying_ = true;
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{destroying_, !outer};

    b.alone.clear();
    b.killed.clear();
    while (!pendingNodes_.empty() || !pendingComponents_.empty()) {
        // Components destroyed without their node.
        std::swap(b.takenComponents, pendingComponents_);
        b.comps.clear();
        for (auto& h : b.takenComponents)
            if (Component* c = h.get()) b.comps.push_back(c);
        b.takenComponents.clear();
        Retire(b.comps);
        for (Component* c : b.comps) Kill(*c);
        b.alone.insert(b.alone.end(), b.comps.begin(), b.comps.end());

        // Each node once, even when it and an ancestor were both destroyed.
        std::swap(b.takenNodes, pendingNodes_);
        b.doomed.clear();
        const uint64_t round = nextMark_++;
        for (auto& h : b.takenNodes)
            if (Node* n = h.get()) PreOrderOnce(n, b.doomed, round);
        b.takenNodes.clear();
        // Components that callbacks add to doomed nodes are retired as well.
        for (;;) {
            b.batch.clear();
            for (Node* n : b.doomed)
                for (auto& c : n->components_)
                    if (c->IsAlive() && !c->retiring_) {
                        c->retiring_ = true;
                        b.batch.push_back(c.get());
                    }
            if (b.batch.empty()) break;
            Retire(b.batch);
        }
        for (Node* n : b.doomed) Kill(*n);
        b.killed.insert(b.killed.end(), b.doomed.begin(), b.doomed.end());

        // A node that a callback made or moved under a dead node dies with it, in creation order.
        b.orphans.clear();
        for (Node* k : b.killed)
            for (Node* child : k->children_)
                if (child->IsAlive()) b.orphans.push_back(child);
        std::sort(b.orphans.begin(), b.orphans.end(),
                  [](Node* x, Node* y) { return x->id_ < y->id_; });
        b.orphans.erase(std::unique(b.orphans.begin(), b.orphans.end()), b.orphans.end());
        for (Node* n : b.orphans) Destroy(n, 0);
    }
    Free(b);
    if (outer) passes_.Compact();
}

void SceneTree::Free(DestructionBuffers& b) {
    // Lookups made by the callbacks above still saw the dead nodes; from here on they do not.
    if (!b.killed.empty()) NextShapeVersion();
    for (Node* n : b.killed)
        if (!n->template_ && n->liveSlot_ < live_.size() && live_[n->liveSlot_] == n) {
            live_[n->liveSlot_] = nullptr;
            ++liveGaps_;
            Untag(*n, n->tag);
        }
    std::erase_if(persistent_, [](const NodeRef& n) { return !n; });
    const uint64_t detached = nextMark_++;
    for (Node* n : b.killed) {
        Node* parent = n->parent_;
        if (parent && parent->IsAlive() && parent->mark_ != detached) {
            parent->mark_ = detached;
            std::erase_if(parent->children_, [](Node* c) { return !c->IsAlive(); });
            parent->ShapeChanged();
        }
    }
    for (Component* c : b.alone)
        if (c->node_->IsAlive())
            std::erase_if(c->node_->components_,
                          [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    b.alone.clear();

    // Freed last, outside the list and in creation order: destructors may still create nodes.
    std::sort(b.killed.begin(), b.killed.end(), [](Node* x, Node* y) { return x->id_ < y->id_; });
    b.dead.clear();
    for (Node* n : b.killed) {
        auto& owner = nodes_[n->slot_];
        if (owner.get() != n) continue;  // listed twice
        b.dead.push_back(std::move(owner));
        ++nodeGaps_;
    }
    b.killed.clear();
    if (nodeGaps_ > 64 && nodeGaps_ * 2 > nodes_.size()) {
        size_t kept = 0;
        for (auto& n : nodes_)
            if (n) {
                n->slot_ = static_cast<uint32_t>(kept);
                nodes_[kept++] = std::move(n);
            }
        nodes_.resize(kept);
        nodeGaps_ = 0;
    }
    b.dead.clear();
}

void SceneTree::DontDestroyOnLoad(Node* node) {
    if (!node) return;
    Node* r = node->root();
    if (!IsPersistent(r)) persistent_.emplace_back(r);
}

bool SceneTree::IsPersistent(const Node* node) const {
    if (!node) return false;
    const Node* r = node;
    while (r->parent()) r = r->parent();
    return std::any_of(persistent_.begin(), persistent_.end(),
                       [&](const NodeRef& p) { return p.get() == r; });
}

void SceneTree::DestroyAllNonPersistent() {
    for (Node* n : Roots())
        if (!IsPersistent(n)) Destroy(n, 0);
    ProcessDestruction();
}

}  // namespace engine
