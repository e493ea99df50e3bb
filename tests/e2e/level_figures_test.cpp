// The level table's design figures and the level rules, on small levels worked out by hand.
#include "app/level_table/level_figures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/level_table/level_rules.hpp"
#include "content/level_loader.hpp"

using namespace sugarloop;
using levels::FiguresOf;

namespace {

// A level 400 long with its end line at 300 around the given items.
content::LevelPlan Level(const std::string& items, const std::string& ending = "face") {
    std::string finish = ending == "face" ? R"({"kind": "face", "character": "Poppy", "z": 320})"
                                          : R"({"kind": "cake", "z": 320})";
    return content::ParseLevel(R"({"length": 400, "items": [)" + items +
                                   (items.empty() ? "" : ", ") +
                                   R"({"kind": "endline", "z": 300}, )" + finish + "]}",
                               "figures.json");
}

bool Mentions(const std::vector<std::string>& broken, const std::string& fragment) {
    return std::any_of(broken.begin(), broken.end(),
                       [&](const std::string& b) { return b.find(fragment) != std::string::npos; });
}

}  // namespace

TEST(LevelFigures, NarrowestGapIsTheWidestLaneLeftInTheTightestRow) {
    const struct {
        std::string items;
        float gap;
    } cases[] = {
        {"", 12.f},
        // A knife alone in the middle leaves 6 - 0.25 on either side.
        {R"({"kind": "knife", "x": 0, "z": 100})", 5.75f},
        // A knife at -3 and a knife sweeping 2 … 5 stand together: the lane between their edges.
        {R"({"kind": "knife", "x": -3, "z": 100},
            {"kind": "knife", "moveFrom": 5, "moveTo": 2, "z": 120})",
         (2.f - 0.25f) - (-3.f + 0.25f)},
        // The same two far apart along the track are two rows of their own.
        {R"({"kind": "knife", "x": -3, "z": 100},
            {"kind": "knife", "moveFrom": 5, "moveTo": 2, "z": 200})",
         2.f - 0.25f + 6.f},
        // A cube is 1.6 wide, a thief too; a drop and a sell zone as wide as they are set.
        {R"({"kind": "cube", "x": 3, "z": 100}, {"kind": "thief", "x": -3, "z": 110})",
         6.f - 2.f * 0.8f},
        {R"({"kind": "drop", "x": -2, "z": 100, "width": 4},
            {"kind": "sell", "x": 3, "z": 110, "width": 2})",
         2.f},
        // A shop's counter stands at x 2 … 5 on its side.
        {R"({"kind": "shop", "side": "left", "z": 100}, {"kind": "knife", "x": 2, "z": 100})",
         3.75f},
        // Hazards beyond the end line do not count.
        {R"({"kind": "knife", "x": 0, "z": 350})", 12.f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(FiguresOf(Level(c.items)).narrowestGap, c.gap, 1e-4) << c.items;
}

TEST(LevelFigures, HazardsAreCountedPerHundredUnitsOfRun) {
    const levels::LevelFigures f = FiguresOf(Level(R"(
        {"kind": "knife", "x": 0, "z": 50, "repeat": {"count": 3, "dz": 40}},
        {"kind": "shop", "z": 200}, {"kind": "thief", "x": 3, "z": 250},
        {"kind": "donut", "x": 0, "z": 20}, {"kind": "cash", "x": 0, "z": 30},
        {"kind": "knife", "x": 0, "z": 350})"));
    EXPECT_EQ(f.hazards, 5);
    EXPECT_FLOAT_EQ(f.runLength, 300);
    EXPECT_NEAR(f.hazardsPer100, 5.f / 3.f, 1e-4);
    EXPECT_NEAR(f.difficulty, f.hazardsPer100 + (12.f - f.narrowestGap) / 2.f, 1e-4);
}

// The price a plain donut reaches, by the kitchen's price table.
TEST(LevelFigures, TopPriceFollowsTheKitchen) {
    const std::string everyGate =
        R"({"kind": "gate", "type": "juice", "layer": "bottom", "materialIndex": 2, "z": 45, "width": 10},
           {"kind": "gate", "type": "fry", "z": 60, "width": 10},
           {"kind": "gate", "type": "juice", "layer": "top", "materialIndex": 0, "z": 75, "width": 10},
           {"kind": "gate", "type": "cream", "variant": 2, "z": 90, "width": 10},
           {"kind": "gate", "type": "topping", "topping": "strawberry", "z": 105, "width": 10},
           {"kind": "gate", "type": "plate", "z": 120, "width": 10})";
    const struct {
        std::string items, ending;
        int price;
    } cases[] = {
        {"", "face", 5},
        // 5, juice +1, fry +1, glaze +2, cream +2, strawberry +2, plate +1.
        {everyGate, "face", 14},
        // A full-width shape gate cannot be missed: the new donut is worth 1 + 2 when made and 2
        // for its frame and juice holder plus one per shown decoration (plate, cream, strawberry),
        // as the every-gate fixture of the simulator tests works out: 8.
        {everyGate +
             R"(, {"kind": "gate", "type": "shape", "shapeIndex": 3, "z": 135, "width": 10})",
         "face", 8},
        // A narrow one is passed by.
        {everyGate +
             R"(, {"kind": "gate", "type": "shape", "shapeIndex": 3, "x": 3, "z": 135, "width": 2})",
         "face", 14},
        // Toppings and cream need a filled donut; sprinkles do not; the glaze needs frying.
        {R"({"kind": "gate", "type": "topping", "topping": "cherry", "z": 50, "width": 10},
            {"kind": "gate", "type": "cream", "z": 60, "width": 10},
            {"kind": "gate", "type": "juice", "layer": "top", "materialIndex": 0, "z": 70, "width": 10},
            {"kind": "gate", "type": "topping", "topping": "sprinkles", "z": 80, "width": 10})",
         "face", 6},
        // Every cream and plate gate adds again; a topping only once.
        {R"({"kind": "gate", "type": "juice", "layer": "bottom", "materialIndex": 2, "z": 40, "width": 10},
            {"kind": "gate", "type": "cream", "z": 50, "width": 10, "repeat": {"count": 3, "dz": 10}},
            {"kind": "gate", "type": "topping", "topping": "pine", "z": 90, "width": 10, "repeat": {"count": 2, "dz": 10}})",
         "face", 6 + 3 * 2 + 2},
        // Gates side by side: the donut takes the better one.
        {R"({"kind": "gate", "type": "juice", "layer": "bottom", "materialIndex": 2, "z": 40, "width": 10},
            {"kind": "gate", "type": "topping", "topping": "bunties", "x": -2.5, "z": 60, "width": 5},
            {"kind": "gate", "type": "topping", "topping": "kivi", "x": 2.5, "z": 60, "width": 5})",
         "face", 6 + 2},
        // Dough from the press is worth 1 and the oven turns it into a decorated donut again.
        {R"({"kind": "gate", "type": "shape", "shapeIndex": 7, "z": 40, "width": 10},
            {"kind": "gate", "type": "shape", "shapeIndex": 6, "z": 60, "width": 10},
            {"kind": "gate", "type": "juice", "layer": "bottom", "materialIndex": 2, "z": 80, "width": 10})",
         "face", 6},
        // The cake pays only filled donuts.
        {R"({"kind": "gate", "type": "plate", "z": 40, "width": 10})", "cake", 0},
        {R"({"kind": "gate", "type": "plate", "z": 40, "width": 10},
            {"kind": "gate", "type": "juice", "layer": "bottom", "materialIndex": 2, "z": 60, "width": 10})",
         "cake", 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FiguresOf(Level(c.items, c.ending)).topPrice, c.price) << c.items;
}

TEST(LevelFigures, KindsTellSweepingHazardsAndGateLayersApart) {
    const auto kinds = FiguresOf(Level(R"(
        {"kind": "knife", "x": 0, "z": 50}, {"kind": "knife", "moveFrom": -5, "moveTo": -2, "z": 80},
        {"kind": "cube", "moveFrom": 5, "moveTo": 2, "z": 100},
        {"kind": "gate", "type": "juice", "layer": "top", "materialIndex": 0, "z": 120},
        {"kind": "sell", "x": 4, "z": 140}, {"kind": "customer", "z": 280})"))
                           .kinds;
    EXPECT_EQ(kinds, (std::set<std::string>{"knife", "sweeping knife", "sweeping cube",
                                            "glaze gate", "sell zone", "customer"}));
}

TEST(LevelRules, DesignRulesCatchRepeatsMirrorsCrowdedIntroductionsAndFallingDifficulty) {
    const content::LevelPlan first = Level(R"({"kind": "donut", "x": 1, "z": 20},
        {"kind": "gate", "type": "juice", "layer": "bottom", "materialIndex": 2, "z": 60})");
    const content::LevelPlan knives = Level(R"({"kind": "knife", "x": 3, "z": 100},
        {"kind": "knife", "x": -3, "z": 110})");
    const content::LevelPlan calm = Level(R"({"kind": "knife", "x": 5, "z": 100})");
    const content::LevelPlan crowded = Level(R"({"kind": "knife", "x": 3, "z": 100},
        {"kind": "cube", "x": -3, "z": 200}, {"kind": "thief", "x": -4, "z": 250})");
    const content::LevelPlan hazardous = Level(R"({"kind": "knife", "x": 3, "z": 100})");

    const struct {
        std::vector<content::LevelPlan> regular;
        int index;
        std::string fragment;  // empty: no rule broken
    } cases[] = {
        {{first, knives}, 0, ""},
        {{first, knives}, 1, ""},
        {{hazardous}, 0, "without hazards"},
        {{first, knives, content::Mirrored(knives)}, 2, "a mirror of"},
        {{first, knives, knives}, 2, "the same design as"},
        {{first, crowded}, 1, "introduces cube, knife, thief together"},
        {{first, knives, calm}, 2, "falls from"},
    };
    for (const auto& c : cases) {
        content::LevelCatalog cat;
        cat.regular = c.regular;
        for (size_t i = 0; i < cat.regular.size(); ++i)
            cat.regular[i].name = "L" + std::to_string(i);
        const auto broken = levels::CheckDesign(cat, false, c.index);
        if (c.fragment.empty())
            EXPECT_TRUE(broken.empty()) << c.index << ": " << (broken.empty() ? "" : broken[0]);
        else
            EXPECT_TRUE(Mentions(broken, c.fragment)) << c.index << " lacks " << c.fragment;
    }

    // A bonus level may bring one kind the first levels have not taught, not two.
    content::LevelCatalog withBonus;
    withBonus.regular = {first, knives};
    withBonus.bonus = {Level(R"({"kind": "magnet", "z": 50}, {"kind": "unicorn", "z": 100})"),
                       Level(R"({"kind": "magnet", "z": 50}, {"kind": "knife", "x": 4, "z": 90})")};
    EXPECT_TRUE(
        Mentions(levels::CheckDesign(withBonus, true, 0), "magnet, unicorn, more than one"));
    EXPECT_TRUE(levels::CheckDesign(withBonus, true, 1).empty());
    EXPECT_EQ(levels::Introduced(withBonus, true, 1), (std::set<std::string>{"magnet"}));
}

TEST(LevelRules, RunRulesAskForAWinInTheRightTime) {
    levels::LevelRun won;
    won.outcome = "finish";
    won.runSeconds = 40;
    won.bestPrice = 9;
    won.moneyAtFinish = 1000;
    levels::LevelRun lost = won, short_ = won, long_ = won, empty = won;
    lost.outcome = "obstacle";
    lost.moneyAtFinish = 0;
    short_.runSeconds = 22;
    long_.runSeconds = 46;
    empty.bestPrice = 0;
    const std::vector<unsigned long long> seeds = {7, 8, 9};
    EXPECT_TRUE(levels::CheckRuns(4, false, {won, won}, {}, seeds).empty());
    EXPECT_TRUE(Mentions(levels::CheckRuns(4, false, {won, lost}, {}, seeds),
                         "seed 8: the bot does not win"));
    EXPECT_TRUE(
        Mentions(levels::CheckRuns(4, false, {short_}, {}, seeds), "lasts 22.0 s, not 25 to 45"));
    EXPECT_TRUE(
        Mentions(levels::CheckRuns(12, false, {long_}, {}, seeds), "lasts 46.0 s, not 25 to 45"));
    EXPECT_TRUE(levels::CheckRuns(3, false, {short_}, {}, seeds).empty());
    EXPECT_TRUE(Mentions(levels::CheckRuns(1, false, {won}, {}, seeds), "not 15 to 25"));
    EXPECT_TRUE(Mentions(levels::CheckRuns(9, false, {empty}, {}, seeds), "empty at the finish"));

    // A hard level may be lost now and then, not more than once in three runs; a teaching level
    // or a bonus level never.
    EXPECT_TRUE(
        levels::CheckRuns(levels::kFirstHardLevel, false, {won, lost, won}, {}, seeds).empty());
    EXPECT_TRUE(
        Mentions(levels::CheckRuns(levels::kFirstHardLevel, false, {lost, lost, won}, {}, seeds),
                 "the bot loses 2 of 3 runs, more than one in three"));
    EXPECT_TRUE(
        Mentions(levels::CheckRuns(levels::kFirstHardLevel - 1, false, {won, lost, won}, {}, seeds),
                 "seed 8: the bot does not win"));
    EXPECT_TRUE(Mentions(levels::CheckRuns(20, true, {won, lost, won}, {}, seeds),
                         "seed 8: the bot does not win"));
}

TEST(LevelRules, NeverSteeringMustEarnClearlyLessThanTheBot) {
    const auto runs = [](std::vector<int> money) {
        std::vector<levels::LevelRun> out;
        for (int m : money) {
            levels::LevelRun r;
            r.outcome = m > 0 ? "finish" : "obstacle";
            r.runSeconds = 30;
            r.bestPrice = 6;
            r.moneyAtFinish = m;
            out.push_back(r);
        }
        return out;
    };
    const std::vector<unsigned long long> seeds = {1, 2};
    EXPECT_DOUBLE_EQ(levels::MeanMoney(runs({1000, 0})), 500);
    EXPECT_DOUBLE_EQ(levels::MeanMoney({}), 0);
    const struct {
        int level;
        bool bonus;
        std::vector<int> bot, straight;
        bool broken;
    } cases[] = {
        {5, false, {1000, 1000}, {899, 899}, false},
        {5, false, {1000, 1000}, {900, 900}, true},     // 90 % is too much
        {5, false, {1000, 1000}, {1000, 800}, true},    // the mean counts, not the best run
        {5, false, {1000, 1000}, {1200, 0}, false},     // one crash costs the mean half
        {12, false, {2000, 0}, {950, 950}, true},       // a lost bot run lowers the bar
        {1, false, {1000, 1000}, {1000, 1000}, false},  // the first level teaches: no steering
        {5, true, {1000, 1000}, {1000, 1000}, false},   // a bonus level is a treat
    };
    for (const auto& c : cases) {
        const auto broken =
            levels::CheckRuns(c.level, c.bonus, runs(c.bot), runs(c.straight), seeds);
        EXPECT_EQ(Mentions(broken, "never steering earns"), c.broken)
            << c.level << " " << c.straight[0] << "/" << c.straight[1];
    }
    EXPECT_TRUE(
        Mentions(levels::CheckRuns(5, false, runs({1000, 1000}), runs({950, 950}), seeds),
                 "never steering earns 950, 95 % of the bot's 1000 (it must stay under 90 %)"));
}
