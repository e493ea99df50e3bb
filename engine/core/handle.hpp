#pragma once
// Handles: the only way to keep a node or component across frames. A handle to a destroyed
// object compares equal to null; using it through -> or * is a checked error (DeadHandleError).
// There is no implicit conversion to a raw pointer: get() says so where one is wanted.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace engine {

struct Lifetime {
    bool alive = true;
};

class DeadHandleError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

// Base of nodes and components: carries the lifetime token that handles watch. The tokens sit
// side by side in a pool in creation order (slab_pool.hpp). An object keeps a plain pointer to
// its token, which owns itself (through `self`) until the object goes, so the object spends one
// pointer on it, and handles share the token for as long as they need it.
class Object {
  public:
    Object() : life_(NewLifetime()) {}
    Object(const Object&) : life_(NewLifetime()) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object();
    bool IsAlive() const { return life_->alive; }
    const std::shared_ptr<Lifetime>& lifetime() const { return life_->self; }

  private:
    friend class World;
    friend class SceneTree;
    struct Token : Lifetime {
        std::shared_ptr<Lifetime> self;
    };
    static Token* NewLifetime();
    Token* life_;
};

// Every handle made while a subtree is being copied (however it is made: copied, moved, or made
// empty and assigned later) is tracked, so that the copy's references can be remapped.
class HandleBase {
  public:
    HandleBase() { Track(); }
    explicit HandleBase(const Object* o)
        : obj_(const_cast<Object*>(o)), life_(o ? o->lifetime() : nullptr) {
        Track();
    }
    HandleBase(const HandleBase& o);
    HandleBase(HandleBase&& o) noexcept;
    HandleBase& operator=(const HandleBase& o) = default;
    HandleBase& operator=(HandleBase&& o) noexcept = default;
    ~HandleBase();

    bool alive() const { return life_ && life_->alive; }
    Object* object() const { return alive() ? obj_ : nullptr; }
    // Re-point to another object (used when a copied subtree's references are remapped).
    void Repoint(const Object* o) {
        obj_ = const_cast<Object*>(o);
        life_ = o ? o->lifetime() : nullptr;
    }
    Object* rawTarget() const { return obj_; }

  protected:
    [[noreturn]] static void ThrowDead();
    void Track();
    Object* obj_ = nullptr;
    std::shared_ptr<Lifetime> life_;
};

template <class T>
class Handle : public HandleBase {
  public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(const T* p) : HandleBase(static_cast<const Object*>(p)) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Handle(const Handle<U>& o) : HandleBase(o) {}

    T* get() const { return alive() ? static_cast<T*>(obj_) : nullptr; }
    T* operator->() const {
        if (!alive()) ThrowDead();
        return static_cast<T*>(obj_);
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return alive(); }

    template <class U>
    Handle<U> As() const {
        return Handle<U>(dynamic_cast<U*>(get()));
    }

    friend bool operator==(const Handle& a, std::nullptr_t) { return !a.alive(); }
    friend bool operator==(const Handle& a, const Handle& b) { return a.get() == b.get(); }
    friend bool operator==(const Handle& a, const T* b) { return a.get() == b; }
};

}  // namespace engine
