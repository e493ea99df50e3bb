/*
 * Lists the UI in drawing order and finds what a press reaches by walking the same lists
 * backwards, so the widget drawn last is tried first. Press relies on ButtonAt, which starts from
 * the widget found by WidgetAt.
 */
#include "engine/ui/ui_query.hpp"

#include <algorithm>

#include "engine/core/node.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_position.hpp"

namespace engine::ui {

namespace {
void Collect(const Node& n, const Canvas& owner, std::vector<Node*>& out) {
    if (!n.activeInHierarchy()) return;
    // The owner's own node must pass this test, since the walk starts there.
    if (auto* c = n.GetComponent<Canvas>(); c && c != &owner) return;
    out.push_back(const_cast<Node*>(&n));
    for (Node* child : n.children()) Collect(*child, owner, out);
}

// A disabled button falls through to the image test, so its node can still block what lies below.
bool TakesPress(const Node& n) {
    if (auto* b = n.GetComponent<Button>(); b && b->isActiveAndEnabled()) return true;
    auto* img = n.GetComponent<Image>();
    return img && img->isActiveAndEnabled() && img->raycastTarget;
}
}  // namespace

std::vector<Canvas*> ScreenCanvasesInDrawOrder(const World& world) {
    std::vector<Canvas*> out;
    for (Canvas* c : world.FindObjectsOfType<Canvas>())
        if (c->enabled() && c->isScreenSpace()) out.push_back(c);
    // The stable sort keeps the order of the world's list for canvases with equal sortingOrder.
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    return out;
}

std::vector<Node*> NodesInDrawOrder(const Canvas& canvas) {
    std::vector<Node*> out;
    Collect(canvas.node(), canvas, out);
    return out;
}

Node* WidgetAt(const World& world, Vector2 screenPoint) {
    auto canvases = ScreenCanvasesInDrawOrder(world);
    for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
        auto nodes = NodesInDrawOrder(**c);
        for (auto n = nodes.rbegin(); n != nodes.rend(); ++n) {
            if (!TakesPress(**n)) continue;
            auto* r = (*n)->GetComponent<RectPosition>();
            if (r && r->ContainsScreenPoint(screenPoint)) return *n;
        }
    }
    return nullptr;
}

Button* ButtonAt(const World& world, Vector2 screenPoint) {
    // The climb follows parents, not screen positions: an image with no button above it takes the
    // press and yields null, even if a button lies beneath it.
    for (Node* n = WidgetAt(world, screenPoint); n; n = n->parent())
        if (auto* b = n->GetComponent<Button>(); b && b->isActiveAndEnabled()) return b;
    return nullptr;
}

bool Press(const World& world, Vector2 screenPoint) {
    Button* b = ButtonAt(world, screenPoint);
    return b && b->Click();
}

}  // namespace engine::ui
