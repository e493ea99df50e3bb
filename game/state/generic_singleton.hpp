#pragma once
// Base of the components that exist exactly once for the whole process and survive scene loads.
#include "engine/app/application.hpp"
#include "engine/core/world.hpp"
#include "game/state/game_constants.hpp"

namespace sugarloop {

// Base: the component class T derives from through this one (an interface it implements).
template <class T, class Base = engine::Component>
class GenericSingletonClass : public engine::Behaviour<T, Base> {
  public:
    // The single T: the stored one, else an active one found in the scene, else a new node.
    static T* Instance() {
        if (T* t = instance_.get()) return t;
        auto& world = engine::World::Current();
        if (T* found = world.FindObjectOfType<T>()) {
            instance_ = found;
            return found;
        }
        engine::Node* n = world.CreateNode(T::kNodeName);
        instance_ = nullptr;
        T* created = n->AddComponent<T>();
        instance_.Claim(created);
        return created;
    }
    static bool HasInstance() { return static_cast<bool>(instance_); }
    static void ForgetInstance() { instance_ = nullptr; }

    void Awake() override {
        this->world().app().neverSleep = true;
        if (!instance_.Claim(static_cast<T*>(this))) {
            this->world().Destroy(&this->node());
            return;
        }
        this->world().DontDestroyOnLoad(&this->node());
    }

  private:
    static inline InstanceOf<T> instance_;
};

}  // namespace sugarloop
