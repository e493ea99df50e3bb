#pragma once
// Components: behaviour attached to nodes. Derive game components from Behaviour<T> so that
// Instantiate can copy them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/slab_pool.hpp"

namespace engine {

class Node;
class World;
class BoxVolume;

// The named operations of a component: plain calls and routines, declared once per instance.
class Operations {
  public:
    void Call(std::string name, std::function<void()> fn) {
        calls_.push_back({std::move(name), std::move(fn)});
    }
    void Routine(std::string name, std::function<engine::Routine()> fn) {
        routines_.push_back({std::move(name), std::move(fn)});
    }
    const std::function<void()>* FindCall(std::string_view name) const;
    const std::function<engine::Routine()>* FindRoutine(std::string_view name) const;
    bool empty() const { return calls_.empty() && routines_.empty(); }

  private:
    std::vector<std::pair<std::string, std::function<void()>>> calls_;
    std::vector<std::pair<std::string, std::function<engine::Routine()>>> routines_;
};

// The callbacks that the loop calls on every active component in a pass.
struct TickCallbacks {
    static constexpr unsigned kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4, kApplicationPause = 8;
    static constexpr unsigned kAll = 15;
};

class Component : public Object {
  public:
    Component() = default;
    Component(const Component& o) : Object(o), enabled_(o.enabled_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override;

    // The node it sits on. Checked like a handle: a component without a live node (never
    // attached, or its node already destroyed) throws DeadHandleError.
    Node& node() const {
        if (!node_ || !nodeAlive_) ThrowNoNode();
        return *node_;
    }
    // Read from the component itself, without a visit to its node: every tick asks for it.
    World& world() const {
        if (!node_ || !nodeAlive_) ThrowNoNode();
        return *world_;
    }
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }
    std::string typeName() const;  // the readable class name, for log lines

    // Lifecycle, called by the engine.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(BoxVolume& other) {}
    virtual void OnTriggerExit(BoxVolume& other) {}
    virtual void OnApplicationPause(bool paused) {}

    virtual std::unique_ptr<Component> Clone() const = 0;

    // The callbacks of the loop's passes this class overrides (TickCallbacks bits), so that the
    // passes skip components that have nothing to do there. The default claims them all.
    virtual unsigned OverriddenTickCallbacks() const { return TickCallbacks::kAll; }

    // Named operations.
    virtual void DeclareOperations(Operations& ops) {}
    bool HasOperation(std::string_view name);
    // Runs a named call, or starts a named routine. Unknown names log an error; returns false.
    bool SendOperation(std::string_view name);

    // Timed routines owned by this component.
    RoutineId StartRoutine(Routine routine, std::string name = {});
    RoutineId StartRoutine(std::string_view name);  // a declared routine; 0 if unknown
    void StopRoutine(RoutineId id);
    void StopRoutine(std::string_view name);
    void StopAllRoutines();

    // Delayed calls of declared call operations, by name. Unlike routines they go on while the
    // component is disabled or its node inactive; they end with the component or CancelInvoke.
    void Invoke(std::string_view name, float delaySeconds);
    void InvokeRepeating(std::string_view name, float delaySeconds, float repeatSeconds);
    void CancelInvoke();
    void CancelInvoke(std::string_view name);
    bool IsInvoking(std::string_view name) const;

  private:
    friend class Node;
    friend class World;
    friend class Scheduler;
    friend class SceneTree;
    friend class PassLists;
    friend class SceneManager;
    // Declared when first asked for, or as the scene loads (so that asking in play allocates
    // nothing); empty for most components.
    const Operations& operations();
    [[noreturn]] void ThrowNoNode() const;
    void SetNode(Node* node);

    // What every tick reads comes first, after the lifetime token; a component of the base
    // class takes a cache line, so that a small one of a class derived from it takes little more.
    Node* node_ = nullptr;
    World* world_ = nullptr;           // node_'s world
    uint32_t routineCount_ = 0;        // routines it owns that have not ended
    uint32_t invokeCount_ = 0;         // delayed calls it owns that have not ended
    uint32_t passIndex_ = UINT32_MAX;  // its place in the pass lists; none while unregistered
    bool nodeAlive_ = false;           // node_ is alive: cleared as the scene tree kills it
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool pendingDestroy_ = false;
    bool enabledCallbackState_ = false;  // OnEnable ran without a matching OnDisable
    bool retiring_ = false;              // taken into a round of destruction, to die in it
    bool opsDeclared_ = false;
    uint8_t tickCallbacks_ = 0;        // OverriddenTickCallbacks(), read once
    std::unique_ptr<Operations> ops_;  // null when it declares none
};

namespace detail {

// Which tick callbacks T, or a base of T below Component, overrides. One that T hides (a private
// or protected override) counts as overridden.
template <class T>
constexpr unsigned OverriddenTickCallbacks() {
    unsigned bits = 0;
    if constexpr (requires { &T::FixedUpdate; }) {
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>)
            bits |= TickCallbacks::kFixedUpdate;
    } else {
        bits |= TickCallbacks::kFixedUpdate;
    }
    if constexpr (requires { &T::Update; }) {
        if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>)
            bits |= TickCallbacks::kUpdate;
    } else {
        bits |= TickCallbacks::kUpdate;
    }
    if constexpr (requires { &T::LateUpdate; }) {
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>)
            bits |= TickCallbacks::kLateUpdate;
    } else {
        bits |= TickCallbacks::kLateUpdate;
    }
    if constexpr (requires { &T::OnApplicationPause; }) {
        if constexpr (!std::is_same_v<decltype(&T::OnApplicationPause), void (Component::*)(bool)>)
            bits |= TickCallbacks::kApplicationPause;
    } else {
        bits |= TickCallbacks::kApplicationPause;
    }
    return bits;
}

}  // namespace detail

// Components of each class are made in a pool of their own (slab_pool.hpp), side by side in
// creation order.
template <class Derived, class Base = Component>
class Behaviour : public Base {
  public:
    using Base::Base;
    static void* operator new(std::size_t size) { return PoolOf<Derived>().Allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept {
        PoolOf<Derived>().Free(p, size);
    }
    // Over-aligned classes are not pooled. The global deletes are called unsized: clang does not
    // declare the sized ones unless sized deallocation is switched on.
    static void* operator new(std::size_t size, std::align_val_t a) {
        return ::operator new(size, a);
    }
    static void operator delete(void* p, std::size_t size, std::align_val_t a) noexcept {
        ::operator delete(p, a);
    }

    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    // A class derived further without Behaviour of its own may override anything.
    unsigned OverriddenTickCallbacks() const override {
        if (typeid(*this) != typeid(Derived)) return TickCallbacks::kAll;
        return detail::OverriddenTickCallbacks<Derived>();
    }
};

}  // namespace engine
