#include "engine/ui/button.hpp"

#include "engine/core/log.hpp"
#include "engine/core/node.hpp"
#include "engine/core/observer.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/canvas.hpp"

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
}

namespace {

// Where a pending press waits: the outermost canvas above the button, which outlives the screens
// shown and hidden on it (the button itself when it stands on none). Presses waiting there are
// carried out in the order they came.
Component& PressKeeper(Button& b) {
    Component* keeper = &b;
    for (Node* n = &b.node(); n; n = n->parent())
        if (auto* c = n->GetComponent<Canvas>()) keeper = c;
    return *keeper;
}

}  // namespace

bool Button::Click() {
    if (!IsInteractable()) return false;
    if (Observer* o = world().observer()) o->Report("press", &node(), {{"button", node().name}});
    const uint64_t frame = world().frameCount();
    if (frame != shownInFrame_) {
        onClick.Invoke();
    } else if (!pressPending_ || frame > pressFrame_ + 1) {
        // One press per frame: a second before the first is carried out adds nothing.
        pressPending_ = true;
        pressFrame_ = frame;
        PressKeeper(*this).StartRoutine(CarryOutPress(Handle<Button>(this)), "CarryOutPress");
    }
    return true;
}

Routine Button::CarryOutPress(Handle<Button> button) {
    // Awaited between frames: the end of the next one.
    co_await EndOfFrame{};
    Button* b = button.get();
    if (!b || !b->pressPending_) co_return;
    b->pressPending_ = false;
    if (b->IsInteractable()) b->onClick.Invoke();
}

}  // namespace engine
