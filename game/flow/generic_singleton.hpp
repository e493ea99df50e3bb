#pragma once
// Base of the components that exist exactly once for the whole process and survive scene loads.
#include <string>
#include <typeinfo>

#include "engine/app/application.hpp"
#include "engine/core/world.hpp"

namespace sugarloop {

template <class T>
class GenericSingletonClass : public engine::Behaviour<T> {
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
        instance_ = engine::Handle<T>(static_cast<const T*>(nullptr));
        T* created = n->AddComponent<T>();
        if (!instance_) instance_ = created;
        return created;
    }
    static bool HasInstance() { return static_cast<bool>(instance_); }
    static void ForgetInstance() { instance_ = nullptr; }

    void Awake() override {
        this->world().app().neverSleep = true;
        if (T* stored = instance_.get(); stored && stored != static_cast<T*>(this)) {
            this->world().Destroy(&this->node());
            return;
        }
        instance_ = static_cast<T*>(this);
        this->world().DontDestroyOnLoad(&this->node());
    }

private:
    static inline engine::Handle<T> instance_;
};

}  // namespace sugarloop
