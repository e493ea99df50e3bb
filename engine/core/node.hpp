#pragma once
// A scene node: name, tag, active flag, hierarchy, transform and components.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/slab_pool.hpp"

namespace engine {

class Component;
class World;
class BoxVolume;

// What a tick that moves its node writes (the local position and rotation) lives apart from the
// rest of the node: each node's motion is a side part of its pool slot (slab_pool.hpp), so the
// motions of nodes made one after the other lie packed in creation order, 32 bytes each, and a
// pass of ticks that move their nodes streams through them without touching the nodes at all.
// Under AddressSanitizer, with no pools, the motion is part of the node.
class Node final : public Object {
  public:
    ~Node() override;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Nodes are made in a pool of their own, side by side in creation order (slab_pool.hpp).
    static void* operator new(std::size_t size) { return Pool().Allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { Pool().Free(p, size); }

    // A node's tag reads as a string; assigning one keeps the scene's tag lookups in step.
    class Tag : public std::string {
      public:
        Tag(const Tag&) = delete;
        Tag& operator=(const Tag& other) { return *this = static_cast<const std::string&>(other); }
        Tag& operator=(std::string value);

      private:
        friend class Node;
        explicit Tag(Node& owner) : std::string("Untagged"), owner_(&owner) {}
        Node* owner_;
    };

    std::string name;
    Tag tag{*this};
    bool CompareTag(std::string_view t) const { return tag == t; }

    World& world() const { return *world_; }
    // Template nodes are inert blueprints: no lifecycle, no ticks, invisible to lookups.
    bool isTemplate() const { return template_; }
    bool pendingDestroy() const { return pendingDestroy_; }
    uint64_t id() const { return id_; }

    // Activation
    bool activeSelf() const { return activeSelf_; }
    // Kept up to date by SetActive and SetParent, so asking costs nothing.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // Hierarchy
    Node* parent() const { return parent_; }
    Node* root();
    int childCount() const { return static_cast<int>(children_.size()); }
    Node* GetChild(int index) const;  // throws std::out_of_range on a bad index
    const std::vector<Node*>& children() const { return children_; }
    // Room for `count` children, so that adding up to that many allocates nothing.
    void ReserveChildren(size_t count) { children_.reserve(count); }
    void SetParent(Node* newParent, bool worldPositionStays = true);
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void DetachChildren();
    Node* Find(std::string_view childName) const;  // direct child by name, else null
    // The first node of that name below this one, depth first (a child before its siblings
    // below it), active or not; else null.
    Node* FindBelow(std::string_view name) const;
    bool IsChildOf(const Node* ancestor) const;
    // Moves whenever the shape of the subtree changes: a node in it is added, removed or
    // reordered, or changes its own active flag or its tag. Whoever keeps what lies under a node
    // (a list of the things on a track) compares it to know when to walk the subtree again.
    uint64_t subtreeVersion() const { return subtreeVersion_; }

    // Transform (rotation as quaternion; euler angles in degrees)
    Vector3 localPosition() const { return motion().localPosition; }
    Quaternion localRotation() const { return motion().localRotation; }
    Vector3 localScale() const { return localScale_; }
    void SetLocalPosition(Vector3 p) {
        Motion& m = motion();
        m.localPosition = p;
        if (m.watched) Moved();
    }
    void SetLocalRotation(Quaternion q) {
        Motion& m = motion();
        m.localRotation = q;
        if (m.watched) Moved();
    }
    void SetLocalScale(Vector3 s) {
        localScale_ = s;
        Moved();
    }
    Vector3 localEulerAngles() const { return localRotation().eulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

    Vector3 position() const;
    void SetPosition(Vector3 p);
    Quaternion rotation() const;
    void SetRotation(Quaternion q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    Vector3 lossyScale() const;
    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    void Translate(Vector3 delta) { SetPosition(position() + delta); }  // world space
    void Rotate(Vector3 eulerDegrees) {
        SetLocalRotation(localRotation() * Quaternion::Euler(eulerDegrees));
    }
    void LookAt(Vector3 target, Vector3 up = Vector3::up());

    // A cache of world transforms (the physics world's boxes) can ask to hear of the next change
    // of this node's local transform or parent. One watcher at a time; the watch ends as it fires.
    class TransformWatch {
      public:
        virtual void TransformChanged(Node& node) = 0;

      protected:
        ~TransformWatch() = default;
    };
    void WatchTransform(TransformWatch* watch) {
        watch_ = watch;
        motion().watched = watch != nullptr;
    }

    // Components
    template <class T, class... A>
    T* AddComponent(A&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Sends a named operation to every component of this node (animation events use it).
    bool SendOperation(std::string_view name);

  private:
    friend class World;
    friend class SceneTree;
    Node(World& w, std::string n, bool isTemplate);
    Component* Attach(std::unique_ptr<Component> c);
    void CollectPreOrder(std::vector<Node*>& out, bool includeInactive) const;
    // This node's subtree changed shape: it and its ancestors take a new subtree version.
    void ShapeChanged();
    // Tells the watch, if any, that the local transform or the parent changed.
    void Moved();

    // The local position and rotation, and whether a watch waits for them to change.
    struct Motion {
        Vector3 localPosition{};
        Quaternion localRotation{};
        bool watched = false;
    };
    struct NoMotion {};
    static constexpr bool kMotionApart = SlabPool::kPooling;
    static SlabPool& Pool();
    Motion& motion() const { return MotionOf<kMotionApart>(*this); }
    template <bool Apart, class N>
    static Motion& MotionOf(N& n) {
        if constexpr (Apart)
            return *static_cast<Motion*>(
                SlabPool::SideOf(&n, sizeof(Node), alignof(Node), sizeof(Motion)));
        else
            return n.ownMotion_;
    }

    World* world_;
    uint64_t id_ = 0;
    bool template_ = false;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool pendingDestroy_ = false;
    uint32_t slot_ = 0;      // in the scene tree's node list
    uint32_t liveSlot_ = 0;  // in its list of live nodes
    uint32_t tagSlot_ = 0;   // in the scene tree's list of live nodes with its tag
    uint64_t mark_ = 0;      // scratch for the scene tree's walks
    uint64_t subtreeVersion_ = 0;
    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    Vector3 localScale_ = Vector3::one();
    TransformWatch* watch_ = nullptr;
    [[no_unique_address]] mutable std::conditional_t<kMotionApart, NoMotion, Motion> ownMotion_;
    std::vector<std::unique_ptr<Component>> components_;
};

using NodeRef = Handle<Node>;

// "Canvas/Panel/Button": the node's name after its ancestors'.
std::string NodePath(const Node& node);

}  // namespace engine

#include "engine/core/component.hpp"

namespace engine {

template <class T, class... A>
T* Node::AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    return static_cast<T*>(Attach(std::make_unique<T>(std::forward<A>(args)...)));
}

template <class T>
T* Node::GetComponent() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Node::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* Node::GetComponentInChildren(bool includeInactive) const {
    std::vector<Node*> nodes;
    CollectPreOrder(nodes, includeInactive);
    for (Node* n : nodes)
        if (auto* t = n->GetComponent<T>()) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Node::GetComponentsInChildren(bool includeInactive) const {
    std::vector<Node*> nodes;
    CollectPreOrder(nodes, includeInactive);
    std::vector<T*> out;
    for (Node* n : nodes)
        for (T* t : n->GetComponents<T>()) out.push_back(t);
    return out;
}

template <class T>
T* Node::GetComponentInParent() const {
    for (const Node* n = this; n; n = n->parent_)
        if (auto* t = n->GetComponent<T>()) return t;
    return nullptr;
}

}  // namespace engine
