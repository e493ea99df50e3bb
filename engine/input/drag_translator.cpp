/*
 * Adds the frame's drag and steering axis into one sideways move. A press decides whether its drag
 * counts, and that verdict stands until the next press; the axis is never blocked.
 */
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
    float width = in.screenSize().x;
    // 270 pixels across a 1080-pixel screen at sensitivity 10 gives 2.5 units.
    float dx = width > 0 && !blocked_ ? in.dragDelta().x / width * sensitivity : 0.f;
    dx += in.steerAxis() * axisSpeed * world().frameDuration();
    if (dx == 0) return;
    node().Translate({dx, 0, 0});
}

}  // namespace engine
