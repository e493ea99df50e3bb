#pragma once
// What each decoration adds: to the donut's price, and to the run money (and its popup). The
// juice, cream and topping steps carry the score boost (scoreToAdd) on top; nothing lowers a
// price.
#include <array>

#include "game/state/game_constants.hpp"

namespace sugarloop {

enum class Decoration {
    BottomJuice,
    TopJuice,
    Cream,
    Cherry,
    Pine,
    Kivi,
    Bunties,
    Nuts,
    Strawberry,
    Sprinkles,
    Fry,
    Plate,
    ShapeChange,
};

struct DecorationPrice {
    int price;        // added to m_price
    int cash;         // added to the run money
    bool scoreBonus;  // the run money also gets scoreToAdd
};

inline constexpr std::array<DecorationPrice, 13> kDecorationPrices = {{
    {1, 1, true},   // BottomJuice
    {2, 2, true},   // TopJuice
    {2, 2, true},   // Cream
    {2, 2, true},   // Cherry
    {2, 2, true},   // Pine
    {2, 2, true},   // Kivi
    {1, 1, true},   // Bunties
    {2, 2, true},   // Nuts
    {2, 1, true},   // Strawberry: less money than price
    {1, 1, true},   // Sprinkles
    {1, 1, false},  // Fry
    {1, 1, false},  // Plate
    {1, 1, false},  // ShapeChange: the price lives on the replaced segment
}};

inline const DecorationPrice& PriceOf(Decoration d) {
    return kDecorationPrices[static_cast<size_t>(d)];
}

// The run-money step of a decoration now (with the current score boost).
inline int CashStep(Decoration d) {
    const DecorationPrice& p = PriceOf(d);
    return p.cash + (p.scoreBonus ? static_cast<int>(GameConstants::scoreToAdd) : 0);
}

}  // namespace sugarloop
