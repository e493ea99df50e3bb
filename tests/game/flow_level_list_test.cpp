/*
 * Checks that a LevelList builds a level through its callback on the first Get for an index, hands
 * back the same node afterwards and builds it anew once that node has been destroyed. CountingList
 * supplies the callback and logs the index of each call, so the tests can compare the order and
 * number of builds as well as the nodes. The last test moves two such lists into the controller
 * and follows which levels a boot, a reload and a bonus request cause to be built.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/prefs/preferences.hpp"
#include "flow_fixture.hpp"
#include "game/flow/level_list.hpp"

using namespace sugarloop;
using sugarloop::testing::FlowScene;

namespace {

// A list of `count` levels under a new parent that notes every level it builds.
struct CountingList {
    engine::Node* parent;
    std::vector<int> builds;
    LevelList list;

    // The callback captures this and writes to builds, so a CountingList has to stay where it was
    // constructed for as long as its list is in use. Moving only the list member out is fine: the
    // callback still logs here.
    CountingList(engine::World& w, int count) : parent(w.CreateNode("Levels")) {
        list = LevelList(parent, count, [this, &w](int index, engine::Node& under) {
            builds.push_back(index);
            engine::Node* level = w.CreateNode("Level" + std::to_string(index + 1), &under);
            level->SetActive(false);
            return level;
        });
    }
};

}  // namespace

TEST(LevelList, BuildsALevelTheFirstTimeItIsAskedForAndKeepsIt) {
    engine::World w;
    CountingList c(w, 5);
    EXPECT_EQ(c.list.count(), 5);
    EXPECT_EQ(c.parent->childCount(), 0) << "nothing is built up front";

    engine::Node* third = c.list.Get(2);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->name, "Level3");
    EXPECT_EQ(third->parent(), c.parent);
    EXPECT_FALSE(third->activeSelf());
    EXPECT_EQ(c.list.Get(2), third) << "the level as played is kept";
    EXPECT_EQ(c.list.Get(0)->name, "Level1");
    EXPECT_EQ(c.builds, (std::vector<int>{2, 0}));

    // An index below 0 or from the count on gives null without reaching the callback, so the log
    // stays at two builds.
    for (int outside : {-1, 5, 100}) EXPECT_EQ(c.list.Get(outside), nullptr) << outside;
    EXPECT_EQ(c.builds.size(), 2u);

    third->SetActive(true);
    c.list.Get(0)->SetActive(true);
    c.list.HideAll();
    EXPECT_FALSE(third->activeSelf());
    EXPECT_FALSE(c.list.Get(0)->activeSelf());
    EXPECT_EQ(c.parent->childCount(), 2) << "hiding builds nothing";
}

TEST(LevelList, ADestroyedLevelIsBuiltAfreshAndEmptyListsGiveNothing) {
    engine::World w;
    CountingList c(w, 3);
    engine::Destroy(c.list.Get(1));
    // The frame lets the destruction go through before the list is asked for that index again.
    w.Frame(1.f / 60.f);
    engine::Node* again = c.list.Get(1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(c.builds, (std::vector<int>{1, 1}));
    EXPECT_EQ(c.parent->childCount(), 1);

    LevelList none;
    EXPECT_EQ(none.count(), 0);
    EXPECT_EQ(none.Get(0), nullptr);
    none.HideAll();
    EXPECT_EQ(LevelList(nullptr, 4, nullptr).Get(0), nullptr) << "no parent, no level";
    // A negative count is held at 0.
    EXPECT_EQ(LevelList(c.parent, -2, nullptr).count(), 0);
}

TEST(LevelList, TheChildrenOfANodeAreALevelListBuiltAlready) {
    engine::World w;
    engine::Node* parent = w.CreateNode("Levels");
    for (const char* name : {"A", "B"}) w.CreateNode(name, parent);
    LevelList list = LevelList::OfChildren(parent);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.Get(1), parent->GetChild(1));
    // With A gone, index 0 gives null and not B: the entries do not shift down.
    engine::Destroy(parent->GetChild(0));
    w.Frame(1.f / 60.f);
    EXPECT_EQ(list.Get(0), nullptr) << "gone, with nothing to build it again";
    EXPECT_EQ(LevelList::OfChildren(nullptr).count(), 0);
}

TEST(LevelList, TheControllerBuildsOnlyTheLevelsItSetsUp) {
    FlowScene s(0, 0);
    CountingList regular(s.world, 24), bonus(s.world, 4);
    // The lists have to be in place before Boot, which already sets up the first level and so
    // builds index 0.
    s.gm->Levels = std::move(regular.list);
    s.gm->BonusLevels = std::move(bonus.list);
    s.Boot();
    EXPECT_EQ(regular.builds, (std::vector<int>{0}));
    EXPECT_TRUE(bonus.builds.empty());
    engine::Node* first = s.gm->activeLevel.get();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->activeSelf());

    // The next level is set up in the same scene: built then, the played one hidden and kept.
    s.world.prefs().SetInt("Level", 2);
    s.gm->LoadScene();
    EXPECT_EQ(regular.builds, (std::vector<int>{0, 1}));
    EXPECT_EQ(s.gm->activeLevel->name, "Level2");
    EXPECT_FALSE(first->activeSelf());
    EXPECT_EQ(regular.parent->childCount(), 2);

    // A bonus request builds the one bonus level it draws.
    GameConstants::bonusLevel = true;
    s.gm->LoadScene();
    ASSERT_EQ(bonus.builds.size(), 1u);
    EXPECT_EQ(s.gm->activeLevel->parent(), bonus.parent);
    EXPECT_TRUE(s.gm->activeLevel->activeSelf());
    // Index 1 is already built, so this Get adds nothing to the log checked next.
    EXPECT_FALSE(s.gm->Levels.Get(1)->activeSelf());
    EXPECT_EQ(regular.builds.size(), 2u);
}
