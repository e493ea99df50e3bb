// The calls into a screen's panel by operation name: every component that declares the name
// runs it, the others are left alone, and a panel without it (or no panel at all) is quietly
// passed over.
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "game/flow/panel_calls.hpp"

using namespace sugarloop;

namespace {

struct Screen : engine::Behaviour<Screen> {
    int coins = 0;
    void DeclareOperations(engine::Operations& ops) override {
        ops.Call("UpdateCoins", [this] { ++coins; });
    }
};

struct Decoration : engine::Behaviour<Decoration> {
    int buttons = 0;
    void DeclareOperations(engine::Operations& ops) override {
        ops.Call("SetButton", [this] { ++buttons; });
    }
};

struct Panel {
    engine::World world;
    engine::Node* node = world.CreateNode("ui_winMultiplier");
    Screen* first = node->AddComponent<Screen>();
    Decoration* other = node->AddComponent<Decoration>();
    Screen* second = node->AddComponent<Screen>();
};

}  // namespace

TEST(PanelCalls, ReachEveryComponentThatDeclaresTheOperationAndNoOther) {
    struct Case {
        const char* operation;
        bool answers;
        int coins;    // on each Screen
        int buttons;  // on the Decoration
    };
    const Case cases[] = {
        {"UpdateCoins", true, 1, 0},
        {"SetButton", true, 0, 1},
        {"Nope", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        Panel p;
        engine::Log::Capture log;
        const engine::NodeRef panel(p.node);
        EXPECT_EQ(panels::Answers(panel, c.operation), c.answers);
        panels::Call(panel, c.operation);
        EXPECT_EQ(p.first->coins, c.coins);
        EXPECT_EQ(p.second->coins, c.coins);
        EXPECT_EQ(p.other->buttons, c.buttons);
        EXPECT_TRUE(log.lines().empty()) << "a name nobody declares is no error here";
    }
}

TEST(PanelCalls, PassOverAMissingOrDestroyedPanel) {
    Panel p;
    const engine::NodeRef none;
    EXPECT_FALSE(panels::Answers(none, "UpdateCoins"));
    panels::Call(none, "UpdateCoins");

    const engine::NodeRef panel(p.node);
    p.world.Destroy(p.node);
    p.world.RunFrames(1);
    ASSERT_FALSE(panel);
    EXPECT_FALSE(panels::Answers(panel, "UpdateCoins"));
    panels::Call(panel, "UpdateCoins");
}
