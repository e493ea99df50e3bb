/*
 * Checks that ParseLevel turns level JSON into a LevelPlan with the right values, and that bad
 * input raises a LevelError whose message says where the fault lies. Level supplies a valid file
 * around the item under test, and ErrorOf reduces a parse to its error text, so most rejections
 * are rows in a table of JSON and expected message fragments. Further tests cover repeat
 * expansion, mirroring, inclusive bounds and the limits on size, item count and nesting. Two tests
 * go through LoadLevelFile to check that errors name the path.
 */
#include "content/level_loader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sugarloop::content;

namespace {

// A valid level around one extra item (or none).
std::string Level(const std::string& item = "", const std::string& top = "") {
    // This donut is item 0, so the item passed in becomes item 1, the index the error tests look
    // for. The endline and the face ending make the level complete, which means an extra endline
    // or ending counts as a second one.
    std::string items = R"({"kind": "donut", "x": 1, "z": 10})";
    if (!item.empty()) items += ",\n" + item;
    items += R"(, {"kind": "endline", "z": 150}, {"kind": "face", "character": "Squid", "z": 165})";
    // The top text goes straight in front of "name", so it must end with a comma of its own.
    return "{" + top + R"("name": "Test", "length": 200, "items": [)" + items + "]}";
}

// Returns the message of the LevelError, or an empty string when the level is accepted. An
// exception of another type is not caught here and fails the test that called it.
std::string ErrorOf(const std::string& json) {
    try {
        // The first rule is the number of donut materials, so a juice gate may use materialIndex 0
        // to 9 here and 10 is the first one refused.
        ParseLevel(json, "broken.json", LevelRules{10, 8});
    } catch (const LevelError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

// Nothing in this level repeats, so an item's index in the plan is its place in the list below,
// counted from 0. The face ending is left out because a level takes exactly one ending and this
// one uses the cake.
TEST(LevelLoader, ReadsEveryKindOfItem) {
    const std::string json = R"({"name": "All", "length": 400, "items": [
        {"kind": "donut", "x": -1, "z": 10, "shape": 3, "decorations": ["cherry", "plate"]},
        {"kind": "cash", "x": 2, "z": 20},
        {"kind": "gate", "type": "juice", "layer": "top", "materialIndex": 4, "x": -2.5, "z": 30, "width": 5},
        {"kind": "gate", "type": "cream", "variant": 3, "z": 40},
        {"kind": "gate", "type": "fry", "z": 50},
        {"kind": "gate", "type": "plate", "z": 60},
        {"kind": "gate", "type": "shape", "shapeIndex": 6, "tag": "Gate_Starry", "z": 70},
        {"kind": "gate", "type": "topping", "topping": "kivi", "z": 80},
        {"kind": "gate", "type": "topping", "topping": 2, "z": 85},
        {"kind": "knife", "moveFrom": -4, "moveTo": -1, "period": 3, "z": 90},
        {"kind": "cube", "x": 3, "z": 100},
        {"kind": "drop", "x": 2, "z": 110, "width": 3, "length": 6},
        {"kind": "shop", "side": "left", "z": 120},
        {"kind": "sell", "x": 4, "z": 130, "dir": "forward"},
        {"kind": "thief", "x": -3, "z": 140},
        {"kind": "magnet", "z": 150},
        {"kind": "swing", "item": "cash", "posX": -4, "l": 8, "t": 5, "rotate": true, "z": 160},
        {"kind": "unicorn", "x": 1, "z": 170},
        {"kind": "customer", "side": "left", "z": 300},
        {"kind": "endline", "z": 320},
        {"kind": "cake", "z": 335}
    ]})";
    LevelPlan s = ParseLevel(json, "all.json");
    ASSERT_EQ(s.items.size(), 21u);
    EXPECT_EQ(s.name, "All");
    EXPECT_EQ(s.source, "all.json");
    EXPECT_FLOAT_EQ(s.length, 400);
    EXPECT_TRUE(s.cakeEnding());

    const LevelItem& donut = s.items[0];
    EXPECT_EQ(donut.shape, 3);
    EXPECT_EQ(donut.decorations, (std::vector<std::string>{"cherry", "plate"}));
    EXPECT_FLOAT_EQ(donut.x, -1);

    const LevelItem& top = s.items[2];
    EXPECT_EQ(top.gate, GateKind::Juice);
    // The "top" layer is turned into the child index 5 during parsing. The gate has no tag in the
    // JSON, so "Gate_Juice" further down is the default for its type.
    EXPECT_EQ(top.childIndex, 5);
    EXPECT_EQ(top.materialIndex, 4);
    EXPECT_EQ(top.tag, "Gate_Juice");
    EXPECT_FLOAT_EQ(top.width, 5);
    EXPECT_EQ(s.items[3].creamIndex, 3);
    EXPECT_EQ(s.items[6].shapeIndex, 6);
    EXPECT_EQ(s.items[6].tag, "Gate_Starry");
    // A topping can be given by name or by number. The name is looked up, here "kivi" to 6, while
    // a number is taken as the child index itself.
    EXPECT_EQ(s.items[7].childIndex, 6);  // kivi
    EXPECT_EQ(s.items[8].childIndex, 2);  // nuts by number

    const LevelItem& knife = s.items[9];
    EXPECT_TRUE(knife.moving);
    EXPECT_FLOAT_EQ(knife.moveFrom, -4);
    EXPECT_FLOAT_EQ(knife.moveTo, -1);
    EXPECT_FLOAT_EQ(knife.period, 3);
    // A cube without moveFrom and moveTo stands still.
    EXPECT_FALSE(s.items[10].moving);
    EXPECT_FLOAT_EQ(s.items[11].length, 6);
    // Sides are stored as signs along x: "left" is -1, and the "forward" direction of a sell zone
    // is 0.
    EXPECT_EQ(s.items[12].side, -1);
    EXPECT_EQ(s.items[13].side, 0);
    EXPECT_EQ(s.items[16].swingItem, SwingItem::Cash);
    EXPECT_TRUE(s.items[16].swingRotation);
    EXPECT_FLOAT_EQ(s.items[16].swingLength, 8);
    EXPECT_EQ(s.items[18].side, -1);
}

// ParseLevel expands a repeat into separate items. The count includes the original, so 3 gives
// three items and not four, and copy k lies k times dx and dz away from the first.
TEST(LevelLoader, RepeatPlacesCopiesAlongTheTrack) {
    LevelPlan s = ParseLevel(
        Level(R"({"kind": "cash", "x": -2, "z": 20, "repeat": {"count": 3, "dx": 1, "dz": 5}})"),
        "r.json");
    std::vector<std::pair<float, float>> cash;
    for (const LevelItem& i : s.items)
        if (i.kind == ItemKind::Cash) cash.emplace_back(i.x, i.z);
    // Comparing floats exactly works here because these whole numbers have no rounding error. Copy
    // 2 is at x -2 + 2 x 1 = 0 and z 20 + 2 x 5 = 30.
    EXPECT_EQ(cash, (std::vector<std::pair<float, float>>{{-2, 20}, {-1, 25}, {0, 30}}));
}

// Mirroring negates x and the side. A sweep keeps its direction in time, so -5 to -2 becomes 5 to
// 2 with the ends not swapped. A swing stores its left end and a length, so its new left end is
// the negated old right end: -(-5 + 4) = 1.
TEST(LevelLoader, MirroringSwapsLeftAndRight) {
    LevelPlan s = ParseLevel(Level(R"({"kind": "knife", "moveFrom": -5, "moveTo": -2, "z": 40},
        {"kind": "shop", "side": "right", "z": 50},
        {"kind": "swing", "posX": -5, "l": 4, "z": 60})"),
                             "m.json");
    LevelPlan m = Mirrored(s);
    EXPECT_FLOAT_EQ(m.items[0].x, -1);
    EXPECT_FLOAT_EQ(m.items[1].moveFrom, 5);
    EXPECT_FLOAT_EQ(m.items[1].moveTo, 2);
    EXPECT_EQ(m.items[2].side, -1);
    EXPECT_FLOAT_EQ(m.items[3].posX,
                    1);  // the swing from -5 over 4 becomes the swing from 1 over 4
}

// Each bad file is rejected with the file, the item (index and kind) and the field in the message.
TEST(LevelLoader, RejectsBadFilesNamingFileItemAndField) {
    // Each row is a whole file and the fragments its message must contain. Rows usually break one
    // rule, so that another check cannot answer first. Some depend on sums: a donut at z 190 with
    // three copies 6 apart ends at 202, past the length of 200, and a swing from 2 over 10 ends at
    // 12, past the floor's edge at 6. The rows that expect "found 2" add an endline or a cake to
    // the one Level already supplies, and the last two are written out in full because they need a
    // missing or misplaced ending.
    const struct {
        std::string json;
        std::vector<std::string> fragments;
    } cases[] = {
        {"{", {"broken.json", "not valid JSON"}},
        {"[1, 2]", {"broken.json", "JSON object"}},
        {R"({"items": []})", {"broken.json", "field \"length\"", "missing"}},
        {R"({"length": 200})", {"field \"items\"", "missing"}},
        {R"({"length": 20, "items": []})", {"field \"length\"", "outside"}},
        {Level("", R"("speed": 3, )"), {"field \"speed\"", "unknown field"}},
        {Level(R"({"x": 1, "z": 20})"), {"item 1", "field \"kind\"", "missing"}},
        {Level(R"({"kind": "banana", "z": 20})"),
         {"item 1 (banana)", "field \"kind\"", "not one of"}},
        {Level(R"({"kind": "cash", "x": 1})"), {"item 1 (cash)", "field \"z\"", "missing"}},
        {Level(R"({"kind": "cash", "z": 250})"), {"item 1 (cash)", "field \"z\"", "outside"}},
        {Level(R"({"kind": "cash", "z": 20, "x": 9})"),
         {"item 1 (cash)", "field \"x\"", "outside"}},
        {Level(R"({"kind": "cash", "z": "far"})"),
         {"item 1 (cash)", "field \"z\"", "must be a number"}},
        {Level(R"({"kind": "cash", "z": 20, "colour": 2})"),
         {"item 1 (cash)", "field \"colour\"", "unknown field"}},
        {Level(R"({"kind": "gate", "z": 20})"), {"item 1 (gate)", "field \"type\"", "missing"}},
        {Level(R"({"kind": "gate", "type": "paint", "z": 20})"),
         {"item 1 (gate)", "field \"type\"", "\"paint\""}},
        {Level(
             R"({"kind": "gate", "type": "juice", "layer": "bottom", "materialIndex": 10, "z": 20})"),
         {"item 1 (gate)", "field \"materialIndex\"", "10", "GameManager.donutMaterials"}},
        {Level(
             R"({"kind": "gate", "type": "juice", "layer": "bottom", "materialIndex": -1, "z": 20})"),
         {"item 1 (gate)", "field \"materialIndex\"", "GameManager.donutMaterials"}},
        {Level(
             R"({"kind": "gate", "type": "juice", "layer": "bottom", "materialIndex": 1.5, "z": 20})"),
         {"field \"materialIndex\"", "whole number"}},
        {Level(R"({"kind": "gate", "type": "juice", "layer": "bottom", "z": 20})"),
         {"item 1 (gate)", "field \"materialIndex\"", "missing"}},
        {Level(
             R"({"kind": "gate", "type": "juice", "layer": "side", "materialIndex": 2, "z": 20})"),
         {"field \"layer\"", "\"side\""}},
        {Level(R"({"kind": "gate", "type": "fry", "materialIndex": 2, "z": 20})"),
         {"item 1 (gate)", "field \"materialIndex\"", "only for juice gates"}},
        {Level(R"({"kind": "gate", "type": "cream", "variant": 4, "z": 20})"),
         {"field \"variant\"", "outside"}},
        {Level(R"({"kind": "gate", "type": "shape", "shapeIndex": 8, "z": 20})"),
         {"field \"shapeIndex\"", "outside"}},
        {Level(R"({"kind": "gate", "type": "shape", "shapeIndex": 7, "tag": "Heart", "z": 20})"),
         {"field \"tag\"", "Gate_Heart"}},
        {Level(R"({"kind": "gate", "type": "topping", "topping": "chilli", "z": 20})"),
         {"field \"topping\"", "\"chilli\"", "kivi"}},
        {Level(R"({"kind": "gate", "type": "topping", "topping": 8, "z": 20})"),
         {"field \"topping\"", "outside"}},
        {Level(R"({"kind": "gate", "type": "plate", "width": 0, "z": 20})"),
         {"field \"width\"", "outside"}},
        {Level(R"({"kind": "knife", "moveFrom": -3, "z": 20})"),
         {"item 1 (knife)", "field \"moveTo\"", "missing"}},
        {Level(R"({"kind": "knife", "x": 1, "moveFrom": -3, "moveTo": 3, "z": 20})"),
         {"item 1 (knife)", "field \"x\"", "moveFrom"}},
        {Level(R"({"kind": "cube", "period": 2, "z": 20})"),
         {"item 1 (cube)", "field \"period\"", "moving"}},
        {Level(R"({"kind": "shop", "side": "middle", "z": 20})"),
         {"item 1 (shop)", "field \"side\""}},
        {Level(R"({"kind": "sell", "dir": "up", "z": 20})"), {"item 1 (sell)", "field \"dir\""}},
        {Level(R"({"kind": "swing", "item": "knife", "z": 20})"),
         {"item 1 (swing)", "field \"item\""}},
        {Level(R"({"kind": "swing", "posX": 2, "l": 10, "z": 20})"),
         {"item 1 (swing)", "field \"l\"", "leaves the floor"}},
        {Level(R"({"kind": "donut", "decorations": ["glitter"], "z": 20})"),
         {"item 1 (donut)", "field \"decorations\"", "glitter"}},
        {Level(R"({"kind": "donut", "shape": 9, "z": 20})"),
         {"item 1 (donut)", "field \"shape\"", "outside"}},
        {Level(R"({"kind": "donut", "z": 190, "repeat": {"count": 3, "dz": 6}})"),
         {"item 1 (donut)", "field \"repeat\"", "off the floor"}},
        {Level(R"({"kind": "donut", "z": 20, "repeat": {"count": 0}})"),
         {"item 1 (donut)", "field \"repeat.count\""}},
        {Level(R"({"kind": "face", "character": "Elmo", "z": 190})"),
         {"item 1 (face)", "field \"character\"", "Poppy"}},
        {Level(R"({"kind": "endline", "z": 180})"),
         {"field \"items\"", "exactly one endline, found 2"}},
        {Level(R"({"kind": "cake", "z": 180})"),
         {"field \"items\"", "exactly one ending", "found 2"}},
        {R"({"length": 200, "items": [{"kind": "endline", "z": 100}]})",
         {"field \"items\"", "exactly one ending"}},
        {R"({"length": 200, "items": [{"kind": "endline", "z": 100}, {"kind": "cake", "z": 90}]})",
         {"field \"items\"", "beyond the endline"}},
    };
    for (const auto& c : cases) {
        const std::string message = ErrorOf(c.json);
        // An accepted file has no message to search, so the test stops here and prints the JSON
        // that got through. The fragment checks below do not stop it, so one run can show several
        // missing fragments.
        ASSERT_FALSE(message.empty()) << "accepted: " << c.json;
        for (const std::string& f : c.fragments)
            EXPECT_NE(message.find(f), std::string::npos) << message << "\n  lacks: " << f;
    }
}

// Numbers that cannot be kept, files that would expand beyond what a scene can build, and sweeps
// that leave the floor are refused like any other bad field.
TEST(LevelLoader, RejectsNumbersAndExpansionsThatCannotBeBuilt) {
    // Six repeats of 200 would make 1200 items. The donut and the first four repeats come to 801,
    // so the fifth one, item 5, is where the total passes 1000 and the one the message must name.
    // Its last copy lies at z 20 + 199 x 0.5 = 119.5, on the floor, so only the item limit is
    // broken.
    std::string manyRepeats;
    for (int i = 0; i < 6; ++i)
        manyRepeats += std::string(i ? ", " : "") +
                       R"({"kind": "cash", "z": 20, "repeat": {"count": 200, "dz": 0.5}})";
    // Twelve lists inside one another, deeper than the parser accepts. Twelve pairs of brackets
    // add few bytes, so the size limit plays no part.
    std::string deep = "0";
    for (int i = 0; i < 12; ++i) deep = "[" + deep + "]";
    // The rows go from numbers that fit no type to plans that are too big or leave the floor. 1e39
    // fits a double but not a float, and 1e400 fits neither. A dz of 1e39 is refused even with a
    // count of 1, where no copy would use it. The long comment has 300 x 1024 = 307200 bytes
    // against a limit of 262144. In the last rows copies are counted from 0: the knife's copy 2
    // ends at 5 + 2 x 0.6 = 6.2, the cube's copy 1 at -4 - 2.5 = -6.5, and the swing's copy 1 at
    // -6 + 2 + 11 = 7.
    const struct {
        std::string json;
        std::vector<std::string> fragments;
    } cases[] = {
        // Too large for a float: the copies would lie at infinity or at NaN.
        {Level(R"({"kind": "cash", "z": 20, "repeat": {"count": 1, "dz": 1e39}})"),
         {"broken.json", "item 1 (cash)", "field \"repeat.dz\"", "1e+39 is outside"}},
        {Level(R"({"kind": "cash", "z": 20, "repeat": {"count": 3, "dx": -1e39}})"),
         {"item 1 (cash)", "field \"repeat.dx\"", "outside"}},
        {Level(R"({"kind": "cash", "z": 20, "x": 1e39})"),
         {"item 1 (cash)", "field \"x\"", "outside"}},
        // Too large for a double: the JSON reader itself refuses it.
        {Level(R"({"kind": "cash", "z": 1e400})"),
         {"broken.json", "item 1 (cash)", "field \"z\"", "number overflow"}},
        {Level(R"({"kind": "donut", "z": 20, "repeat": {"count": 2, "dz": -1e400}})"),
         {"broken.json", "item 1 (donut)", "field \"repeat.dz\"", "number overflow"}},
        {R"({"length": 1e400, "items": []})", {"broken.json", "field \"length\"", "overflow"}},
        {Level("1e999"), {"broken.json", "item 1", "overflow"}},
        {Level(R"({"kind": "cash", "z": 20, "x": 1, "y": 1e400})"),
         {"item 1 (cash)", "field \"y\"", "overflow"}},
        // Whole numbers beyond any range.
        {Level(R"({"kind": "cash", "z": 20, "repeat": {"count": 18446744073709551615}})"),
         {"item 1 (cash)", "field \"repeat.count\"", "18446744073709551615 is outside 1 … 200"}},
        {Level(R"({"kind": "donut", "z": 20, "shape": -9223372036854775807})"),
         {"item 1 (donut)", "field \"shape\"", "-9223372036854775807 is outside"}},
        {Level(R"({"kind": "cash", "z": 20, "repeat": {"count": 201}})"),
         {"field \"repeat.count\"", "outside 1 … 200"}},
        // Expansion, length, size, nesting.
        {Level(manyRepeats), {"item 5 (cash)", "field \"repeat.count\"", "more than 1000 items"}},
        {R"({"length": 2001, "items": []})", {"field \"length\"", "2001 is outside 80 … 2000"}},
        {Level("", R"("comment": ")" + std::string(300 * 1024, 'x') + R"(", )"),
         {"broken.json", "bytes", "262144"}},
        {Level("", R"("comment": )" + deep + ", "), {"broken.json", "field \"comment\"", "nested"}},
        // Sweeps and swings moved sideways by a repeat must stay on the floor (x -6 … 6).
        {Level(R"({"kind": "knife", "moveFrom": -5, "moveTo": 5, "z": 20,
                   "repeat": {"count": 3, "dx": 0.6, "dz": 10}})"),
         {"item 1 (knife)", "field \"repeat\"", "copy 2", "moveTo 6.2 is off the floor (-6 … 6)"}},
        {Level(R"({"kind": "cube", "moveFrom": 4, "moveTo": -4, "z": 20,
                   "repeat": {"count": 2, "dx": -2.5}})"),
         {"item 1 (cube)", "field \"repeat\"", "copy 1", "moveTo -6.5"}},
        {Level(
             R"({"kind": "swing", "posX": -6, "l": 11, "z": 20, "repeat": {"count": 2, "dx": 2}})"),
         {"item 1 (swing)", "field \"repeat\"", "copy 1", "right end 7"}},
    };
    for (const auto& c : cases) {
        const std::string message = ErrorOf(c.json);
        // Cut to 300 characters because one row holds a comment of 300 KB, which would flood the
        // test output.
        ASSERT_FALSE(message.empty()) << "accepted: " << c.json.substr(0, 300);
        for (const std::string& f : c.fragments)
            EXPECT_NE(message.find(f), std::string::npos) << message << "\n  lacks: " << f;
    }
}

// A value on a bound is inside, whatever rounding the bound went through.
TEST(LevelLoader, BoundsIncludeTheirEnds) {
    // A width of 34.28 puts the edges at 17.14 on either side. Neither number is exact in binary,
    // so a strict comparison of a float with a bound worked out in another precision could refuse
    // a value that lies right on the edge. The swing covers the full width, from -17.14 over
    // 34.28, and the gate is as wide as the floor.
    const std::string json = R"({"length": 200, "width": 34.28, "items": [
        {"kind": "cash", "x": -17.14, "z": 0},
        {"kind": "cash", "x": 17.14, "z": 200},
        {"kind": "knife", "moveFrom": -17.14, "moveTo": 17.14, "z": 30},
        {"kind": "swing", "posX": -17.14, "l": 34.28, "z": 40},
        {"kind": "gate", "type": "plate", "width": 34.28, "z": 50},
        {"kind": "cash", "x": -6, "z": 60, "repeat": {"count": 11, "dx": 1.2, "dz": 14}},
        {"kind": "endline", "z": 100}, {"kind": "cake", "x": 5, "z": 120}]})";
    LevelPlan s;
    // The plan is declared before this line so that it can be used after the macro. ErrorOf runs
    // just when the parse has thrown, to put the parser's message into the failure.
    ASSERT_NO_THROW(s = ParseLevel(json, "bounds.json")) << ErrorOf(json);
    EXPECT_FLOAT_EQ(s.items[0].x, -17.14f);
    EXPECT_FLOAT_EQ(s.items[1].z, 200.f);
    EXPECT_FLOAT_EQ(s.items[2].moveTo, 17.14f);
    // The eleven copies follow five single items, so they take indices 5 to 15 and this is the
    // last one. It sits on the right edge and on the far end of the floor at once, after ten steps
    // of a dx that is not exact in binary.
    EXPECT_FLOAT_EQ(s.items[15].x, 6.f);    // -6 + 10 x 1.2
    EXPECT_FLOAT_EQ(s.items[15].z, 200.f);  // 60 + 10 x 14
    // 80 and 2000 are the shortest and the longest length allowed. In the short level the cake
    // also stands exactly on the end of the floor.
    EXPECT_NO_THROW(ParseLevel(R"({"length": 80, "items": [{"kind": "endline", "z": 40},
        {"kind": "cake", "z": 80}]})",
                               "short.json"));
    EXPECT_NO_THROW(ParseLevel(R"({"length": 2000, "items": [{"kind": "endline", "z": 40},
        {"kind": "cake", "z": 80}]})",
                               "long.json"));

    // The limit on items is inclusive too: exactly 1000 items load.
    std::string items = R"({"kind": "endline", "z": 150}, {"kind": "cake", "z": 165})";
    for (int i = 0; i < 4; ++i)
        items += R"(, {"kind": "cash", "z": 10, "repeat": {"count": 200, "dz": 0.5}})";
    items += R"(, {"kind": "cash", "z": 120, "repeat": {"count": 198, "dz": 0.1}})";
    EXPECT_EQ(ParseLevel(R"({"length": 200, "items": [)" + items + "]}", "full.json").items.size(),
              1000u);
}

// A repeat's dx has to shift the whole path of a moving item and not just its x. Otherwise the
// copies would sweep or swing over the same stretch as the original.
TEST(LevelLoader, RepeatMovesSweepsAndSwingsWithTheirCopies) {
    LevelPlan s = ParseLevel(Level(R"(
        {"kind": "knife", "moveFrom": -4, "moveTo": -1, "z": 20, "repeat": {"count": 2, "dx": 3, "dz": 10}},
        {"kind": "swing", "item": "cash", "posX": -5, "l": 4, "z": 50, "repeat": {"count": 3, "dx": 2.5, "dz": 5}})"),
                             "r.json");
    // The donut, two knives, three swings, the endline and the face. The knives are therefore
    // items 1 and 2, and the swings items 3 to 5.
    ASSERT_EQ(s.items.size(), 8u);
    EXPECT_FLOAT_EQ(s.items[2].moveFrom, -1);
    EXPECT_FLOAT_EQ(s.items[2].moveTo, 2);
    // A sweeping item has its start as its x, so x follows moveFrom, here -4 + 3 = -1.
    EXPECT_FLOAT_EQ(s.items[2].x, -1);
    for (int k = 0; k < 3; ++k) {
        const LevelItem& swing = s.items[static_cast<size_t>(3 + k)];
        // The three left ends are -5, -2.5 and 0. With a length of 4 the last swing ends at 4,
        // still on the floor.
        EXPECT_FLOAT_EQ(swing.posX, -5 + 2.5f * static_cast<float>(k)) << "copy " << k;
        EXPECT_FLOAT_EQ(swing.x, swing.posX);
    }
}

TEST(LevelLoader, OversizedOrEndlessFilesAreRefusedAfterTheirLimit) {
    // A device that never ends is read only up to the limit.
    try {
        // The device reports no end of file, so a loader that read everything before checking the
        // size would not return. The error must also be about the limit and not about the zero
        // bytes being invalid JSON.
        LoadLevelFile("/dev/zero");
        // Reached when no error was thrown. FAIL records a failure and returns from the test, so
        // the handler below does not run.
        FAIL() << "no error";
    } catch (const LevelError& e) {
        EXPECT_NE(std::string(e.what()).find("/dev/zero"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("262144"), std::string::npos) << e.what();
    }
}

TEST(LevelLoader, MaterialIndexFollowsTheScenesMaterialCount) {
    // Index 5 needs at least six materials. With a count of 6 the valid indices are 0 to 5 and the
    // gate loads; with 5 they stop at 4 and the same text is refused.
    const std::string gate = Level(
        R"({"kind": "gate", "type": "juice", "layer": "bottom", "materialIndex": 5, "z": 20})");
    EXPECT_NO_THROW(ParseLevel(gate, "ok.json", LevelRules{6, 8}));
    EXPECT_THROW(ParseLevel(gate, "small.json", LevelRules{5, 8}), LevelError);
}

// A file that cannot be opened must raise the same LevelError as bad content, with the path in its
// message, so a caller needs one handler for both.
TEST(LevelLoader, MissingFileIsNamed) {
    try {
        LoadLevelFile("/nonexistent/level.json");
        FAIL() << "no error";
    } catch (const LevelError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/level.json"), std::string::npos);
    }
}

// Nesting is counted the same whichever way a file is read: as deep as allowed is read, one list
// more is refused, and brackets inside texts are not lists.
TEST(LevelLoader, NestingUpToTheLimitIsReadAndOneMoreIsRefused) {
    // Wraps the number 0 in the given number of lists, so nested(2) gives [[0]].
    auto nested = [](int lists) {
        std::string v = "0";
        for (int i = 0; i < lists; ++i) v = "[" + v + "]";
        return v;
    };
    // The level object holds the comment: kMaxJsonDepth - 1 lists inside it reach the limit.
    const std::string atLimit = nested(kMaxJsonDepth - 1), beyond = nested(kMaxJsonDepth);
    // A text of 40 opening brackets, an escaped quote and 40 opening braces. A depth counter that
    // took the escaped quote for the end of the text would count the braces after it as nesting
    // and refuse the file.
    const std::string brackets = "\"" + std::string(40, '[') + "\\\"" + std::string(40, '{') + "\"";
    for (const std::string& comment : {atLimit, brackets, "[" + brackets + "]"}) {
        SCOPED_TRACE(comment);
        // An empty message means the level was accepted. The comment field may hold a list or a
        // text, so the depth is the one thing that could get these values refused.
        EXPECT_EQ(ErrorOf(Level("", R"("comment": )" + comment + ", ")), "");
    }
    // With the level object around it, this value is exactly one level too deep, which pins the
    // limit from the other side.
    const std::string error = ErrorOf(Level("", R"("comment": )" + beyond + ", "));
    EXPECT_NE(error.find("field \"comment\""), std::string::npos) << error;
    EXPECT_NE(error.find("nested more than"), std::string::npos) << error;
}
