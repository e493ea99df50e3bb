/*
 * Checks how a widget's anchors, pivot, size and offset become a rectangle in screen pixels, and
 * how a point on the screen finds the widget and button under it. Expected rectangles are worked
 * out by hand for a 1080 x 1920 screen with y pointing up, unless a test sets another size.
 * AddWidget builds a node from a Layout and ExpectRect compares the outcome. When a live canvas is
 * resized, a frame runs before the rectangles are read again. The last test goes from layout to
 * input: it stacks two canvases and follows presses through them.
 */
#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_position.hpp"
#include "engine/ui/ui_query.hpp"

using namespace engine;

namespace {

// Filled by position in the tests' braces, and all five fields share one type, so reordering them
// would still compile while silently changing the layouts.
struct Layout {
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchored;
};

// The offset goes in last because it is measured from the anchors, which by then are in place.
RectPosition* AddWidget(World& w, Node* parent, const char* name, const Layout& l) {
    auto* r = w.CreateNode(name, parent)->AddComponent<RectPosition>();
    r->anchorMin = l.anchorMin;
    r->anchorMax = l.anchorMax;
    r->pivot = l.pivot;
    r->sizeDelta = l.sizeDelta;
    r->SetAnchoredPosition(l.anchored);
    return r;
}

// Compares each edge within a thousandth, since scales such as 2/3 have no exact float value.
void ExpectRect(const UiRect& r, Vector2 min, Vector2 max) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, min.y, 1e-3f);
    EXPECT_NEAR(r.max.x, max.x, 1e-3f);
    EXPECT_NEAR(r.max.y, max.y, 1e-3f);
}

// Members are initialised in declaration order, so the world must stay first: the root is made
// from it, and the canvas from the root. GoogleTest builds a new fixture for each TEST_F, so no
// widget carries over between tests.
struct CanvasFixture : ::testing::Test {
    World w;
    Node* root = w.CreateNode("Canvas");
    Canvas* canvas = root->AddComponent<Canvas>();
};

}  // namespace

TEST_F(CanvasFixture, WidgetsLandOnTheScreenByAnchorsPivotAndOffset) {
    // The bottom bar, traced: its anchors span the full width of 1080 and sizeDelta.x of -40 is
    // added to that, giving 1040. Centred on x = 540 it runs from 20 to 1060. In y both anchors
    // are 0, so the height is simply 100, from 10 to 110.
    struct Case {
        const char* name;
        Layout layout;
        Vector2 screenMin, screenMax;
    } cases[] = {
        {"centre",
         {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {200, 100}, {0, 0}},
         {440, 910},
         {640, 1010}},
        {"top left", {{0, 1}, {0, 1}, {0, 1}, {100, 50}, {20, -30}}, {20, 1840}, {120, 1890}},
        {"bottom bar", {{0, 0}, {1, 0}, {.5f, 0}, {-40, 100}, {0, 10}}, {20, 10}, {1060, 110}},
        {"right of centre",
         {{.5f, .5f}, {.5f, .5f}, {0, .5f}, {100, 100}, {300, -200}},
         {840, 710},
         {940, 810}},
    };
    // At scale 1 a canvas unit is one pixel, so sizes and offsets in the table add up directly to
    // screen positions.
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1);
    for (auto& c : cases) {
        RectPosition* r = AddWidget(w, root, c.name, c.layout);
        EXPECT_NEAR(r->anchoredPosition().x, c.layout.anchored.x, 1e-4f) << c.name;
        EXPECT_NEAR(r->anchoredPosition().y, c.layout.anchored.y, 1e-4f) << c.name;
        // Failures inside ExpectRect point at the helper's own lines, so the trace is what tells
        // which case broke.
        SCOPED_TRACE(c.name);
        ExpectRect(r->ScreenRect(), c.screenMin, c.screenMax);
    }
}

TEST_F(CanvasFixture, ChildrenLayOutInsideTheirParentAndFollowItsScale) {
    RectPosition* bar = AddWidget(w, root, "bar", {{0, 0}, {1, 0}, {.5f, 0}, {-40, 100}, {0, 10}});
    // The bar covers 20..1060 by 10..110, which puts this anchor at (1060, 60). Ten units to the
    // left, with the pivot on the icon's own right edge, gives x from 1000 to 1050.
    RectPosition* icon =
        AddWidget(w, &bar->node(), "icon", {{1, .5f}, {1, .5f}, {1, .5f}, {50, 50}, {-10, 0}});
    ExpectRect(icon->ScreenRect(), {1000, 35}, {1050, 85});

    // A scale on the parent (a punch tween, say) grows the child about the parent's pivot.
    bar->node().SetLocalScale({2, 2, 1});
    // The bar's pivot is at (540, 10). The icon's corners were 460 and 510 to the right of it and
    // 25 and 75 above it; doubled, that is 920, 1020, 50 and 150.
    ExpectRect(icon->ScreenRect(), {540 + 920, 10 + 50}, {540 + 1020, 10 + 150});
}

TEST_F(CanvasFixture, AResizedScreenKeepsAnchoredPositions) {
    canvas->matchWidthOrHeight = 0;  // scale by width
    RectPosition* corner =
        AddWidget(w, root, "corner", {{0, 1}, {0, 1}, {0, 1}, {100, 50}, {20, -30}});
    RectPosition* centre =
        AddWidget(w, root, "centre", {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {200, 100}, {0, 0}});

    w.input().SetScreenSize({1080, 2160});
    w.Frame(1.f / 60);

    // The width is still 1080, so the scale stays 1 and the extra 240 pixels become canvas height.
    // The corner keeps 30 below the new top, 2160 - 30 = 2130, and the centre moves to y = 1080.
    EXPECT_FLOAT_EQ(canvas->size().y, 2160);
    EXPECT_NEAR(corner->anchoredPosition().x, 20, 1e-4f);
    EXPECT_NEAR(corner->anchoredPosition().y, -30, 1e-4f);
    ExpectRect(corner->ScreenRect(), {20, 2080}, {120, 2130});
    ExpectRect(centre->ScreenRect(), {440, 1030}, {640, 1130});

    // Half the pixels in both directions: the same layout, drawn at half scale.
    w.input().SetScreenSize({540, 1080});
    w.Frame(1.f / 60);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
    ExpectRect(corner->ScreenRect(), {10, 1040}, {60, 1065});
}

TEST(UiLayout, WidgetsLaidOutBeforeTheCanvasWakesKeepTheirAnchorsOnAnotherScreen) {
    World w;
    w.input().SetScreenSize({720, 1600});  // not the reference's shape
    Node* root = w.CreateNode("Canvas");
    root->SetActive(false);  // a scene is built asleep and woken at the end
    auto* canvas = root->AddComponent<Canvas>();
    canvas->matchWidthOrHeight = 0;  // scale by width: the canvas is 1080 x 2400
    RectPosition* corner =
        AddWidget(w, root, "close", {{1, 1}, {1, 1}, {.5f, .5f}, {100, 100}, {-80, -80}});
    root->SetActive(true);
    EXPECT_NEAR(corner->anchoredPosition().x, -80, 1e-3f);
    EXPECT_NEAR(corner->anchoredPosition().y, -80, 1e-3f);
    // 2/3 of a pixel per unit: the button's centre 80 units in from the top-right corner.
    ExpectRect(corner->ScreenRect(), {720 - 130 / 1.5f, 1600 - 130 / 1.5f},
               {720 - 30 / 1.5f, 1600 - 30 / 1.5f});
}

TEST(UiLayout, WithoutAParentRectTheAnchoredPositionIsTheLocalPosition) {
    World w;
    Node* head = w.CreateNode("head");
    Node* moneyCanvas = w.CreateNode("money canvas", head);
    auto* c = moneyCanvas->AddComponent<Canvas>();
    c->renderMode = RenderMode::WorldSpace;
    auto* r = moneyCanvas->AddComponent<RectPosition>();
    r->sizeDelta = {4, 2};
    r->SetAnchoredPosition({1, 1});
    // The head has no RectPosition, so there are no anchors to measure from and the offset is
    // taken as it is, with z at 0.
    EXPECT_EQ(moneyCanvas->localPosition(), (Vector3{1, 1, 0}));
    EXPECT_EQ(c->size(), (Vector2{4, 2}));
    EXPECT_EQ(c->scaleFactor(), 1);
    EXPECT_EQ(r->ScreenRect(), UiRect{});  // not on the screen

    // A 4 x 2 parent centred on its pivot has its bottom-left corner at (-2, -1), and the panel's
    // offset counts from there.
    RectPosition* panel =
        AddWidget(w, moneyCanvas, "panel", {{0, 0}, {0, 0}, {.5f, .5f}, {1, 1}, {-3.5f, 1.5f}});
    EXPECT_EQ(panel->node().localPosition(), (Vector3{-2 - 3.5f, -1 + 1.5f, 0}));
}

TEST_F(CanvasFixture, PressesGoToTheTopmostWidgetAndItsButton) {
    RectPosition* btnRect =
        AddWidget(w, root, "play", {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {200, 100}, {0, 0}});
    auto* button = btnRect->node().AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    // A label image inside the button, sticking out to the right.
    RectPosition* label =
        AddWidget(w, &btnRect->node(), "label", {{1, .5f}, {1, .5f}, {0, .5f}, {100, 40}, {0, 0}});
    label->node().AddComponent<Image>();

    Node* overlayRoot = w.CreateNode("Overlay");
    overlayRoot->AddComponent<Canvas>()->sortingOrder = 5;
    RectPosition* cover =
        AddWidget(w, overlayRoot, "cover", {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}});
    auto* coverImage = cover->node().AddComponent<Image>();
    overlayRoot->SetActive(false);
    // A press on a screen that has not had a frame yet can be held back, so this frame lets the
    // click count be read right after the presses.
    w.Frame(1.f / 60);

    // The button covers x from 440 to 640 and the label 640 to 740, so onLabel touches only the
    // label; the hit is then passed up to the button that is its parent.
    const Vector2 centre{540, 960}, onLabel{690, 960}, outside{100, 100};
    EXPECT_EQ(ui::ButtonAt(w, centre), button);
    EXPECT_EQ(ui::ButtonAt(w, onLabel), button);
    EXPECT_EQ(ui::ButtonAt(w, outside), nullptr);
    EXPECT_TRUE(ui::Press(w, onLabel));
    EXPECT_FALSE(ui::Press(w, outside));
    EXPECT_EQ(clicks, 1);

    overlayRoot->SetActive(true);  // a full-screen panel on a higher canvas takes the press
    EXPECT_EQ(ui::WidgetAt(w, centre), &cover->node());
    // The cover has no button, and the press stops there instead of falling through to the canvas
    // below.
    EXPECT_FALSE(ui::Press(w, centre));
    coverImage->raycastTarget = false;  // unless it lets presses through
    EXPECT_TRUE(ui::Press(w, centre));
    button->interactable = false;
    EXPECT_FALSE(ui::Press(w, centre));
    EXPECT_EQ(clicks, 2);

    // Draw order runs from back to front: the canvas with the lower sortingOrder comes first, and
    // within a canvas a parent comes before its child.
    auto order = ui::ScreenCanvasesInDrawOrder(w);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], canvas);
    auto nodes = ui::NodesInDrawOrder(*canvas);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[2], &label->node());
}
