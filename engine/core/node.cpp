/*
 * Keeps a tree of nodes consistent while they are moved, reparented, retagged and switched on or
 * off. Nodes store local transforms, and world values are worked out on demand through the
 * parents, so moving a node leaves its descendants' data untouched. Changes of structure, active
 * flag or tag stamp a new version on the node and its ancestors, and the scene tree is told when
 * tags or effective activity need updating. Template nodes share this bookkeeping but are never
 * activated, deactivated or registered here.
 */
#include "engine/core/node.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"

namespace engine {

// Node is final and its pool takes every node: each one has its motion beside its slot.
static_assert(sizeof(Node) <= SlabPool::kLargest);

SlabPool& Node::Pool() {
    static SlabPool* pool =  // kept for the program's life, as every pool is
        new SlabPool(sizeof(Node), alignof(Node), SlabPool::kPooling,
                     kMotionApart ? sizeof(Motion) : 0);
    return *pool;
}

Node::Node(World& w, std::string n, bool isTemplate)
    : name(std::move(n)), world_(&w), template_(isTemplate) {
    // The pool hands out raw memory for the side part, so the Motion must be constructed here
    // before anything reads it.
    if constexpr (kMotionApart) new (&motion()) Motion{};
}

void Node::Moved() {
    // The watch is cleared before the call, so the watcher can set a new one from inside
    // TransformChanged without losing it. The watched flag mirrors watch_, letting the inline
    // setters test the Motion alone.
    if (TransformWatch* w = watch_) {
        watch_ = nullptr;
        motion().watched = false;
        w->TransformChanged(*this);
    }
}

Node::~Node() = default;

Node::Tag& Node::Tag::operator=(std::string value) {
    if (value == static_cast<const std::string&>(*this)) return *this;
    std::string old = std::move(static_cast<std::string&>(*this));
    // The cast picks std::string's own assignment; a plain one would call this operator again.
    // Retag runs after the change and gets the old value alongside the node, which already carries
    // the new one.
    static_cast<std::string&>(*this) = std::move(value);
    owner_->world_->tree().Retag(*owner_, old);
    owner_->ShapeChanged();
    return *this;
}

void Node::SetActive(bool active) {
    if (activeSelf_ == active) return;
    // Under an inactive parent only the node's own flag and the versions change; its effective
    // state stays off until the parent comes on.
    bool parentActive = !parent_ || parent_->activeInHierarchy();
    activeSelf_ = active;
    ShapeChanged();
    if (!parentActive) return;
    // The whole subtree reads the new state before any callback runs.
    SceneTree& tree = world_->tree();
    tree.RefreshActive(*this);
    if (template_) return;
    if (active)
        tree.ActivateSubtree(this);
    else
        tree.DeactivateSubtree(this);
}

Node* Node::root() {
    Node* n = this;
    while (n->parent_) n = n->parent_;
    return n;
}

Node* Node::GetChild(int index) const {
    if (index < 0 || index >= childCount())
        throw std::out_of_range("node '" + name + "' has no child " + std::to_string(index));
    return children_[static_cast<size_t>(index)];
}

void Node::SetParent(Node* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // Meeting this node on the way up would close a loop, and every walk to the root would then
    // run forever. Both checks throw before anything has changed.
    for (Node* p = newParent; p; p = p->parent_)
        if (p == this) throw std::logic_error("a node cannot become its own descendant");
    if (newParent && newParent->template_ != template_)
        throw std::logic_error("live nodes and template nodes cannot be parented to each other");
    // World values are computed through the parent, so they must be read before the link changes.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    bool wasActive = activeInHierarchy();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::find(sib.begin(), sib.end(), this));
        // The old ancestors need their own stamp, as the later ShapeChanged climbs only the new
        // chain.
        parent_->ShapeChanged();
    }
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    ShapeChanged();
    Moved();
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
        // World scale 2 under a parent of scale 4 becomes local 0.5. On an axis where the parent's
        // scale is zero, the world value is kept as it is.
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    }
    SceneTree& tree = world_->tree();
    tree.RefreshActive(*this);
    if (template_) return;
    // Only a flip of the effective state starts callbacks; moving between two active parents
    // starts none.
    bool nowActive = activeInHierarchy();
    if (nowActive && !wasActive) tree.ActivateSubtree(this);
    if (!nowActive && wasActive) tree.DeactivateSubtree(this);
}

int Node::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Node::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::find(sib.begin(), sib.end(), this));
    // Clamped after the removal, so index is the final place: moving A to 2 in A, B, C gives B, C,
    // A, and larger values also mean last.
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
    parent_->ShapeChanged();
}

void Node::ShapeChanged() {
    const uint64_t version = world_->tree().NextShapeVersion();
    for (Node* n = this; n; n = n->parent_) n->subtreeVersion_ = version;
}

void Node::DetachChildren() {
    // SetParent erases from children_, so the loop must run over a copy.
    auto copy = children_;
    for (Node* c : copy) c->SetParent(nullptr, true);
}

Node* Node::Find(std::string_view childName) const {
    for (Node* c : children_)
        if (c->name == childName) return c;
    return nullptr;
}

Node* Node::FindBelow(std::string_view name) const {
    for (Node* c : children_) {
        if (c->name == name) return c;
        // An earlier sibling's whole subtree is searched before the next sibling, so a deep match
        // there wins over a later direct child.
        if (Node* d = c->FindBelow(name)) return d;
    }
    return nullptr;
}

// A node counts as its own child; a null ancestor gives false.
bool Node::IsChildOf(const Node* ancestor) const {
    for (const Node* n = this; n; n = n->parent_)
        if (n == ancestor) return true;
    return false;
}

Vector3 Node::position() const {
    const Vector3 local = localPosition();
    return parent_ ? parent_->TransformPoint(local) : local;
}

void Node::SetPosition(Vector3 p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

Quaternion Node::rotation() const {
    const Quaternion local = localRotation();
    return parent_ ? parent_->rotation() * local : local;
}

void Node::SetRotation(Quaternion q) {
    SetLocalRotation(parent_ ? parent_->rotation().inverse() * q : q);
}

Vector3 Node::lossyScale() const {
    // Multiplies axis by axis and ignores rotation, so it is only approximate below a rotated node
    // under uneven scale.
    return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

Vector3 Node::TransformPoint(Vector3 local) const {
    const Motion& m = motion();
    // Scale, then rotate, then move: with scale 2 and position (1,0,0), unrotated, (3,0,0) becomes
    // (7,0,0).
    Vector3 p = m.localRotation * Vector3::Scale(localScale_, local) + m.localPosition;
    return parent_ ? parent_->TransformPoint(p) : p;
}

Vector3 Node::InverseTransformPoint(Vector3 w) const {
    // Undoes TransformPoint in reverse, outermost ancestor first: (7 - 1) / 2 = 3. An axis scaled
    // to zero has no inverse and gives 0.
    Vector3 p = parent_ ? parent_->InverseTransformPoint(w) : w;
    const Motion& m = motion();
    p = m.localRotation.inverse() * (p - m.localPosition);
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.f; };
    return {div(p.x, localScale_.x), div(p.y, localScale_.y), div(p.z, localScale_.z)};
}

void Node::LookAt(Vector3 target, Vector3 up) {
    Vector3 d = target - position();
    // A target at the node's own position gives no direction, so the rotation is left alone.
    if (d.magnitude() > 1e-6f) SetRotation(Quaternion::LookRotation(d, up));
}

Component* Node::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // The component knows its node and is owned by it before the tree hears of it, and is
    // registered before it is enabled.
    raw->SetNode(this);
    components_.push_back(std::move(c));
    if (!template_) {
        world_->tree().RegisterComponent(*raw);
        if (activeInHierarchy()) world_->tree().EnableComponent(raw);
    }
    return raw;
}

void Node::CollectPreOrder(std::vector<Node*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    out.push_back(const_cast<Node*>(this));
    // This node is known to be active by now, so a child's own flag is enough to decide.
    for (Node* c : children_)
        if (includeInactive || c->activeSelf_) c->CollectPreOrder(out, includeInactive);
}

bool Node::SendOperation(std::string_view opName) {
    bool any = false;
    // Indexed, with the size read anew each round, because an operation may attach components and
    // so invalidate iterators.
    for (size_t i = 0; i < components_.size(); ++i)
        if (components_[i]->HasOperation(opName)) {
            components_[i]->SendOperation(opName);
            any = true;
        }
    if (!any) Log::Error("node '{}' has no operation named '{}'", name, opName);
    return any;
}

std::string NodePath(const Node& node) {
    std::string path = node.name;
    for (const Node* p = node.parent(); p; p = p->parent()) path = p->name + "/" + path;
    return path;
}

}  // namespace engine
