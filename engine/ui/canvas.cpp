/*
 * Follows the screen size for a canvas and converts between screen pixels and canvas units centred
 * on the canvas. Awake and LateUpdate pass the input's screen size to SetScreenSize, which stores
 * it and re-places the widgets; scale, size and conversions are computed from the stored value on
 * demand.
 */
#include "engine/ui/canvas.hpp"

#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/node.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/rect_position.hpp"

namespace engine {

namespace {
// Lists parents before their children, the order in which SetScreenSize places them again.
void CollectRects(const Node& n, std::vector<RectPosition*>& out) {
    for (RectPosition* r : n.GetComponents<RectPosition>()) out.push_back(r);
    for (Node* c : n.children()) CollectRects(*c, out);
}
}  // namespace

void Canvas::Awake() {
    // Widgets laid out while the canvas slept keep their anchored offsets on the real screen.
    SetScreenSize(world().input().screenSize());
}

void Canvas::LateUpdate() {
    Vector2 s = world().input().screenSize();
    if (s != screen_) SetScreenSize(s);
}

void Canvas::SetScreenSize(Vector2 pixels) {
    if (pixels == screen_) return;
    if (!isScreenSpace()) {
        screen_ = pixels;
        return;
    }
    // Positions are stored on the nodes; re-derive them so that every widget keeps its offset
    // from its anchors while the canvas changes size.
    std::vector<RectPosition*> rects;
    CollectRects(node(), rects);
    std::vector<std::pair<RectPosition*, Vector2>> kept;
    kept.reserve(rects.size());
    // Offsets are all read before screen_ changes. The canvas's own rect is left out.
    for (RectPosition* r : rects)
        if (&r->node() != &node()) kept.emplace_back(r, r->anchoredPosition());
    screen_ = pixels;
    for (auto& [r, p] : kept) r->SetAnchoredPosition(p);
}

float Canvas::scaleFactor() const {
    if (!isScreenSpace()) return 1.f;
    // Falls back to 1, since the logarithms and the division in size() need positive values.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen_.x <= 0 ||
        screen_.y <= 0)
        return 1.f;
    // Blending logarithms makes opposite changes cancel: twice the reference width and half its
    // height give 1 + (-1 - 1) * 0.5 = 0, a factor of 1.
    float byWidth = std::log2(screen_.x / referenceResolution.x);
    float byHeight = std::log2(screen_.y / referenceResolution.y);
    float m = Mathf::Clamp01(matchWidthOrHeight);
    return std::exp2(byWidth + (byHeight - byWidth) * m);
}

Vector2 Canvas::size() const {
    if (isScreenSpace()) {
        float s = scaleFactor();
        return {screen_.x / s, screen_.y / s};
    }
    if (auto* r = node().GetComponent<RectPosition>()) return r->size();
    return {};
}

UiRect Canvas::localRect() const {
    if (!isScreenSpace())
        if (auto* r = node().GetComponent<RectPosition>()) return r->rect();
    Vector2 half = size() * 0.5f;
    return {Vector2{} - half, half};
}

// With a 1600 x 1200 screen and factor 2 the size is 800 x 600, so local (0, 0) maps to pixel
// (800, 600).
Vector2 Canvas::CanvasToScreen(Vector2 local) const {
    Vector2 half = size() * 0.5f;
    return (local + half) * scaleFactor();
}

Vector2 Canvas::ScreenToCanvas(Vector2 screen) const {
    return screen * (1.f / scaleFactor()) - size() * 0.5f;
}

}  // namespace engine
