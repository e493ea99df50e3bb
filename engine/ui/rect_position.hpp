#pragma once
// The rectangle of a UI widget, laid out inside its parent's rectangle the usual way: anchors
// are fractions of the parent's rectangle, the pivot is a fraction of the widget's own rectangle,
// and the anchored position is the pivot's offset from the anchor point.
//
// The node's local position is where the widget really is (so tweens and copies move widgets
// like any node); the anchored position is read from it and written to it. Set anchors and
// pivot before the anchored position.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/ui_rect.hpp"

namespace engine {

class Canvas;

class RectPosition : public Behaviour<RectPosition> {
  public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100, 100};  // size beyond the anchors' span

    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(Vector2 p);
    void SetAnchoredX(float x) { SetAnchoredPosition({x, anchoredPosition().y}); }
    void SetAnchoredY(float y) { SetAnchoredPosition({anchoredPosition().x, y}); }

    // The widget's size in its parent's units, and its rectangle in its own local space
    // (the pivot sits at the origin).
    Vector2 size() const;
    UiRect rect() const;

    // The nearest canvas at or above this node, or null.
    Canvas* canvas() const;
    // The rectangle in that canvas's local space, with every scale, rotation and offset on the
    // way applied (the bounding box of the four corners).
    UiRect CanvasRect() const;
    // The rectangle in screen pixels (origin bottom-left, y up); empty when not on a
    // screen-space canvas.
    UiRect ScreenRect() const;
    bool ContainsScreenPoint(Vector2 screenPoint) const;

  private:
    // The anchor point in the parent's local space; zero without a parent rectangle.
    Vector2 AnchorReference() const;
};

// The rectangle that children of `node` are laid out in; false when the node has none
// (no RectPosition and no canvas).
bool ParentLayoutRect(const Node* node, UiRect& out);

}  // namespace engine
