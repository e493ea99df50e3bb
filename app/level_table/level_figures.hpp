#pragma once
// What a level asks of the player, read from its plan alone: how many hazards it packs into the
// track, the narrowest lane left between hazards that stand together, the best price a donut can
// reach through its gates, and which kinds of item it uses. The level table prints them next to
// what the bot did, and the level rules check that they rise from one level to the next.
#include <set>
#include <string>
#include <vector>

#include "content/level_plan.hpp"

namespace sugarloop::levels {

// Hazards closer than this along the track stand together: a chain of nine donuts (3.5 units
// apart) meets them at once, so they must leave one lane between them.
inline constexpr float kRowWindow = 30.f;

// The kinds of item a level teaches, each introduced on its own before it is mixed with others.
// Sweeping knives and cubes are kinds of their own; the finish items are not counted.
std::string KindOf(const content::LevelItem& item);

struct LevelFigures {
    float runLength = 0;      // from the start to the end line
    int hazards = 0;          // knives, cubes, drops, thieves, shops and sell zones
    float hazardsPer100 = 0;  // per 100 units of run length
    float narrowestGap = 0;   // widest free lane across the floor in the tightest row of hazards
    int topPrice = 0;         // best price a plain donut reaches through the gates (the cake
                              // ending pays only filled donuts)
    std::set<std::string> kinds;  // KindOf of every item before the end line
    // One number to read the steps by: hazards per 100 units, plus half of what the tightest row
    // takes from the floor's width.
    float difficulty = 0;
};

LevelFigures FiguresOf(const content::LevelPlan& level);

// How a plain donut's price and record change through one gate (the price table of the kitchen).
struct DonutState {
    bool bottomJuice = false, topJuice = false, nuts = false, strawberry = false, cream = false,
         bunties = false, sprinkles = false, cherry = false, banana = false, pine = false,
         plate = false;
    bool filled = false, baked = false, dough = false;
    int price = 5;  // a plain donut: 1, and 2 visible children counted twice
    auto operator<=>(const DonutState&) const = default;
};
DonutState ThroughGate(DonutState d, const content::LevelItem& gate);

}  // namespace sugarloop::levels
