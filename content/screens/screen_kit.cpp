/*
 * Creates the nodes and components that the screen builders compose into panels. At and Fill make
 * the rectangles, Picture adds an image to an existing node, and Label, Press, Card, Panel and the
 * advert badge are layered on these. Model stands apart, as a mesh node without a rectangle.
 * Children keep the order of the calls, which matters to callers that find them by index.
 */
#include "content/screens/screen_kit.hpp"

#include <algorithm>

#include "content/sprites.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_position.hpp"
#include "engine/ui/text.hpp"
#include "game/services/ads_button.hpp"

namespace sugarloop::content {

using engine::Color;
using engine::Node;
using engine::Vector2;

Node* ScreenKit::At(Node* parent, std::string name, Vector2 anchor, Vector2 pos,
                    Vector2 size) const {
    Node* n = w.CreateNode(std::move(name), parent);
    auto* r = n->AddComponent<engine::RectPosition>();
    // Both anchors on one point make `sizeDelta` the widget's own size, whatever the parent
    // measures.
    r->anchorMin = r->anchorMax = anchor;
    r->sizeDelta = size;
    r->SetAnchoredPosition(pos);
    return n;
}

Node* ScreenKit::Fill(Node* parent, std::string name) const {
    Node* n = w.CreateNode(std::move(name), parent);
    auto* r = n->AddComponent<engine::RectPosition>();
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    // With the anchors on opposite corners, a zero delta means exactly the parent's size.
    r->sizeDelta = {0, 0};
    r->SetAnchoredPosition({0, 0});
    return n;
}

engine::Image* ScreenKit::Picture(Node* n, Color c, const engine::Sprite& sprite,
                                  bool takesPresses) const {
    auto* i = n->AddComponent<engine::Image>();
    i->color = c;
    i->SetSprite(sprite);
    // Off by default, so a decorative picture laid over a button is not itself a target for
    // presses.
    i->raycastTarget = takesPresses;
    return i;
}

engine::Text* ScreenKit::Label(Node* parent, std::string name, std::string text, int size,
                               Vector2 anchor, Vector2 pos, Vector2 box, Color color) const {
    Node* n = At(parent, std::move(name), anchor, pos, box);
    auto* t = n->AddComponent<engine::Text>();
    t->text = std::move(text);
    t->fontSize = size;
    t->bold = true;
    t->color = color;
    return t;
}

Node* ScreenKit::Press(Node* parent, std::string name, Vector2 anchor, Vector2 pos, Vector2 size,
                       engine::Component* target, std::string operation, std::string caption,
                       Color color, const engine::Sprite& sprite) const {
    Node* n = At(parent, std::move(name), anchor, pos, size);
    Picture(n, color, sprite, true);
    auto* b = n->AddComponent<engine::Button>();
    // Without a target or an operation the button is still created, but its click is bound to
    // nothing.
    if (target && !operation.empty()) b->onClick.AddBinding(target, std::move(operation));
    // The text is 0.4 of the height, capped at 60: a button 130 high gets 52, one 180 high gets 60
    // instead of 72. An empty caption creates no child, which leaves index 0 to the caller.
    if (!caption.empty())
        Label(n, "Caption", std::move(caption), static_cast<int>(std::min(size.y * 0.4f, 60.f)),
              {0.5f, 0.5f}, {0, 0}, size);
    return n;
}

Node* ScreenKit::AdvertBadge(Node* on, float scale) const {
    // Half over the corner, tilted a little, so that it reads as a tag stuck on the button.
    Node* mark = At(on, "AdMark", {1.f, 1.f}, {-50 * scale, -4 * scale}, {150, 75});
    // Scaling the node does not move its own anchor offset, so the offset above is multiplied by
    // hand: at 0.6 it becomes (-30, -2.4).
    mark->SetLocalScale({scale, scale, 1.f});
    mark->SetLocalEulerAngles({0, 0, -8});
    Picture(mark, Color::white(), sprites::advert);
    return mark;
}

Node* ScreenKit::AdvertMark(Node* button, engine::Button* press, float scale) const {
    Node* mark = AdvertBadge(button, scale);
    auto* offer = button->AddComponent<AdsButton>();
    engine::Button* own = button->GetComponent<engine::Button>();
    offer->ClickableButton = press ? press : own;
    // Only when another button takes the press does the one on `button` serve as the offer's icon.
    if (press && own != press) offer->AdIcon = own;
    return mark;
}

Node* ScreenKit::Panel(Node* parent, std::string name, bool overlay) const {
    Node* n = Fill(parent, std::move(name));
    Picture(n, overlay ? ScreenColors::overlay : ScreenColors::backdrop, {}, true);
    // Hidden before its children exist, so whatever is built under it later starts out of sight
    // while keeping its own active flag.
    n->SetActive(false);
    return n;
}

Node* ScreenKit::Card(Node* parent, std::string name, Vector2 anchor, Vector2 size) const {
    Node* n = At(parent, std::move(name), anchor, {0, 0}, size);
    Picture(n, ScreenColors::card);
    return n;
}

Node* ScreenKit::Model(Node* parent, std::string name, int primitive, engine::MaterialPtr material,
                       float size) const {
    Node* n = w.CreateNode(std::move(name), parent);
    n->SetLocalScale({size, size, size});
    n->SetLocalEulerAngles({-25.f, 20.f, 0.f});
    // The number is cast back unchecked, so callers must pass a valid PrimitiveType.
    n->AddComponent<engine::MeshRenderer>(static_cast<engine::PrimitiveType>(primitive),
                                          std::move(material));
    return n;
}

}  // namespace sugarloop::content
