#pragma once
// While a subtree is being copied, every handle copied into the new components is tracked so
// that references into the source subtree can be pointed at the copy's counterparts afterwards.
#include <unordered_map>
#include <unordered_set>

namespace engine {

class HandleBase;
class Object;

class CloneSession {
public:
    static inline thread_local CloneSession* current = nullptr;

    // Makes a session the current one while it lives.
    class Scope {
    public:
        explicit Scope(CloneSession& s) : previous_(current) { current = &s; }
        ~Scope() { current = previous_; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        CloneSession* previous_;
    };

    void Track(HandleBase* h) { handles_.insert(h); }
    void Untrack(HandleBase* h) { handles_.erase(h); }
    void Map(const Object* from, const Object* to) { map_[from] = to; }
    // Points every tracked handle whose target lies in the source subtree at the copy.
    void Remap();

private:
    std::unordered_set<HandleBase*> handles_;
    std::unordered_map<const Object*, const Object*> map_;
};

}  // namespace engine
