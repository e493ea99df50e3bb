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

void Button::OnEnable() {
    shownInFrame_ = world().frameCount();
    // Hiding stopped the routine that carries a pending press out; it still comes due.
    if (pressPending_ && shownInFrame_ <= pressFrame_ + 1)
        StartRoutine(ClickNextFrame(), "ClickNextFrame");
    else
        pressPending_ = false;
}

bool Button::Click() {
    if (!IsInteractable()) return false;
    if (Observer* o = world().observer()) o->Report("press", &node(), {{"button", node().name}});
    if (world().frameCount() != shownInFrame_) {
        onClick.Invoke();
    } else if (!pressPending_) {
        // One press per frame: a second before the first is carried out adds nothing.
        pressPending_ = true;
        pressFrame_ = world().frameCount();
        StartRoutine(ClickNextFrame(), "ClickNextFrame");
    }
    return true;
}

Routine Button::ClickNextFrame() {
    co_await NextFrame{};
    if (!pressPending_) co_return;  // carried out already
    pressPending_ = false;
    if (IsInteractable()) onClick.Invoke();
}

}  // namespace engine
