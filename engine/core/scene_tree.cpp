/*
 * Owns a world's nodes and keeps the indexes over them: the live nodes, a list per tag and the
 * pass lists. NewNode and Copy build nodes and settle their activity flags without calling Awake
 * or OnEnable. ActivateSubtree and DeactivateSubtree then run the callbacks according to those
 * flags, so the flags must be refreshed first. An entry taken out of a list becomes a null gap,
 * which keeps the slot numbers stored in other nodes valid; the lookups close the gaps later.
 */
#include "engine/core/scene_tree.hpp"

#include <algorithm>

#include "engine/core/clone_session.hpp"
#include "engine/core/node.hpp"
#include "engine/core/scheduler.hpp"

namespace engine {

namespace {

constexpr std::string_view kUntagged = "Untagged";

void PreOrder(Node* n, std::vector<Node*>& out) {
    out.push_back(n);
    for (Node* c : n->children()) PreOrder(c, out);
}

// Stops at the first inactive node on each branch, so `out` receives only active nodes, parents
// before children.
void PreOrderActive(Node* n, std::vector<Node*>& out) {
    if (!n->activeInHierarchy()) return;
    out.push_back(n);
    for (Node* c : n->children()) PreOrderActive(c, out);
}

}  // namespace

// Activation can nest (OnEnable activating another node), so each depth has its own buffers.
struct SceneTree::ActivationBuffers {
    std::vector<Node*> nodes;
    // Handles, not pointers: a callback may destroy a component that is still waiting in this
    // list.
    std::vector<Handle<Component>> comps;
};

SceneTree::SceneTree(World& world, const Clock& clock, Scheduler& scheduler)
    : world_(world), clock_(clock), scheduler_(scheduler) {}

SceneTree::~SceneTree() {
    Clear();
}

void SceneTree::Clear() {
    for (auto& n : nodes_) {
        if (!n) continue;
        // Everything is marked dead before any node is freed, so code run by a destructor finds
        // the alive flags of the others already off.
        n->life_->alive = false;
        for (auto& c : n->components_) {
            c->life_->alive = false;
            c->nodeAlive_ = false;
            if (c->routineCount_ > 0) scheduler_.OwnerDied();
        }
    }
    // Needs the components still in memory, since it resets the place number in each of them.
    passes_.Clear();
    live_.clear();
    liveGaps_ = 0;
    tags_.clear();
    // Moved to a local first, so that nodes_ is already empty while the node destructors run.
    auto nodes = std::move(nodes_);
    nodes.clear();
}

// ---------------------------------------------------------------- nodes

Node* SceneTree::NewNode(std::string name, Node* parent, bool isTemplate) {
    // Under a parent the caller's isTemplate is ignored: a child is a template exactly when its
    // parent is.
    if (parent) isTemplate = parent->isTemplate();
    auto owned = std::unique_ptr<Node>(new Node(world_, std::move(name), isTemplate));
    Node* n = owned.get();
    // Ids rise with creation; Retag orders the tag lists by them.
    n->id_ = nextId_++;
    n->slot_ = static_cast<uint32_t>(nodes_.size());
    nodes_.push_back(std::move(owned));
    // Templates stay out of live_, so the name, tag and root lookups do not return them.
    if (!isTemplate) {
        n->liveSlot_ = static_cast<uint32_t>(live_.size());
        live_.push_back(n);
    }
    if (parent) {
        n->parent_ = parent;
        parent->children_.push_back(n);
        n->activeInHierarchy_ = parent->activeInHierarchy_;
        parent->ShapeChanged();
    } else if (!isTemplate) {
        NextShapeVersion();  // a new root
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
    // Settled before the children are copied, because each child derives its own flag from this
    // one.
    RefreshActive(*copy);
    copy->motion().localPosition = src.localPosition();
    copy->motion().localRotation = src.localRotation();
    copy->localScale_ = src.localScale_;
    CloneSession::current->Map(&src, copy);
    // Sized once: a level is thousands of copies.
    copy->components_.reserve(src.components_.size());
    copy->children_.reserve(src.children_.size());
    for (auto& c : src.components_) {
        std::unique_ptr<Component> clone = c->Clone();
        CloneSession::current->Map(c.get(), clone.get());
        // SetNode comes before registering, because PassLists::Refresh reads the activity of the
        // component's node.
        clone->SetNode(copy);
        RegisterComponent(*clone);
        copy->components_.push_back(std::move(clone));
    }
    for (Node* child : src.children_) CopySubtree(*child, copy);
    return copy;
}

Node* SceneTree::Copy(const Node& original, Node* parent) {
    // Checked before any node is made, so a refused call leaves nothing behind.
    if (parent && parent->isTemplate())
        throw std::logic_error("cannot instantiate into a template");
    CloneSession session;
    Node* copy;
    {
        CloneSession::Scope scope(session);
        // Copied as a root, which makes the copy live even when the original is a template.
        copy = CopySubtree(original, nullptr);
    }
    // Runs only once the whole subtree is in the session, since a component may refer to a node
    // copied after it.
    session.Remap();
    // The copy keeps the original's local placement under its new parent.
    copy->parent_ = parent;
    if (parent) {
        parent->children_.push_back(copy);
        parent->ShapeChanged();
    }
    // The copy took its flags as a root; under an inactive parent this switches the subtree off
    // before any callback runs.
    RefreshActive(*copy);
    return copy;
}

// Awake and OnEnable run before this returns, while Start waits for RunStarts. A copy that ends up
// inactive gets none of them until it is activated.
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
    // Order is kept and each liveSlot_ rewritten: [A, null, B] becomes [A, B], and B's slot goes
    // from 2 to 1.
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

const std::vector<Node*>& SceneTree::liveWithGaps() const {
    // Compacting only when more than half is null spares most lookups a full pass: of 10 entries,
    // 5 gaps stay and 6 are closed. Callers must therefore test for null.
    if (liveGaps_ * 2 > live_.size()) CompactLive();
    return live_;
}

std::vector<Node*> SceneTree::Roots() const {
    std::vector<Node*> out;
    for (Node* n : live())
        if (!n->parent_) out.push_back(n);
    return out;
}

Node* SceneTree::Find(std::string_view name, bool includeInactive) const {
    for (Node* n : liveWithGaps())
        if (n && n->name == name && (includeInactive || n->activeInHierarchy())) return n;
    return nullptr;
}

// Closes the list's gaps before returning it, so callers need no null test per entry. The result
// is null for a tag that has no list, and the list itself may be empty.
const SceneTree::TagList* SceneTree::Tagged(std::string_view tag) const {
    auto it = tags_.find(tag);
    if (it == tags_.end()) return nullptr;
    TagList& list = it->second;
    if (list.gaps) {
        size_t kept = 0;
        for (Node* n : list.nodes)
            if (n) {
                n->tagSlot_ = static_cast<uint32_t>(kept);
                list.nodes[kept++] = n;
            }
        list.nodes.resize(kept);
        list.gaps = 0;
    }
    return &list;
}

void SceneTree::Untag(Node& n, std::string_view tag) {
    if (tag == kUntagged) return;
    auto it = tags_.find(tag);
    if (it == tags_.end()) return;
    TagList& list = it->second;
    // Emptied only if the slot still holds this node. Erasing the entry would shift the slots of
    // the nodes after it.
    if (n.tagSlot_ < list.nodes.size() && list.nodes[n.tagSlot_] == &n) {
        list.nodes[n.tagSlot_] = nullptr;
        ++list.gaps;
    }
}

// n.tag already holds the new tag here; `old` names the list to leave.
void SceneTree::Retag(Node& n, std::string_view old) {
    // Only live nodes are looked up; a node killed this frame stays in the lists until it is freed.
    if (n.template_ || n.liveSlot_ >= live_.size() || live_[n.liveSlot_] != &n) return;
    Untag(n, old);
    if (n.tag == kUntagged) return;
    auto it = tags_.find(std::string_view(n.tag));
    if (it == tags_.end()) it = tags_.emplace(n.tag, TagList{}).first;
    TagList& list = it->second;
    // Trailing gaps go first, so that back() is a node whose id can be compared.
    while (!list.nodes.empty() && !list.nodes.back()) {
        list.nodes.pop_back();
        --list.gaps;
    }
    if (list.nodes.empty() || list.nodes.back()->id_ < n.id_) {
        n.tagSlot_ = static_cast<uint32_t>(list.nodes.size());
        list.nodes.push_back(&n);
        return;
    }
    // An older node takes a tag that newer ones already carry: into its place by creation order.
    Tagged(n.tag);
    // The call above has closed the gaps, so the search meets no null. With ids 3, 7, 9 and a node
    // of id 5, the node goes in at index 1 and the slots of 7 and 9 become 2 and 3.
    auto at = std::lower_bound(list.nodes.begin(), list.nodes.end(), &n,
                               [](const Node* x, const Node* y) { return x->id_ < y->id_; });
    at = list.nodes.insert(at, &n);
    for (auto i = at; i != list.nodes.end(); ++i)
        (*i)->tagSlot_ = static_cast<uint32_t>(i - list.nodes.begin());
}

Node* SceneTree::FindWithTag(std::string_view tag, bool includeInactive) const {
    // Untagged nodes have no list of their own, so this tag needs a walk over the live nodes.
    if (tag == kUntagged) {
        for (Node* n : liveWithGaps())
            if (n && n->tag == tag && (includeInactive || n->activeInHierarchy())) return n;
        return nullptr;
    }
    if (const TagList* list = Tagged(tag))
        for (Node* n : list->nodes)
            if (includeInactive || n->activeInHierarchy()) return n;
    return nullptr;
}

std::vector<Node*> SceneTree::FindAllWithTag(std::string_view tag, bool includeInactive) const {
    std::vector<Node*> out;
    FindAllWithTag(tag, out, includeInactive);
    return out;
}

void SceneTree::FindAllWithTag(std::string_view tag, std::vector<Node*>& out,
                               bool includeInactive) const {
    // Replaces what `out` held, so a caller can reuse one vector across calls.
    out.clear();
    if (tag == kUntagged) {
        for (Node* n : liveWithGaps())
            if (n && n->tag == tag && (includeInactive || n->activeInHierarchy())) out.push_back(n);
        return;
    }
    if (const TagList* list = Tagged(tag))
        for (Node* n : list->nodes)
            if (includeInactive || n->activeInHierarchy()) out.push_back(n);
}

std::vector<Node*> SceneTree::FindAllNameContains(std::string_view fragment,
                                                  bool includeInactive) const {
    std::vector<Node*> out;
    // An empty fragment is found in every name, so it matches each node that passes the activity
    // test.
    for (Node* n : liveWithGaps())
        if (n && n->name.find(fragment) != std::string::npos &&
            (includeInactive || n->activeInHierarchy()))
            out.push_back(n);
    return out;
}

// ---------------------------------------------------------------- activation

void SceneTree::RefreshActive(Node& n) {
    const bool now = n.activeSelf_ && (!n.parent_ || n.parent_->activeInHierarchy_);
    // Descendants depend on their ancestors only through this flag, so an unchanged value ends the
    // recursion.
    if (now == n.activeInHierarchy_) return;
    // Set before the calls below, since both the pass lists and the children read it.
    n.activeInHierarchy_ = now;
    for (auto& c : n.components_) passes_.Refresh(*c);
    for (Node* child : n.children_) RefreshActive(*child);
}

SceneTree::ActivationBuffers& SceneTree::TakeActivationBuffers() {
    // Depth n uses entry n, created when first reached. The buffers sit behind unique_ptr so that
    // growing the vector does not move those an outer call still holds by reference.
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
    // Restores the depth even when a callback throws.
    ~DepthScope() { --depth_; }
    size_t& depth_;
};
}  // namespace

void SceneTree::EnableComponent(Component* c) {
    if (!c->IsAlive() || !c->node_->activeInHierarchy()) return;
    // Awake runs once, at the first activation, even for a disabled component. The flag is set
    // first, so a nested activation from inside Awake does not call it again.
    if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
    }
    // Tested again, because Awake may have destroyed or disabled the component or deactivated its
    // node.
    if (c->IsAlive() && c->enabled_ && !c->enabledCallbackState_ && c->node_->activeInHierarchy()) {
        c->enabledCallbackState_ = true;
        c->OnEnable();
    }
}

void SceneTree::DisableComponent(Component* c) {
    // OnDisable goes only to a component whose OnEnable has run, so each call pairs with an
    // earlier one.
    if (c->enabledCallbackState_) {
        c->enabledCallbackState_ = false;
        c->OnDisable();
    }
}

void SceneTree::ActivateSubtree(Node* n) {
    // Taken before DepthScope raises the depth; a nested call then gets the next entry and leaves
    // these lists alone.
    ActivationBuffers& b = TakeActivationBuffers();
    DepthScope depth(activationDepth_);
    // Below a node that is inactive in the hierarchy nothing is active: such subtrees (the levels
    // waiting their turn) are not walked.
    PreOrderActive(n, b.nodes);
    for (Node* x : b.nodes)
        if (x->activeInHierarchy())
            for (auto& c : x->components_) b.comps.emplace_back(c.get());
    // The list is complete before the first callback, so callbacks may change the tree. Each
    // component gets Awake and OnEnable before the next one gets its Awake.
    for (auto& h : b.comps)
        if (Component* c = h.get()) EnableComponent(c);
    b.comps.clear();
}

void SceneTree::DeactivateSubtree(Node* n) {
    ActivationBuffers& b = TakeActivationBuffers();
    DepthScope depth(activationDepth_);
    // The flags are already off at this point, so a walk of active nodes would find nothing; the
    // whole subtree is taken.
    PreOrder(n, b.nodes);
    for (Node* x : b.nodes)
        for (auto& c : x->components_) b.comps.emplace_back(c.get());
    for (auto& h : b.comps) {
        Component* c = h.get();
        // An earlier OnDisable may have destroyed this component or made its node active again.
        if (!c || c->node_->activeInHierarchy()) continue;
        // Routines are stopped even for a component that never had OnEnable.
        scheduler_.Stop(*c);
        DisableComponent(c);
    }
    b.comps.clear();
}

// ---------------------------------------------------------------- the loop's passes

void SceneTree::RunStarts() {
    passes_.WalkStarts([this](Component& c) {
        // Marked and refreshed before the call, so the component has left the start set and is not
        // started again, even if Start switches its own node off and on.
        c.started_ = true;
        passes_.Refresh(c);
        c.Start();
    });
}

void SceneTree::BroadcastApplicationPause(bool paused) {
    // Components that have not started yet are reached too, since this pass does not ask for the
    // started flag.
    passes_.Walk(Pass::Pause, [paused](Component& c) { c.OnApplicationPause(paused); });
}

}  // namespace engine
