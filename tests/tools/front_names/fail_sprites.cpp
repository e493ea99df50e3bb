// Pictures told apart by their sprites' names.
#include "engine/ui/image.hpp"

namespace front {

Shape ShapeOf(const engine::Image& image, engine::Image* other) {
    if (image.sprite == "coin") return Shape::Ring;              // expect-finding
    if (image.sprite.find("Render_") == 0) return Shape::Heart;  // expect-finding
    if (Contains(image.sprite, "lock")) return Shape::Padlock;   // expect-finding
    const std::string& s = image.sprite;
    if (s.starts_with("Border")) return Shape::Outline;  // expect-finding
    other->sprite = "coin";                              // expect-finding
    if (image.sprite.empty() && image.icon == engine::IconKind::Coin) return Shape::Ring;
    return Shape::Circle;
}

}  // namespace front
