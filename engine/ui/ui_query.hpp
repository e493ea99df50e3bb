#pragma once
// What a front-end needs to draw the UI and to route a pointer press to a button.
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

class World;
class Node;
class Canvas;
class Button;

namespace ui {

// Active, enabled screen-space canvases, bottom first: by sorting order, then creation order.
std::vector<Canvas*> ScreenCanvasesInDrawOrder(const World& world);

// The canvas's active nodes in drawing order (parents before children, siblings in order),
// leaving out subtrees that belong to a nested canvas.
std::vector<Node*> NodesInDrawOrder(const Canvas& canvas);

// The topmost widget under a screen point that takes presses (a button, or an image marked as
// a raycast target), and the button that owns it (the widget's own or its nearest ancestor's);
// null when nothing there takes the press or no button owns it. Screen pixels, origin
// bottom-left, y up.
Node* WidgetAt(const World& world, Vector2 screenPoint);
Button* ButtonAt(const World& world, Vector2 screenPoint);

// A press at a screen point: clicks the button under it, if it can be clicked.
bool Press(const World& world, Vector2 screenPoint);

}  // namespace ui
}  // namespace engine
