/*
 * Gives the HUD and screen builders one shared set of constant sprites, each pairing a string name
 * with an icon kind. Screens pass them to their picture helpers, as the win screen does with the
 * coin and the pointer. Being inline, each is a single object across every source file that
 * includes this header.
 */
#pragma once
// The sprites of the HUD and the screens: the name each goes by and the icon the window draws.
#include <array>

#include "engine/ui/sprite.hpp"

namespace sugarloop::content::sprites {

using engine::IconKind;
using engine::Sprite;

inline const Sprite coin{"coin", IconKind::Coin};
inline const Sprite gift{"gift", IconKind::Gift};
inline const Sprite giftBox{"gift_box", IconKind::GiftBox};
inline const Sprite giftLid{"gift_lid", IconKind::GiftLid};
inline const Sprite settings{"settings", IconKind::Gear};
inline const Sprite store{"store", IconKind::StoreBag};
inline const Sprite pen{"pen", IconKind::Pen};
inline const Sprite close{"close", IconKind::Close};
inline const Sprite magnet{"magnet", IconKind::Magnet};
inline const Sprite shield{"shield", IconKind::Shield};
inline const Sprite speed{"speed", IconKind::Speed};
inline const Sprite score{"score", IconKind::Score};
// The string need not match the identifier: this one goes by "hand", and padlock, advert, pointer
// and the two switches differ too, so search for both when renaming.
inline const Sprite finger{"hand", IconKind::Finger};
inline const Sprite padlock{"lock", IconKind::Padlock};
inline const Sprite advert{"play_ad", IconKind::AdvertBadge};
inline const Sprite pointer{"arrow_down", IconKind::PointerDown};
inline const Sprite heart{"heart", IconKind::Heart};
inline const Sprite star{"star", IconKind::Star};
inline const Sprite ring{"ring", IconKind::Ring};
inline const Sprite frame{"frame", IconKind::Frame};
inline const Sprite switchOn{"toggle_on", IconKind::SwitchOn};
inline const Sprite switchOff{"toggle_off", IconKind::SwitchOff};

// Store items (item 0 is the starting one; the variant of item k is k - 1).
inline const std::array<Sprite, 6> shapeItems = {
    Sprite{"Shape_Classic", IconKind::ShapeClassic}, Sprite{"Shape_Heart", IconKind::ShapeHeart},
    Sprite{"Shape_Star", IconKind::ShapeStar},       Sprite{"Shape_Octa", IconKind::ShapeOcta},
    Sprite{"Shape_Square", IconKind::ShapeSquare},   Sprite{"Shape_Ring", IconKind::ShapeRing}};
// Position is the item number, so reordering entries changes which item an index means: index 3 is
// Hand_Alien, variant 2. A seventh entry needs the array size raised, or it will not compile.
inline const std::array<Sprite, 6> handItems = {
    Sprite{"Hand_Glove", IconKind::HandGlove}, Sprite{"Hand_Gold", IconKind::HandGold},
    Sprite{"Hand_Robot", IconKind::HandRobot}, Sprite{"Hand_Alien", IconKind::HandAlien},
    Sprite{"Hand_Candy", IconKind::HandCandy}, Sprite{"Hand_Ice", IconKind::HandIce}};

}  // namespace sugarloop::content::sprites
