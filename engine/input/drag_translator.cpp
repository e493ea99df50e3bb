#include "engine/input/drag_translator.hpp"

#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/ui_query.hpp"

namespace engine {

void DragTranslator::Update() {
    const Input& in = world().input();
    if (in.GetMouseButtonDown(0)) {
        const Node* widget = ui::WidgetAt(world(), in.pointerPosition());
        const Node* surface = dragSurface.get();
        blocked_ = widget && !(surface && (widget == surface || widget->IsChildOf(surface)));
    }
    float dx = in.dragDelta().x;
    float width = in.screenSize().x;
    if (blocked_ || dx == 0 || width <= 0) return;
    node().Translate({dx / width * sensitivity, 0, 0});
}

}  // namespace engine
