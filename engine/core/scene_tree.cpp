#include "engine/core/scene_tree.hpp"

#include <algorithm>

#include "engine/core/clone_session.hpp"
#include "engine/core/node.hpp"
#include "engine/core/scheduler.hpp"

namespace engine {

namespace {

void PreOrder(Node* n, std::vector<Node*>& out) {
    out.push_back(n);
    for (Node* c : n->children()) PreOrder(c, out);
}

}  // namespace

// Activation can nest (OnEnable activating another node), so each depth has its own buffers.
struct SceneTree::ActivationBuffers {
    std::vector<Node*> nodes;
    std::vector<Handle<Component>> comps;
};

struct SceneTree::DestructionBuffers {
    std::vector<Handle<Component>> takenComponents;
    std::vector<NodeRef> takenNodes;
    std::vector<Component*> comps, batch, alone;
    std::vector<Node*> doomed, killed, orphans;
    std::vector<std::unique_ptr<Node>> dead;
};

SceneTree::SceneTree(World& world, const Clock& clock, Scheduler& scheduler)
    : world_(world),
      clock_(clock),
      scheduler_(scheduler),
      destructionBuffers_(std::make_unique<DestructionBuffers>()) {}

SceneTree::~SceneTree() {
    Clear();
}

void SceneTree::Clear() {
    for (auto& n : nodes_) {
        if (!n) continue;
        n->life_->alive = false;
        for (auto& c : n->components_) c->life_->alive = false;
    }
    passes_.Clear();
    live_.clear();
    liveGaps_ = 0;
    auto nodes = std::move(nodes_);
    nodes.clear();
}

// ---------------------------------------------------------------- nodes

Node* SceneTree::NewNode(std::string name, Node* parent, bool isTemplate) {
    if (parent) isTemplate = parent->isTemplate();
    auto owned = std::unique_ptr<Node>(new Node(world_, std::move(name), isTemplate));
    Node* n = owned.get();
    n->id_ = nextId_++;
    n->slot_ = static_cast<uint32_t>(nodes_.size());
    nodes_.push_back(std::move(owned));
    if (!isTemplate) {
        n->liveSlot_ = static_cast<uint32_t>(live_.size());
        live_.push_back(n);
    }
    if (parent) {
        n->parent_ = parent;
        parent->children_.push_back(n);
        n->activeInHierarchy_ = parent->activeInHierarchy_;
    }
    return n;
}

void SceneTree::RegisterComponent(Component& c) {
    passes_.Add(c);
}

Node* SceneTree::CopySubtree(const Node& src, Node* parent) {
    Node* copy = NewNode(src.name, parent, false);
    copy->tag = src.tag;
    copy->activeSelf_ = src.activeSelf_;
    RefreshActive(*copy);
    copy->localPosition_ = src.localPosition_;
    copy->localRotation_ = src.localRotation_;
    copy->localScale_ = src.localScale_;
    CloneSession::current->Map(&src, copy);
    for (auto& c : src.components_) {
        std::unique_ptr<Component> clone = c->Clone();
        CloneSession::current->Map(c.get(), clone.get());
        clone->node_ = copy;
        RegisterComponent(*clone);
        copy->components_.push_back(std::move(clone));
    }
    for (Node* child : src.children_) CopySubtree(*child, copy);
    return copy;
}

Node* SceneTree::Copy(const Node& original, Node* parent) {
    if (parent && parent->isTemplate())
        throw std::logic_error("cannot instantiate into a template");
    CloneSession session;
    Node* copy;
    {
        CloneSession::Scope scope(session);
        copy = CopySubtree(original, nullptr);
    }
    session.Remap();
    // The copy keeps the original's local placement under its new parent.
    copy->parent_ = parent;
    if (parent) parent->children_.push_back(copy);
    RefreshActive(*copy);
    return copy;
}

Node* SceneTree::Instantiate(const Node& original, Node* parent) {
    Node* copy = Copy(original, parent);
    if (copy->activeInHierarchy()) ActivateSubtree(copy);
    return copy;
}

Node* SceneTree::Instantiate(const Node& original, Vector3 position, Quaternion rotation,
                             Node* parent) {
    Node* copy = Copy(original, parent);
    // Placed before activation so that Awake and OnEnable see the final pose.
    copy->SetPosition(position);
    copy->SetRotation(rotation);
    if (copy->activeInHierarchy()) ActivateSubtree(copy);
    return copy;
}

// ---------------------------------------------------------------- lookups

void SceneTree::CompactLive() const {
    if (liveGaps_ == 0) return;
    size_t kept = 0;
    for (Node* n : live_)
        if (n) {
            n->liveSlot_ = static_cast<uint32_t>(kept);
            live_[kept++] = n;
        }
    live_.resize(kept);
    liveGaps_ = 0;
}

const std::vector<Node*>& SceneTree::live() const {
    CompactLive();
    return live_;
}

std::vector<Node*> SceneTree::Roots() const {
    std::vector<Node*> out;
    for (Node* n : live())
        if (!n->parent_) out.push_back(n);
    return out;
}

Node* SceneTree::Find(std::string_view name, bool includeInactive) const {
    for (Node* n : live())
        if (n->name == name && (includeInactive || n->activeInHierarchy())) return n;
    return nullptr;
}

Node* SceneTree::FindWithTag(std::string_view tag, bool includeInactive) const {
    for (Node* n : live())
        if (n->tag == tag && (includeInactive || n->activeInHierarchy())) return n;
    return nullptr;
}

std::vector<Node*> SceneTree::FindAllWithTag(std::string_view tag, bool includeInactive) const {
    std::vector<Node*> out;
    for (Node* n : live())
        if (n->tag == tag && (includeInactive || n->activeInHierarchy())) out.push_back(n);
    return out;
}

std::vector<Node*> SceneTree::FindAllNameContains(std::string_view fragment,
                                                  bool includeInactive) const {
    std::vector<Node*> out;
    for (Node* n : live())
        if (n->name.find(fragment) != std::string::npos &&
            (includeInactive || n->activeInHierarchy()))
            out.push_back(n);
    return out;
}

// ---------------------------------------------------------------- activation

void SceneTree::RefreshActive(Node& n) {
    const bool now = n.activeSelf_ && (!n.parent_ || n.parent_->activeInHierarchy_);
    if (now == n.activeInHierarchy_) return;
    n.activeInHierarchy_ = now;
    for (auto& c : n.components_) passes_.Refresh(*c);
    for (Node* child : n.children_) RefreshActive(*child);
}

SceneTree::ActivationBuffers& SceneTree::TakeActivationBuffers() {
    if (activationDepth_ == activationBuffers_.size())
        activationBuffers_.push_back(std::make_unique<ActivationBuffers>());
    ActivationBuffers& b = *activationBuffers_[activationDepth_];
    b.nodes.clear();
    b.comps.clear();
    return b;
}

namespace {
struct DepthScope {
    explicit DepthScope(size_t& depth) : depth_(depth) { ++depth_; }
    ~DepthScope() { --depth_; }
    size_t& depth_;
};
}  // namespace

void SceneTree::EnableComponent(Component* c) {
    if (!c->IsAlive() || !c->node_->activeInHierarchy()) return;
    if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
    }
    if (c->IsAlive() && c->enabled_ && !c->enabledCallbackState_ && c->node_->activeInHierarchy()) {
        c->enabledCallbackState_ = true;
        c->OnEnable();
    }
}

void SceneTree::DisableComponent(Component* c) {
    if (c->enabledCallbackState_) {
        c->enabledCallbackState_ = false;
        c->OnDisable();
    }
}

void SceneTree::ActivateSubtree(Node* n) {
    ActivationBuffers& b = TakeActivationBuffers();
    DepthScope depth(activationDepth_);
    PreOrder(n, b.nodes);
    for (Node* x : b.nodes)
        if (x->activeInHierarchy())
            for (auto& c : x->components_) b.comps.emplace_back(c.get());
    for (auto& h : b.comps)
        if (Component* c = h.get()) EnableComponent(c);
    b.comps.clear();
}

void SceneTree::DeactivateSubtree(Node* n) {
    ActivationBuffers& b = TakeActivationBuffers();
    DepthScope depth(activationDepth_);
    PreOrder(n, b.nodes);
    for (Node* x : b.nodes)
        for (auto& c : x->components_) b.comps.emplace_back(c.get());
    for (auto& h : b.comps) {
        Component* c = h.get();
        if (!c || c->node_->activeInHierarchy()) continue;
        scheduler_.Stop(*c);
        DisableComponent(c);
    }
    b.comps.clear();
}

// ---------------------------------------------------------------- the loop's passes

void SceneTree::RunStarts() {
    passes_.WalkStarts([this](Component& c) {
        c.started_ = true;
        passes_.Refresh(c);
        c.Start();
    });
}

void SceneTree::BroadcastApplicationPause(bool paused) {
    passes_.Walk(Pass::Pause, [paused](Component& c) { c.OnApplicationPause(paused); });
}

// ---------------------------------------------------------------- destruction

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
    passes_.Remove(c);
}

void SceneTree::Kill(Node& n) {
    n.life_->alive = false;
    for (auto& c : n.components_) Kill(*c);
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
    DestructionBuffers* buffers = destructionBuffers_.get();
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
                    if (c->IsAlive() && c->mark_ != round) {
                        c->mark_ = round;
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
    std::erase_if(persistent_, [](const NodeRef& n) { return !n; });
    const uint64_t detached = nextMark_++;
    for (Node* n : b.killed) {
        Node* parent = n->parent_;
        if (parent && parent->IsAlive() && parent->mark_ != detached) {
            parent->mark_ = detached;
            std::erase_if(parent->children_, [](Node* c) { return !c->IsAlive(); });
        }
    }
    for (Component* c : b.alone)
        if (c->node_->IsAlive())
            std::erase_if(c->node_->components_,
                          [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    b.alone.clear();

    // Lookups made by the callbacks above still saw the dead nodes; from here on they do not.
    for (Node* n : b.killed)
        if (!n->template_ && n->liveSlot_ < live_.size() && live_[n->liveSlot_] == n) {
            live_[n->liveSlot_] = nullptr;
            ++liveGaps_;
        }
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
