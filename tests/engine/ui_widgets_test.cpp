/*
 * Drives image, button and slider components in small worlds and reads back what they did. The
 * image and slider tests feed in out-of-range and NaN values and compare what is stored. The
 * button tests attach bindings, which name an operation on a component, and plain listeners, then
 * look at which ran, in what order and when. A button whose screen has not had a frame yet holds
 * its press until the next one, so tests that need the effect at once run a frame between setup
 * and Click().
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/slider.hpp"

using namespace engine;

namespace {

// A component with one named operation that counts its calls.
struct Target : Behaviour<Target> {
    // Optional: without it only hits is counted. Targets that share one log record the order in
    // which they ran. The vector belongs to the test.
    std::vector<std::string>* log = nullptr;
    std::string label = "hit";
    int hits = 0;
    void DeclareOperations(Operations& ops) override {
        // Bindings find this operation by its string, so a renamed one shows up as a logged error
        // at click time and not at compile time.
        ops.Call("Hit", [this] {
            ++hits;
            if (log) log->push_back(label);
        });
    }
};

}  // namespace

TEST(UiImage, FillAmountStaysWithinZeroAndOne) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        // NaN compares false with both bounds, so a plain clamp can let it through; here it has to
        // end as 0. The infinities go to the nearer bound like other values out of range.
        float set, expect;
    } cases[] = {{-0.5f, 0}, {0, 0},   {0.25f, 0.25f}, {1, 1},
                 {1.7f, 1},  {inf, 1}, {-inf, 0},      {std::nanf(""), 0}};
    World w;
    auto* img = w.CreateNode("bar")->AddComponent<Image>();
    EXPECT_EQ(img->fillAmount(), 1.f);
    for (auto c : cases) {
        img->SetFillAmount(c.set);
        EXPECT_EQ(img->fillAmount(), c.expect) << "set " << c.set;
    }
}

TEST(UiButton, ClicksOnlyWhileActiveEnabledAndInteractable) {
    struct Case {
        // The first case has everything on and the other four turn off one condition each, so a
        // failure points at a single check. With only the parent inactive, the button's own flag
        // is still true, yet it must refuse.
        bool parentActive, selfActive, enabled, interactable, clicks;
    } cases[] = {
        {true, true, true, true, true},   {false, true, true, true, false},
        {true, false, true, true, false}, {true, true, false, true, false},
        {true, true, true, false, false},
    };
    for (auto c : cases) {
        World w;
        Node* panel = w.CreateNode("panel");
        Node* node = w.CreateNode("button", panel);
        auto* target = w.CreateNode("target")->AddComponent<Target>();
        auto* b = node->AddComponent<Button>();
        int listened = 0;
        b->onClick.AddBinding(target, "Hit");
        b->onClick.AddListener([&] { ++listened; });
        panel->SetActive(c.parentActive);
        node->SetActive(c.selfActive);
        b->SetEnabled(c.enabled);
        b->interactable = c.interactable;
        w.Frame(1.f / 60);

        EXPECT_EQ(b->IsInteractable(), c.clicks);
        // Click() reports whether the press was taken. A refused press must reach neither the
        // binding nor the listener.
        EXPECT_EQ(b->Click(), c.clicks);
        EXPECT_EQ(target->hits, c.clicks ? 1 : 0);
        EXPECT_EQ(listened, c.clicks ? 1 : 0);
    }
}

TEST(UiButton, RunsBindingsInOrderThenListeners) {
    World w;
    std::vector<std::string> calls;
    auto* first = w.CreateNode("a")->AddComponent<Target>();
    auto* second = w.CreateNode("b")->AddComponent<Target>();
    first->log = second->log = &calls;
    first->label = "first";
    second->label = "second";
    auto* b = w.CreateNode("button")->AddComponent<Button>();
    // Added first yet run last: bindings go before listeners whatever the order of adding. Among
    // themselves the bindings keep that order, so "second" is logged before "first".
    b->onClick.AddListener([&] { calls.push_back("listener"); });
    b->onClick.AddBinding(second, "Hit");
    b->onClick.AddBinding(first, "Hit");
    w.Frame(1.f / 60);
    b->Click();
    EXPECT_EQ(calls, (std::vector<std::string>{"second", "first", "listener"}));

    // Clears only what AddListener added; the bindings stay and run on the next click.
    b->onClick.RemoveAllListeners();
    calls.clear();
    b->Click();
    EXPECT_EQ(calls, (std::vector<std::string>{"second", "first"}));
}

TEST(UiButton, BadBindingLogsAnErrorAndTheRestStillRun) {
    World w;
    auto* target = w.CreateNode("target")->AddComponent<Target>();
    Node* gone = w.CreateNode("gone");
    auto* goneTarget = gone->AddComponent<Target>();
    auto* b = w.CreateNode("button")->AddComponent<Button>();
    // One binding names an operation the target lacks and the next points at a component about to
    // be destroyed. The good one comes last, so it runs only if both bad ones are stepped over.
    b->onClick.AddBinding(target, "NoSuchOperation");
    b->onClick.AddBinding(goneTarget, "Hit");
    b->onClick.AddBinding(target, "Hit");
    w.Destroy(gone);
    w.Frame(1.f / 60);

    // Created right before the click, so the messages found come from running the bindings and not
    // from the setup.
    Log::Capture capture;
    // True means the press was taken, not that each binding worked.
    EXPECT_TRUE(b->Click());
    EXPECT_TRUE(capture.Contains("NoSuchOperation"));
    EXPECT_TRUE(capture.Contains("destroyed"));
    EXPECT_EQ(target->hits, 1);
}

// Copying a tree has to redirect references that point inside it: the binding to the template's
// Target becomes one to the copy's Target. Without that, pressing a copied item would act on the
// template.
TEST(UiButton, CopiedButtonCallsTheCopyOfItsTarget) {
    World w;
    Node* tpl = w.CreateTemplate("item");
    auto* tplTarget = tpl->AddComponent<Target>();
    Node* tplButton = w.CreateNode("button", tpl);
    tplButton->AddComponent<Button>()->onClick.AddBinding(tplTarget, "Hit");
    auto* outside = w.CreateNode("outside")->AddComponent<Target>();
    tplButton->GetComponent<Button>()->onClick.AddBinding(outside, "Hit");

    Node* copy = w.Instantiate(*tpl);
    w.Frame(1.f / 60);
    copy->GetChild(0)->GetComponent<Button>()->Click();
    EXPECT_EQ(copy->GetComponent<Target>()->hits, 1);
    EXPECT_EQ(tplTarget->hits, 0);
    EXPECT_EQ(outside->hits, 1);  // references outside the copied tree stay as they were
}

namespace {

// A screen whose frame tick sets up what its button's press reads.
struct Screen : Behaviour<Screen> {
    int shown = 0;     // what the first tick puts on the screen
    // -1 means no press was carried out, 0 would be one that ran before the first tick, and 7 is
    // one that ran after it, so the number alone tells the timing.
    int pressed = -1;  // what a press saw
    void Update() override { shown = 7; }
    void DeclareOperations(Operations& ops) override {
        ops.Call("Take", [this] { pressed = shown; });
    }
};

}  // namespace

TEST(UiButton, APressBeforeTheScreensFirstFrameActsAsOneAFrameLater) {
    struct Case {
        const char* what;
        bool framesBefore;  // a frame runs between showing and pressing
        bool hideBefore;    // the screen is hidden again before the next frame
        bool showAgain;     // and shown again (set up anew) before it
        int pressed;        // what the press saw after the next frame
    } cases[] = {
        {"pressed after a frame", true, false, false, 7},
        {"pressed at once: carried out after the next frame's ticks", false, false, false, 7},
        {"pressed at once, hidden before the next frame: nothing", false, true, false, -1},
        {"pressed at once, hidden and shown again: carried out", false, true, true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        // The world has already run a frame before the screen exists, so the wait tested here is
        // for the new screen's first frame, not the world's.
        w.Frame(1.f / 60);
        Node* canvas = w.CreateNode("canvas");
        canvas->AddComponent<Canvas>();
        Node* panel = w.CreateNode("panel", canvas);
        // Inactive while it is put together, so the screen and its button wake together with the
        // binding already in place.
        panel->SetActive(false);
        auto* screen = panel->AddComponent<Screen>();
        auto* b = w.CreateNode("button", panel)->AddComponent<Button>();
        b->onClick.AddBinding(screen, "Take");
        panel->SetActive(true);
        if (c.framesBefore) w.Frame(1.f / 60);
        // True even when the work is put off, so a caller cannot take it as a sign that the
        // bindings have run.
        EXPECT_TRUE(b->Click()) << "the press is taken";
        // Hiding alone does not drop a waiting press. What counts is whether the button is active
        // when the next frame comes to carry it out.
        if (c.hideBefore) panel->SetActive(false);
        if (c.showAgain) panel->SetActive(true);
        const int before = screen->pressed;
        w.Frame(1.f / 60);
        if (!c.framesBefore) {
            EXPECT_EQ(before, -1) << "not carried out before the next frame";
        }
        EXPECT_EQ(screen->pressed, c.pressed);
        w.Frame(1.f / 60);
        EXPECT_EQ(screen->pressed, c.pressed) << "carried out once";
    }
}

TEST(UiButton, PressesCarriedOutAFrameLaterKeepTheirOrder) {
    World w;
    w.Frame(1.f / 60);
    Node* canvas = w.CreateNode("canvas");
    canvas->AddComponent<Canvas>();
    std::vector<std::string> calls;
    Button* buttons[2];
    Node* nodes[2];
    const char* labels[2] = {"first", "second"};
    for (int i = 0; i < 2; ++i) {
        nodes[i] = w.CreateNode(labels[i], canvas);
        buttons[i] = nodes[i]->AddComponent<Button>();
        // The label is copied into the listener because i no longer exists when the listener runs;
        // calls lives until the end of the test.
        buttons[i]->onClick.AddListener([&calls, l = labels[i]] { calls.push_back(l); });
    }
    buttons[0]->Click();
    buttons[1]->Click();
    // Set up again in the other order before the frame that carries them out.
    for (int i : {1, 0}) {
        // Waking in reverse must not matter: waiting presses run in the order they were made, not
        // the order in which their buttons were last activated.
        nodes[i]->SetActive(false);
        nodes[i]->SetActive(true);
    }
    w.Frame(1.f / 60);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
}

TEST(UiSlider, ValueIsClampedAndListenersHearRealChanges) {
    World w;
    auto* s = w.CreateNode("slider")->AddComponent<Slider>();
    std::vector<float> heard;
    // Added before SetRange, so the first value heard is the 2 caused by the range change.
    s->onValueChanged.Add([&](float v) { heard.push_back(v); });
    s->SetRange(2, 10);  // value 0 is pulled up to the new minimum
    struct Case {
        float set, expect;
    } cases[] = {{5, 5}, {5, 5}, {-3, 2}, {12, 10}, {std::nanf(""), 2}, {7.25f, 7.25f}};
    for (auto c : cases) {
        s->SetValue(c.set);
        EXPECT_EQ(s->value(), c.expect) << "set " << c.set;
    }
    // The second 5 changes nothing and is not heard. NaN falls to the minimum, from 10 to 2, which
    // counts as a change. Seven steps, the range change included, thus give six entries.
    EXPECT_EQ(heard, (std::vector<float>{2, 5, 2, 10, 2, 7.25f}));
    EXPECT_FLOAT_EQ(s->normalizedValue(), (7.25f - 2) / 8);

    heard.clear();
    // Stored without a call to the listener, and already whole, so turning on whole numbers leaves
    // it at 3.
    s->SetValueWithoutNotify(3);
    EXPECT_EQ(s->value(), 3);
    s->SetWholeNumbers(true);
    s->SetValue(6.6f);
    s->SetRange(0, 4);
    EXPECT_EQ(s->value(), 4);
    s->SetNormalizedValue(0.5f);
    EXPECT_EQ(s->value(), 2);
    // 6.6 rounds to 7, the narrower range pulls that down to 4, and half of 0..4 is 2.
    EXPECT_EQ(heard, (std::vector<float>{7, 4, 2}));
}
