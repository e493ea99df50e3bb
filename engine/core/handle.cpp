/*
 * Keeps handles honest about the objects they watch: an object's destruction flips the token its
 * handles share, and handles made during a clone session register with it so that Remap can point
 * them at the copies.
 */
#include "engine/core/handle.hpp"

#include "engine/core/clone_session.hpp"

namespace engine {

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
        // A dead handle may still hold an address found in the map, so it is left alone.
        if (it != map_.end() && h->alive()) h->Repoint(it->second);
    }
}

void HandleBase::ThrowDead() { throw DeadHandleError("use of a handle to a destroyed or absent object"); }

}  // namespace engine
