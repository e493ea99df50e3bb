#include "engine/core/handle.hpp"

#include "engine/core/clone_session.hpp"
#include "engine/core/slab_pool.hpp"

namespace engine {

namespace {
// Hands shared_ptr's control blocks out of the pool of their type.
template <class T>
struct PooledAllocator {
    using value_type = T;
    PooledAllocator() = default;
    template <class U>
    PooledAllocator(const PooledAllocator<U>&) {}
    T* allocate(size_t n) {
        if (n != 1) return static_cast<T*>(::operator new(n * sizeof(T)));
        return static_cast<T*>(PoolOf<T>().Allocate(sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept {
        if (n != 1) return ::operator delete(p, n * sizeof(T));
        PoolOf<T>().Free(p, sizeof(T));
    }
    template <class U>
    bool operator==(const PooledAllocator<U>&) const { return true; }
};
}  // namespace

std::shared_ptr<Lifetime> Object::NewLifetime() {
    return std::allocate_shared<Lifetime>(PooledAllocator<Lifetime>());
}

Object::~Object() { life_->alive = false; }

void HandleBase::Track() {
    if (auto* s = CloneSession::current) s->Track(this);
}
HandleBase::HandleBase(const HandleBase& o) : obj_(o.obj_), life_(o.life_) { Track(); }
HandleBase::HandleBase(HandleBase&& o) noexcept : obj_(o.obj_), life_(std::move(o.life_)) { Track(); }
HandleBase::~HandleBase() {
    if (auto* s = CloneSession::current) s->Untrack(this);
}
void CloneSession::Remap() {
    for (HandleBase* h : handles_) {
        auto it = map_.find(h->rawTarget());
        if (it != map_.end() && h->alive()) h->Repoint(it->second);
    }
}

void HandleBase::ThrowDead() { throw DeadHandleError("use of a handle to a destroyed or absent object"); }

}  // namespace engine
