/*
 * Feeds keys, pointer moves and the analog axis to a world's Input by hand and checks what game
 * code reads from it, then how DragTranslator moves its node by the same values. An event has to
 * be given before the Frame call that should see it: that frame's updates read it, after which the
 * went-down flags and the drag are gone while held keys and the axis stay. Reader adds one entry
 * per frame to each of its lists, so an expected list reads as one value per Frame call. The table
 * tests build a new World for each case, so nothing held carries over.
 */
#include "engine/input/input.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/input/drag_translator.hpp"

using namespace engine;

namespace {

// Writes down, every frame tick, what the game would read from the input.
struct Reader : Behaviour<Reader> {
    std::vector<bool> back, down, up, held;
    std::vector<float> dragX;
    void Update() override {
        Input& in = world().input();
        back.push_back(in.GetKeyDown(Key::Escape));
        down.push_back(in.GetMouseButtonDown(0));
        up.push_back(in.GetMouseButtonUp(0));
        held.push_back(in.GetMouseButtonHeld(0));
        dragX.push_back(in.dragDelta().x);
    }
};

struct InputFixture : ::testing::Test {
    // The world must stay the first member: the two below are initialised from it, and members are
    // built in the order they are declared.
    World w;
    Input& in = w.input();
    Reader* reader = w.CreateNode("reader")->AddComponent<Reader>();
    void Frame() { w.Frame(1.f / 60); }
};

}  // namespace

TEST_F(InputFixture, BackKeyWentDownForOneFrameOnly) {
    Frame();
    // Counts as a whole press and leaves nothing held, which is why the KeyDown two frames later
    // is a new press and not a repeat.
    in.PressBack();
    Frame();
    Frame();
    in.KeyDown(Key::Escape);  // held down over several frames: still one "went down"
    Frame();
    in.KeyDown(Key::Escape);  // a repeat while held is not a new press
    Frame();
    in.KeyUp(Key::Escape);
    Frame();
    // The second entry is PressBack and the fourth is the first KeyDown; the repeat in the fifth
    // frame stays false.
    EXPECT_EQ(reader->back, (std::vector<bool>{false, true, false, true, false, false}));
    EXPECT_FALSE(in.GetKey(Key::Escape));
}

TEST_F(InputFixture, PointerFlagsHoldForTheFrameAndHeldLasts) {
    in.PointerDown({100, 100});
    Frame();
    in.PointerMove({130, 90});
    Frame();
    Frame();
    // Lifting at 150 after the move to 130 still gives this frame 20 px of drag, although held
    // already reads false.
    in.PointerUp({150, 90});
    Frame();
    in.PointerDown({10, 10});  // a tap within one frame
    in.PointerUp();
    Frame();
    // In the fifth frame down and up are both true while held is false, so a tap that starts and
    // ends between two frames is not lost.
    EXPECT_EQ(reader->down, (std::vector<bool>{true, false, false, false, true}));
    EXPECT_EQ(reader->up, (std::vector<bool>{false, false, false, true, true}));
    EXPECT_EQ(reader->held, (std::vector<bool>{true, true, true, false, false}));
    // Going down is no motion; moves while held are drag, and so is the last stretch before up.
    EXPECT_EQ(reader->dragX, (std::vector<float>{0, 30, 0, 20, 0}));
    EXPECT_FALSE(in.GetMouseButtonHeld(1));

    in.PointerMove({60, 10});  // not held: motion, but no drag
    // Read directly, with no frame in between: the pointer was last at x 10, so the motion is 60 -
    // 10 = 50.
    EXPECT_EQ(in.pointerDelta().x, 50);
    EXPECT_EQ(in.dragDelta().x, 0);
    EXPECT_EQ(in.pointerPosition(), (Vector2{60, 10}));
}

TEST(DragTranslator, MovesSidewaysOnlyWhileDraggingAndEnabled) {
    struct Case {
        const char* name;
        bool enabled, held;
        float moveX, moveY;
        float expectX;
    } cases[] = {
        // 108 px of a 1080 px screen at 10 units per screen width: 1 unit.
        {"drag right", true, true, 108, 0, 1},         {"drag left", true, true, -216, 0, -2},
        {"vertical drag only", true, true, 0, 300, 0}, {"disabled", false, true, 108, 0, 0},
        {"pointer not held", true, false, 108, 0, 0},
    };
    for (auto& c : cases) {
        World w;
        Node* head = w.CreateNode("head");
        head->SetPosition({0.5f, 0, 7});
        auto* drag = head->AddComponent<DragTranslator>();
        drag->SetEnabled(c.enabled);
        Input& in = w.input();
        if (c.held) in.PointerDown({540, 500});
        // Positions are absolute, so the case's motion is added to the point where the pointer
        // went down.
        in.PointerMove({540 + c.moveX, 500 + c.moveY});
        w.Frame(1.f / 60);
        w.Frame(1.f / 60);  // a drag counts once
        EXPECT_NEAR(head->position().x, 0.5f + c.expectX, 1e-5f) << c.name;
        // Compared exactly, unlike x, because a sideways drag must leave the other two coordinates
        // untouched.
        EXPECT_EQ(head->position().y, 0) << c.name;
        EXPECT_EQ(head->position().z, 7) << c.name;
    }
}

TEST(DragTranslator, FollowsTheSensitivityAndTheScreenWidth) {
    World w;
    Node* head = w.CreateNode("head");
    auto* drag = head->AddComponent<DragTranslator>();
    drag->sensitivity = 6;
    // Half the width used in the test above, so the same number of pixels moves the node twice as
    // far for a given sensitivity.
    w.input().SetScreenSize({540, 960});
    w.input().PointerDown({0, 0});
    for (int i = 0; i < 3; ++i) {
        w.input().PointerMove({45.f * (i + 1), 0});
        w.Frame(1.f / 60);
    }
    // Each frame adds 45 / 540 * 6 = 0.5 units, 1.5 after three frames.
    EXPECT_NEAR(head->position().x, 3 * 45.f / 540 * 6, 1e-5f);
}

TEST(SteerAxis, KeysAndTheAnalogAxisAddUpWithinOne) {
    struct Case {
        const char* name;
        std::vector<Key> held;
        float analog;
        float expect;
    } cases[] = {
        {"nothing", {}, 0, 0},
        {"left arrow", {Key::LeftArrow}, 0, -1},
        {"A", {Key::A}, 0, -1},
        {"right arrow", {Key::RightArrow}, 0, 1},
        {"D", {Key::D}, 0, 1},
        {"left and A count once", {Key::LeftArrow, Key::A}, 0, -1},
        {"left and right cancel", {Key::LeftArrow, Key::D}, 0, 0},
        {"stick half right", {}, 0.5f, 0.5f},
        {"stick past the end", {}, 3.f, 1.f},
        {"stick NaN is rest", {}, std::nanf(""), 0.f},
        {"key and stick together", {Key::RightArrow}, 0.5f, 1.f},
        {"key against stick", {Key::A}, 0.25f, -0.75f},
        {"other keys do not steer", {Key::W, Key::UpArrow, Key::S}, 0, 0},
    };
    for (const Case& c : cases) {
        World w;
        Input& in = w.input();
        for (Key k : c.held) in.KeyDown(k);
        in.SetAxis(c.analog);
        // Read before any frame has run, so the sum is up to date at once. The right arrow with
        // the stick at 0.5 makes 1.5 and is cut to 1; A with the stick at 0.25 makes -0.75.
        EXPECT_FLOAT_EQ(in.steerAxis(), c.expect) << c.name;
        w.Frame(1.f / 60);  // held keys and the axis last past the frame
        EXPECT_FLOAT_EQ(in.steerAxis(), c.expect) << c.name << " next frame";
        // Keys and axis are separate sources, so both have to be let go before the sum returns to
        // zero.
        for (Key k : c.held) in.KeyUp(k);
        in.SetAxis(0);
        EXPECT_EQ(in.steerAxis(), 0.f) << c.name << " released";
    }
}

TEST(DragTranslator, SteersByTheAxisAtItsSpeedWhileEnabled) {
    for (bool enabled : {true, false}) {
        World w;
        Node* head = w.CreateNode("head");
        head->SetPosition({1, 0, 7});
        auto* drag = head->AddComponent<DragTranslator>();
        // Units per second with the axis at its end, so the distance depends on the time passed
        // and not on a pointer.
        drag->axisSpeed = 6;
        drag->SetEnabled(enabled);
        w.input().KeyDown(Key::LeftArrow);
        for (int i = 0; i < 30; ++i) w.Frame(1.f / 60);  // half a second
        const float afterKey = head->position().x;
        w.input().KeyUp(Key::LeftArrow);
        w.input().SetAxis(0.5f);
        for (int i = 0; i < 60; ++i) w.Frame(1.f / 60);  // a second at half speed
        if (enabled) {
            // Full left for half a second is 6 * 0.5 = 3 units, from 1 to -2. Half right for a
            // second then brings the node back to 1, where it began, so only this value tells a
            // steered node from one that never moved.
            EXPECT_NEAR(afterKey, 1 - 3, 1e-4f);
            EXPECT_NEAR(head->position().x, 1 - 3 + 3, 1e-4f);
        } else {
            // Exact, because a disabled component must not write the position at all.
            EXPECT_EQ(head->position().x, 1);
        }
        EXPECT_EQ(head->position().z, 7);
    }
}
