#include "engine/ui/button.hpp"

#include "engine/core/log.hpp"
#include "engine/core/node.hpp"
#include "engine/core/observer.hpp"
#include "engine/core/world.hpp"

namespace engine {

void ClickEvent::AddBinding(Component* target, std::string operation) {
    bindings_.push_back({Handle<Component>(target), std::move(operation)});
}

void ClickEvent::AddListener(std::function<void()> listener) {
    listeners_.Add(std::move(listener));
}

void ClickEvent::Invoke() const {
    // Copies: a callback may change this event or destroy its button.
    auto bindings = bindings_;
    const base::Signal<> listeners = listeners_;
    for (auto& b : bindings) {
        if (Component* c = b.target.get())
            c->SendOperation(b.operation);
        else
            Log::Error("click binding '{}' points at a destroyed or missing component",
                       b.operation);
    }
    listeners.Raise();
}

bool Button::Click() {
    if (!IsInteractable()) return false;
    if (Observer* o = world().observer()) o->Report("press", &node(), {{"button", node().name}});
    onClick.Invoke();
    return true;
}

}  // namespace engine
