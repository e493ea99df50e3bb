#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/slider.hpp"

using namespace engine;

namespace {

// A component with one named operation that counts its calls.
struct Target : Behaviour<Target> {
    std::vector<std::string>* log = nullptr;
    std::string label = "hit";
    int hits = 0;
    void DeclareOperations(Operations& ops) override {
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

        EXPECT_EQ(b->IsInteractable(), c.clicks);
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
    b->onClick.AddListener([&] { calls.push_back("listener"); });
    b->onClick.AddBinding(second, "Hit");
    b->onClick.AddBinding(first, "Hit");
    b->Click();
    EXPECT_EQ(calls, (std::vector<std::string>{"second", "first", "listener"}));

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
    b->onClick.AddBinding(target, "NoSuchOperation");
    b->onClick.AddBinding(goneTarget, "Hit");
    b->onClick.AddBinding(target, "Hit");
    w.Destroy(gone);
    w.Frame(1.f / 60);

    Log::Capture capture;
    EXPECT_TRUE(b->Click());
    EXPECT_TRUE(capture.Contains("NoSuchOperation"));
    EXPECT_TRUE(capture.Contains("destroyed"));
    EXPECT_EQ(target->hits, 1);
}

TEST(UiButton, CopiedButtonCallsTheCopyOfItsTarget) {
    World w;
    Node* tpl = w.CreateTemplate("item");
    auto* tplTarget = tpl->AddComponent<Target>();
    Node* tplButton = w.CreateNode("button", tpl);
    tplButton->AddComponent<Button>()->onClick.AddBinding(tplTarget, "Hit");
    auto* outside = w.CreateNode("outside")->AddComponent<Target>();
    tplButton->GetComponent<Button>()->onClick.AddBinding(outside, "Hit");

    Node* copy = w.Instantiate(*tpl);
    copy->GetChild(0)->GetComponent<Button>()->Click();
    EXPECT_EQ(copy->GetComponent<Target>()->hits, 1);
    EXPECT_EQ(tplTarget->hits, 0);
    EXPECT_EQ(outside->hits, 1);  // references outside the copied tree stay as they were
}

TEST(UiSlider, ValueIsClampedAndListenersHearRealChanges) {
    World w;
    auto* s = w.CreateNode("slider")->AddComponent<Slider>();
    std::vector<float> heard;
    s->onValueChanged.Add([&](float v) { heard.push_back(v); });
    s->SetRange(2, 10);  // value 0 is pulled up to the new minimum
    struct Case {
        float set, expect;
    } cases[] = {{5, 5}, {5, 5}, {-3, 2}, {12, 10}, {std::nanf(""), 2}, {7.25f, 7.25f}};
    for (auto c : cases) {
        s->SetValue(c.set);
        EXPECT_EQ(s->value(), c.expect) << "set " << c.set;
    }
    EXPECT_EQ(heard, (std::vector<float>{2, 5, 2, 10, 2, 7.25f}));
    EXPECT_FLOAT_EQ(s->normalizedValue(), (7.25f - 2) / 8);

    heard.clear();
    s->SetValueWithoutNotify(3);
    EXPECT_EQ(s->value(), 3);
    s->SetWholeNumbers(true);
    s->SetValue(6.6f);
    s->SetRange(0, 4);
    EXPECT_EQ(s->value(), 4);
    s->SetNormalizedValue(0.5f);
    EXPECT_EQ(s->value(), 2);
    EXPECT_EQ(heard, (std::vector<float>{7, 4, 2}));
}
