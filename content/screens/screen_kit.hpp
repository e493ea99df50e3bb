#pragma once
// Widget helpers for the screens between the runs: anchored rectangles, pictures, labels,
// buttons bound to named operations, and full-screen panels. Sizes are canvas units of the
// portrait reference (1080 x 1920); anchors keep each widget in its place as the window changes.
#include <string>

#include "content/palette.hpp"
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/node.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/sprite.hpp"

namespace engine {
class Button;
class Image;
class Text;
class RectPosition;
class MeshRenderer;
}  // namespace engine

namespace sugarloop::content {

// Colours of the screens.
namespace ScreenColors {
// Dark enough that nothing under a screen reads through it (the start hint among them).
inline constexpr engine::Color backdrop{0.15f, 0.06f, 0.19f, 0.975f};
inline constexpr engine::Color overlay{0.08f, 0.03f, 0.1f, 0.985f};
inline constexpr engine::Color card{1.f, 0.93f, 0.97f, 1.f};
inline constexpr engine::Color ink{0.35f, 0.12f, 0.32f, 1.f};
inline constexpr engine::Color gold{1.f, 0.82f, 0.25f, 1.f};
inline constexpr engine::Color go{0.36f, 0.82f, 0.42f, 1.f};
inline constexpr engine::Color advert{0.25f, 0.62f, 1.f, 1.f};
inline constexpr engine::Color quiet{0.62f, 0.55f, 0.68f, 1.f};
inline constexpr engine::Color danger{0.95f, 0.35f, 0.38f, 1.f};
}  // namespace ScreenColors

struct ScreenKit {
    engine::World& w;
    const Palette& p;

    // A widget anchored at one point of its parent.
    engine::Node* At(engine::Node* parent, std::string name, engine::Vector2 anchor,
                     engine::Vector2 pos, engine::Vector2 size) const;
    // A widget covering its parent.
    engine::Node* Fill(engine::Node* parent, std::string name) const;
    engine::Image* Picture(engine::Node* n, engine::Color c, const engine::Sprite& sprite = {},
                           bool takesPresses = false) const;
    engine::Text* Label(engine::Node* parent, std::string name, std::string text, int size,
                        engine::Vector2 anchor = {0.5f, 0.5f}, engine::Vector2 pos = {},
                        engine::Vector2 box = {600, 100},
                        engine::Color color = engine::Color::white()) const;
    // A pressable picture whose click runs a named operation of `target`.
    engine::Node* Press(engine::Node* parent, std::string name, engine::Vector2 anchor,
                        engine::Vector2 pos, engine::Vector2 size, engine::Component* target,
                        std::string operation, std::string caption, engine::Color color,
                        const engine::Sprite& sprite = {}) const;
    // Makes `button` a rewarded-advert offer: the advert badge on it, and pressable only while a
    // rewarded advert is ready. `press` is the button that takes the press when it is not the one
    // on `button` itself.
    engine::Node* AdvertMark(engine::Node* button, engine::Button* press = nullptr,
                             float scale = 1.f) const;
    // The advert badge alone: a gold tag with a play mark and "AD" over the top-right corner of
    // `on`, `scale` times its full size.
    engine::Node* AdvertBadge(engine::Node* on, float scale = 1.f) const;
    // A full-screen panel with a backdrop that takes every press; hidden until shown. An overlay
    // (a panel over another screen) hides what lies below more.
    engine::Node* Panel(engine::Node* parent, std::string name, bool overlay = false) const;
    // A rounded card in the middle of a panel.
    engine::Node* Card(engine::Node* parent, std::string name, engine::Vector2 anchor,
                       engine::Vector2 size) const;
    // A 3D preview drawn on the canvas: a primitive of `size` canvas units, tilted to show its
    // shape.
    engine::Node* Model(engine::Node* parent, std::string name, int primitive,
                        engine::MaterialPtr material, float size) const;
};

}  // namespace sugarloop::content
