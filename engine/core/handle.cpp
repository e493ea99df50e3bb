/*
 * Gives each object a pooled lifetime token and keeps handles known to the clone session while one
 * is current. Handle constructors track their own address and the destructor removes it, so the
 * session holds no address of a dead handle when Remap walks the list.
 */
#include "engine/core/handle.hpp"

#include <algorithm>
#include <functional>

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
        // Only single blocks are pooled. deallocate makes the same choice from n, so each block
        // returns to where it came from.
        if (n != 1) return static_cast<T*>(::operator new(n * sizeof(T)));
        return static_cast<T*>(PoolOf<T>().Allocate(sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept {
        if (n != 1) return ::operator delete(p);
        PoolOf<T>().Free(p, sizeof(T));
    }
    template <class U>
    bool operator==(const PooledAllocator<U>&) const {
        return true;
    }
};
}  // namespace

Object::Token* Object::NewLifetime() {
    auto token = std::allocate_shared<Token>(PooledAllocator<Token>());
    Token* raw = token.get();
    // The token now owns itself, which keeps it alive after this function returns. raw is taken
    // first because the move empties token.
    raw->self = std::move(token);
    return raw;
}

// The token lets go of itself: it goes now, or with the last handle that watches it.
Object::~Object() {
    life_->alive = false;
    // Moved to a local first, so the token is destroyed as that local goes, not while its own
    // member is being reset.
    std::shared_ptr<Lifetime> last = std::move(life_->self);
}

void HandleBase::Track() {
    if (auto* s = CloneSession::current) s->Track(this);
}
HandleBase::HandleBase(const HandleBase& o) : obj_(o.obj_), life_(o.life_) {
    Track();
}
// The source keeps obj_ but loses life_, so it reads as dead.
HandleBase::HandleBase(HandleBase&& o) noexcept : obj_(o.obj_), life_(std::move(o.life_)) {
    Track();
}
HandleBase::~HandleBase() {
    if (auto* s = CloneSession::current) s->Untrack(this);
}
void CloneSession::Untrack(HandleBase* h) {
    for (size_t i = handles_.size(); i-- > 0;)
        if (handles_[i] == h) {
            handles_[i] = handles_.back();
            handles_.pop_back();
            return;
        }
}

void CloneSession::Remap() {
    // An object mapped twice goes to its latest copy.
    std::stable_sort(map_.begin(), map_.end(),
                     [](const auto& a, const auto& b) { return std::less<>()(a.first, b.first); });
    for (HandleBase* h : handles_) {
        const Object* target = h->rawTarget();
        // Finds the entry just past the target's last one. With A to A1, A to A2 and B to B1, a
        // search for A lands on B, and one step back gives A2.
        auto it = std::upper_bound(
            map_.begin(), map_.end(), target,
            [](const Object* t, const auto& e) { return std::less<>()(t, e.first); });
        if (it == map_.begin() || (--it)->first != target || !h->alive()) continue;
        h->Repoint(it->second);
    }
}

void HandleBase::ThrowDead() {
    throw DeadHandleError("use of a handle to a destroyed or absent object");
}

}  // namespace engine
