#pragma once
// One object of the code built on the engine, owned by a world and destroyed with it. The engine
// never looks inside: it only keeps the object and tells its type apart from others.
#include <memory>
#include <stdexcept>

namespace engine {

class UserState {
  public:
    // The object of type T, made with its default constructor the first time it is asked for.
    // Asking for another type than the one held is a checked error.
    template <class T>
    T& Get() {
        if (!object_) {
            object_ = Owned(new T(), [](void* p) { delete static_cast<T*>(p); });
            type_ = &kTag<T>;
        }
        if (type_ != &kTag<T>) throw std::logic_error("the world's user state has another type");
        return *static_cast<T*>(object_.get());
    }
    bool empty() const { return !object_; }

  private:
    template <class T>
    static constexpr char kTag = 0;
    using Owned = std::unique_ptr<void, void (*)(void*)>;
    Owned object_{nullptr, [](void*) {}};
    const void* type_ = nullptr;
};

}  // namespace engine
