#pragma once
// A sprite as the game holds it: the name the game's rules go by (the unlock screen tells the won
// variant by it) and the picture the window draws for it. The picture is data that content puts
// on the sprite, so that a front-end never reads meaning into a name.
#include <cstdint>
#include <string>
#include <utility>

namespace engine {

// The pictures of the game's icon set. `None` draws a plain disc of the image's colour.
enum class IconKind : uint8_t {
    None,
    Coin,
    Cash,
    // Donut shapes: the classic ring and the five to unlock.
    ShapeClassic,
    ShapeHeart,
    ShapeStar,
    ShapeOcta,
    ShapeSquare,
    ShapeRing,
    // Hands on the chain: the starting glove and the five to unlock.
    HandGlove,
    HandGold,
    HandRobot,
    HandAlien,
    HandCandy,
    HandIce,
    // The pointing hand of the hints and the tutorial.
    Finger,
    Gift,
    GiftBox,  // the daily prize's box without its lid
    GiftLid,  // its lid with the bow, twice as wide as high
    Gear,
    Padlock,
    Close,
    Play,
    AdvertBadge,  // a gold tag with a play mark and "AD", twice as wide as high
    PointerDown,
    Magnet,
    Shield,
    Speed,
    Score,
    StoreBag,
    Pen,
    Heart,
    Star,
    Ring,
    Frame,      // a rounded outline round a whole widget
    SwitchOn,   // a switch saying "ON", twice as wide as high
    SwitchOff,  // the same saying "OFF"
    Count
};

struct Sprite {
    std::string name;
    IconKind icon = IconKind::None;

    Sprite() = default;
    // A sprite known only by its name draws as a plain disc.
    Sprite(std::string n, IconKind k = IconKind::None) : name(std::move(n)), icon(k) {}
    Sprite(const char* n, IconKind k = IconKind::None) : name(n), icon(k) {}
    bool empty() const { return name.empty() && icon == IconKind::None; }
};

}  // namespace engine
