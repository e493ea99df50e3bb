/*
 * Turns each frame's drag pixels into a node translation: 108 pixels on a 1080-wide screen at
 * sensitivity 10 give 1 unit.
 */
#include "engine/input/drag_translator.hpp"

#include "engine/core/node.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"

namespace engine {

void DragTranslator::Update() {
    const Input& in = world().input();
    float dx = in.dragDelta().x;
    float width = in.screenSize().x;
    if (dx == 0 || width <= 0) return;
    node().Translate({dx / width * sensitivity, 0, 0});
}

}  // namespace engine
