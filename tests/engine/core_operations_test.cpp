// Named operations: a loaded scene's components have theirs declared in the loading frame, so
// that sending one in play allocates nothing; a component added later declares on first ask.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scenes.hpp"
#include "engine/core/world.hpp"
#define ALLOC_COUNTER_ELSEWHERE  // physics_test.cpp defines operator new
#include "tests/support/alloc_counter.hpp"

namespace {

class Panel : public engine::Behaviour<Panel> {
  public:
    std::vector<std::string> names = {"ShowTheLongestNamedPanelOfAll", "Hide"};
    int shown = 0, hidden = 0;
    void DeclareOperations(engine::Operations& ops) override {
        ops.Call(names[0], [this] { ++shown; });
        ops.Call(names[1], [this] { ++hidden; });
    }
};

}  // namespace

TEST(Operations, ALoadedScenesOperationsAreDeclaredAsItLoads) {
    ASSERT_TRUE(alloc_counter::hooked);
    engine::World w;
    Panel* panel = nullptr;
    w.scenes().Register(0, "Menu", [&](engine::World& world) {
        engine::Node* n = world.CreateNode("Panel");
        n->SetActive(false);  // panels wait hidden until they are shown
        panel = n->AddComponent<Panel>();
    });
    w.scenes().LoadNow(0);
    ASSERT_TRUE(panel);
    {
        alloc_counter::Counting counting(alloc_counter::Threads::This);
        EXPECT_TRUE(panel->HasOperation("ShowTheLongestNamedPanelOfAll"));
        EXPECT_FALSE(panel->HasOperation("Missing"));
        EXPECT_TRUE(panel->SendOperation("Hide"));
    }
    EXPECT_EQ(alloc_counter::allocations.load(), 0u);
    EXPECT_EQ(panel->hidden, 1);

    // Added after the load, with its names set after it is on its node: declared when asked.
    auto* late = w.CreateNode("Late")->AddComponent<Panel>();
    late->names = {"Open", "Close"};
    EXPECT_TRUE(late->SendOperation("Open"));
    EXPECT_FALSE(late->HasOperation("Hide"));
    EXPECT_EQ(late->shown, 1);
}
