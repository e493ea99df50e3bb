/*
 * Checks the built-in level catalog as the game's scene rules load it, and the refusal of broken
 * catalogs. The first three tests only read one shared catalog, loaded by whichever of them asks
 * first, so their order does not matter. They look at the number of levels, at a hazard score
 * added up per level, and at sets gathered over the items of all levels. The last test writes its
 * own small catalogs into a temporary folder, one after the other, and compares the text of the
 * LevelError each one causes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "content/content.hpp"
#include "content/level_loader.hpp"

using namespace sugarloop::content;

namespace {

// The catalog is loaded on the first call and kept until the program ends. If LoadCatalog throws,
// the static stays uninitialised, the calling test fails, and the next call tries again.
const LevelCatalog& BuiltIn() {
    static const LevelCatalog cat =
        LoadCatalog(BuiltInLevelDirectory() / "catalog.json", SceneLevelRules());
    return cat;
}

// Hazards weigh by how much they take from the chain; moving ones count double.
int Difficulty(const LevelPlan& s) {
    int d = 0;
    // Kinds not named here, such as gates and donuts, add nothing. A level with a moving knife, a
    // still cube and a thief scores 2 + 1 + 1 = 4.
    for (const LevelItem& i : s.items) switch (i.kind) {
            case ItemKind::Knife:
            case ItemKind::Cube:
                d += i.moving ? 2 : 1;
                break;
            case ItemKind::Drop:
            case ItemKind::Thief:
            case ItemKind::Shop:
            case ItemKind::Sell:
                d += 1;
                break;
            default:
                break;
        }
    return d;
}

}  // namespace

TEST(Catalog, HasASlotForEveryLevelNumberPlayedInPlace) {
    // Levels up to number 24 are set up in place, so each needs a fresh level node.
    EXPECT_EQ(BuiltIn().regular.size(), 24u);
    EXPECT_EQ(BuiltIn().bonus.size(), 4u);
}

TEST(Catalog, FirstLevelsAreGentleAndDifficultyRises) {
    const auto& levels = BuiltIn().regular;
    ASSERT_GE(levels.size(), 10u);
    // The first level must hold none of the counted hazards at all.
    EXPECT_EQ(Difficulty(levels[0]), 0);
    // Up to index 5 each level must score at least 1 more than the one before; from index 6 to 9
    // it may stay level but not fall. Starting from 0, the sixth level therefore scores at least
    // 5.
    for (size_t i = 1; i < 10; ++i)
        EXPECT_GE(Difficulty(levels[i]), Difficulty(levels[i - 1]) + (i < 6 ? 1 : 0))
            << levels[i].name << " after " << levels[i - 1].name;
    // The steps above put the fourth level at 3 or more, so the tenth needs at least 7.
    EXPECT_GT(Difficulty(levels[9]), Difficulty(levels[3]) * 2);
}

TEST(Catalog, LevelsTogetherUseEveryItemBothEndingsAndAllCharacters) {
    std::set<ItemKind> kinds;
    std::set<GateKind> gates;
    std::set<int> toppings, creams, juiceLayers;
    std::set<std::string> characters, shapeTags;
    std::set<SwingItem> swings;
    bool movingKnife = false, movingCube = false, decorated = false;
    int cakes = 0, faces = 0;
    // Regular and bonus levels are pooled: something that occurs only in a bonus level counts as
    // used.
    for (const auto* list : {&BuiltIn().regular, &BuiltIn().bonus})
        for (const LevelPlan& s : *list)
            for (const LevelItem& i : s.items) {
                kinds.insert(i.kind);
                if (i.kind == ItemKind::Gate) {
                    gates.insert(i.gate);
                    // Topping and juice gates both use childIndex, but with different values, so
                    // the gate's kind decides which set a number goes into.
                    if (i.gate == GateKind::Topping) toppings.insert(i.childIndex);
                    if (i.gate == GateKind::Cream) creams.insert(i.creamIndex);
                    if (i.gate == GateKind::Juice) juiceLayers.insert(i.childIndex);
                    if (i.gate == GateKind::Shape) shapeTags.insert(i.tag);
                }
                // The comma keeps the count under the same if as the insert.
                if (i.kind == ItemKind::Face) characters.insert(i.character), ++faces;
                if (i.kind == ItemKind::Cake) ++cakes;
                if (i.kind == ItemKind::Swing) swings.insert(i.swingItem);
                if (i.kind == ItemKind::Knife && i.moving) movingKnife = true;
                if (i.kind == ItemKind::Cube && i.moving) movingCube = true;
                if (i.kind == ItemKind::Donut && !i.decorations.empty()) decorated = true;
            }
    // These are exact counts and sets, not minimums: when the levels start to use a new kind of
    // item, gate or topping, the numbers here have to change with them.
    EXPECT_EQ(kinds.size(), 16u);
    EXPECT_EQ(gates.size(), 6u);
    EXPECT_EQ(toppings, (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(creams, (std::set<int>{1, 2, 3}));
    EXPECT_EQ(juiceLayers, (std::set<int>{3, 5}));
    EXPECT_EQ(shapeTags,
              (std::set<std::string>{"Gate_Shape", "Gate_Heart", "Gate_Star", "Gate_Starry"}));
    EXPECT_EQ(characters, (std::set<std::string>{"Poppy", "Squid", "Bunny"}));
    EXPECT_EQ(swings.size(), 3u);
    EXPECT_TRUE(movingKnife && movingCube && decorated);
    EXPECT_GT(cakes, 0);
    EXPECT_GT(faces, 0);
}

TEST(Catalog, BadEntriesAreRejectedWithTheCatalogsName) {
    const auto dir = std::filesystem::temp_directory_path() / "sugarloop_catalog_test";
    std::filesystem::create_directories(dir);
    std::string sixtyFive = "\"a.json\"";
    // Counting starts at 1 because the string already holds one entry: 64 more make 65, one past
    // the limit. No a.json is written to the folder, so the count has to be refused before the
    // entries are opened.
    for (int i = 1; i < 65; ++i) sixtyFive += ", \"a.json\"";
    const struct {
        std::string json, fragment;
    } cases[] = {
        {R"({"bonus": []})", "field \"levels\""},
        {R"({"levels": [], "bonus": []})", "lists no level"},
        {R"({"levels": [3], "bonus": []})", "levels entry 0"},
        {R"({"levels": [{"file": "missing.json"}], "bonus": []})", "missing.json"},
        {R"({"levels": [{"name": "x"}], "bonus": []})", "\"file\""},
        {R"({"levels": [{"file": "missing.json", "flip": true}], "bonus": []})", "field \"flip\""},
        {R"({"levels": [)" + sixtyFive + R"(], "bonus": []})", "more than 64 levels"},
        // A catalog names level files of its own folder and makes the game read nothing else.
        {R"({"levels": ["../../../../etc/passwd"], "bonus": []})",
         "\"../../../../etc/passwd\" is not a file name within the catalog's folder"},
        {R"({"levels": ["/etc/passwd"], "bonus": []})", "not a file name within"},
        {R"({"levels": [{"file": "sub/../../x.json"}], "bonus": []})", "not a file name within"},
        {R"({"levels": [""], "bonus": []})", "not a file name within"},
        {R"({"levels": ["out.json"], "bonus": []})", "leads out of the catalog's folder"},
    };
    // A link inside the folder to a file outside it.
    std::filesystem::remove(dir / "out.json");
    // The link left by an earlier run is removed first, since create_symlink throws when the name
    // is taken. The name out.json is a plain file name, so its refusal has to come from where the
    // link leads.
    std::filesystem::create_symlink("/etc/passwd", dir / "out.json");
    for (const auto& c : cases) {
        const auto file = dir / "catalog.json";
        // The temporary stream is closed at the end of this statement, so the text is in the file
        // before LoadCatalog reads it. Opening it again for the next case empties the file.
        std::ofstream(file) << c.json;
        try {
            LoadCatalog(file);
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const LevelError& e) {
            const std::string m = e.what();
            // The message must carry both the reason and the catalog's file name, also when the
            // trouble lies in a level file that the catalog lists.
            EXPECT_NE(m.find(c.fragment), std::string::npos) << m;
            EXPECT_NE(m.find("catalog.json"), std::string::npos) << m;
            EXPECT_EQ(m.find("root:"), std::string::npos) << "nothing of the file is shown: " << m;
        }
    }
    // This deletes the link itself and not the file it points to.
    std::filesystem::remove_all(dir);
}
