#pragma once
// While a subtree is being copied, every handle copied into the new components is tracked so
// that references into the source subtree can be pointed at the copy's counterparts afterwards.
#include <utility>
#include <vector>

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

    void Track(HandleBase* h) { handles_.push_back(h); }
    // Handles that die during the copy are mostly the latest made (temporaries): the search
    // starts from the end.
    void Untrack(HandleBase* h);
    void Map(const Object* from, const Object* to) { map_.emplace_back(from, to); }
    // Points every tracked handle whose target lies in the source subtree at the copy.
    void Remap();

  private:
    std::vector<HandleBase*> handles_;                          // in no particular order
    std::vector<std::pair<const Object*, const Object*>> map_;  // sorted by Remap
};

}  // namespace engine
