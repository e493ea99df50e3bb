#pragma once
// A pressable widget. Its click event calls named operations on components (bindings, copied
// along with the button and pointed at the copy's counterparts) and plain listeners.
#include <functional>
#include <string>
#include <vector>

#include "base/signal.hpp"
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/routine.hpp"

namespace engine {

struct OperationBinding {
    Handle<Component> target;
    std::string operation;
};

class ClickEvent {
  public:
    void AddBinding(Component* target, std::string operation);
    void AddListener(std::function<void()> listener);
    // Drops the listeners; bindings stay (they are part of the scene).
    void RemoveAllListeners() { listeners_.Clear(); }
    const std::vector<OperationBinding>& bindings() const { return bindings_; }
    size_t listenerCount() const { return listeners_.size(); }

    // Bindings in order, then listeners in order. A binding whose target is gone or lacks the
    // operation logs an error and the rest still run.
    void Invoke() const;

  private:
    std::vector<OperationBinding> bindings_;
    base::Signal<> listeners_;
};

// A press that arrives before any frame has run since the button was shown (its screen has not
// had its first tick, so what the screen shows may not be set up yet) is taken at once but
// carried out at the end of the next frame, after that frame's ticks and routines: it does what
// a press one frame later would, and nothing if the button is hidden or disabled by then. A hide
// and show in between (a screen set up again) keeps it, and such presses keep their order.
class Button : public Behaviour<Button> {
  public:
    bool interactable = true;
    ClickEvent onClick;

    // Whether a press would click it: active in the hierarchy, enabled and interactable.
    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
    // Clicks the button if it can be clicked; returns whether it was.
    bool Click();

    void OnEnable() override;

  private:
    static Routine CarryOutPress(Handle<Button> button);
    uint64_t shownInFrame_ = 0;
    uint64_t pressFrame_ = 0;
    bool pressPending_ = false;
};

}  // namespace engine
