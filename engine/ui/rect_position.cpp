/*
 * Works out widget rectangles from the tree on demand. Sizes come from ParentLayoutRect on the
 * parent, which may call rect() there, so the recursion climbs until it meets a canvas or a node
 * without a rectangle. Nothing is cached, so results follow the current anchors and transforms.
 * Canvas and screen rectangles build on the local one.
 */
#include "engine/ui/rect_position.hpp"

#include <algorithm>

#include "engine/core/node.hpp"
#include "engine/ui/canvas.hpp"

namespace engine {

// On a node with both components the canvas wins. When the result is false, out is left untouched.
bool ParentLayoutRect(const Node* node, UiRect& out) {
    if (!node) return false;
    if (auto* c = node->GetComponent<Canvas>()) {
        out = c->localRect();
        return true;
    }
    if (auto* r = node->GetComponent<RectPosition>()) {
        out = r->rect();
        return true;
    }
    return false;
}

Vector2 RectPosition::AnchorReference() const {
    UiRect p;
    if (!ParentLayoutRect(node().parent(), p)) return {};
    Vector2 s = p.size();
    Vector2 lo{p.min.x + s.x * anchorMin.x, p.min.y + s.y * anchorMin.y};
    Vector2 hi{p.min.x + s.x * anchorMax.x, p.min.y + s.y * anchorMax.y};
    // With spread anchors the pivot picks the point between them: lo.x -50, hi.x 50 and pivot.x
    // 0.25 give -25.
    return {lo.x + (hi.x - lo.x) * pivot.x, lo.y + (hi.y - lo.y) * pivot.y};
}

Vector2 RectPosition::anchoredPosition() const {
    Vector3 l = node().localPosition();
    return Vector2{l.x, l.y} - AnchorReference();
}

void RectPosition::SetAnchoredPosition(Vector2 p) {
    Vector2 at = AnchorReference() + p;
    Vector3 l = node().localPosition();
    node().SetLocalPosition({at.x, at.y, l.z});
}

Vector2 RectPosition::size() const {
    if (auto* c = node().GetComponent<Canvas>(); c && c->isScreenSpace()) return c->size();
    UiRect p;
    if (!ParentLayoutRect(node().parent(), p)) return sizeDelta;
    Vector2 s = p.size();
    // With spread anchors sizeDelta is a difference: anchors 0 and 1 in a parent 600 wide with
    // sizeDelta.x -40 give 560.
    return {s.x * (anchorMax.x - anchorMin.x) + sizeDelta.x,
            s.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
}

UiRect RectPosition::rect() const {
    if (auto* c = node().GetComponent<Canvas>(); c && c->isScreenSpace()) return c->localRect();
    Vector2 s = size();
    Vector2 lo{-s.x * pivot.x, -s.y * pivot.y};
    return {lo, lo + s};
}

Canvas* RectPosition::canvas() const {
    return node().GetComponentInParent<Canvas>();
}

UiRect RectPosition::CanvasRect() const {
    UiRect r = rect();
    Canvas* c = canvas();
    if (!c || &c->node() == &node()) return r;
    const Node& cn = c->node();
    Vector2 corners[4] = {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}};
    UiRect out;
    for (int i = 0; i < 4; ++i) {
        Vector3 w = node().TransformPoint({corners[i].x, corners[i].y, 0});
        Vector3 l = cn.InverseTransformPoint(w);
        Vector2 p{l.x, l.y};
        // The first corner seeds the box; starting from the zero rectangle would stretch it to the
        // origin.
        if (i == 0) {
            out = {p, p};
        } else {
            out.min = {std::min(out.min.x, p.x), std::min(out.min.y, p.y)};
            out.max = {std::max(out.max.x, p.x), std::max(out.max.y, p.y)};
        }
    }
    return out;
}

UiRect RectPosition::ScreenRect() const {
    Canvas* c = canvas();
    if (!c || !c->isScreenSpace()) return {};
    UiRect r = CanvasRect();
    return {c->CanvasToScreen(r.min), c->CanvasToScreen(r.max)};
}

bool RectPosition::ContainsScreenPoint(Vector2 screenPoint) const {
    Canvas* c = canvas();
    // ScreenRect gives a zero rectangle off a screen canvas, and that would still contain (0, 0),
    // hence the checks first.
    return c && c->isScreenSpace() && ScreenRect().Contains(screenPoint);
}

}  // namespace engine
