// A reference the scene must set and did not: one error line per call site and component,
// naming the node path, however many frames ask for it.
#include "engine/core/required.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"

using namespace engine;

namespace {

struct Follower : Behaviour<Follower> {
    NodeRef target;
    NodeRef anchor;
    int moves = 0;
    void Update() override {
        if (!Required(target, *this, "target")) return;
        if (!Required(anchor, *this, "anchor")) return;
        ++moves;
    }
};

// One helper checks several references: each missing one is reported on its own.
bool Present(const NodeRef& ref, const Component& who, const char* what) {
    return Required(ref, who, what);
}

struct Icons : Behaviour<Icons> {
    NodeRef magnet;
    NodeRef shield;
    void Update() override {
        Present(magnet, *this, "magnet");
        Present(shield, *this, "shield");
    }
};

int LinesWith(const Log::Capture& log, const std::string& fragment) {
    int n = 0;
    for (const std::string& l : log.lines())
        if (l.find(fragment) != std::string::npos) ++n;
    return n;
}

}  // namespace

TEST(RequiredReference, AMissingOneLogsOnceWithTheNodePath) {
    World w;
    Node* root = w.CreateNode("Gameplay");
    Node* head = w.CreateNode("Head", root);
    auto* f = head->AddComponent<Follower>();
    Log::Capture log;
    w.RunFrames(120);
    EXPECT_EQ(f->moves, 0);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("Gameplay/Head"), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("missing target"), std::string::npos) << log.lines()[0];

    // The next call site reports on its own, once; a reference set later stops nothing.
    f->target = w.CreateNode("Target");
    w.RunFrames(60);
    EXPECT_EQ(LinesWith(log, "missing anchor"), 1);
    f->anchor = w.CreateNode("Anchor");
    w.RunFrames(10);
    EXPECT_EQ(f->moves, 10);
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST(RequiredReference, EachComponentAndEachWorldReportsItsOwn) {
    Log::Capture log;
    for (int round = 0; round < 2; ++round) {
        World w;
        Node* a = w.CreateNode("A");
        a->AddComponent<Follower>();
        w.RunFrames(5);
        Node* copy = w.Instantiate(*a);  // a copy is a component of its own
        copy->name = "B";
        w.RunFrames(5);
    }
    EXPECT_EQ(LinesWith(log, "A ("), 2);
    EXPECT_EQ(LinesWith(log, "B ("), 2);
    EXPECT_EQ(log.lines().size(), 4u);
}

TEST(RequiredReference, OneHelperReportsEachReferenceOnce) {
    World w;
    w.CreateNode("Icons")->AddComponent<Icons>();
    Log::Capture log;
    w.RunFrames(30);
    EXPECT_EQ(LinesWith(log, "Icons ("), 2);
    EXPECT_EQ(LinesWith(log, "missing magnet"), 1);
    EXPECT_EQ(LinesWith(log, "missing shield"), 1);
}
