#include "engine/input/drag_translator.hpp"

#include "engine/core/node.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"

namespace engine {

void DragTranslator::Update() {
    const Input& in = world().input();
    float width = in.screenSize().x;
    float dx = width > 0 ? in.dragDelta().x / width * sensitivity : 0.f;
    dx += in.steerAxis() * axisSpeed * world().frameDuration();
    if (dx == 0) return;
    node().Translate({dx, 0, 0});
}

}  // namespace engine
