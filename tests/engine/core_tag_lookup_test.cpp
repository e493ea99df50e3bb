// Lookups by tag read per-tag lists that tag writes keep up to date; they must answer exactly as
// a walk over every live node in creation order would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.hpp"

using namespace engine;

namespace {

const char* const kTags[] = {"Untagged", "Coin", "Gate", "MainCamera"};

std::vector<Node*> Walk(World& w, std::string_view tag, bool includeInactive) {
    std::vector<Node*> out;
    for (Node* n : w.liveNodes())
        if (n->tag == tag && (includeInactive || n->activeInHierarchy())) out.push_back(n);
    return out;
}

void ExpectSameAsWalk(World& w, const char* when) {
    std::vector<Node*> reused;
    for (const char* tag : kTags)
        for (bool inactive : {false, true}) {
            SCOPED_TRACE(std::string(when) + " tag " + tag + (inactive ? " with inactive" : ""));
            // Asked first: the walk closes the gaps destruction left in the list of live nodes,
            // which the lookups must step over by themselves.
            const std::vector<Node*> all = w.FindAllWithTag(tag, inactive);
            Node* first = w.FindWithTag(tag, inactive);
            w.FindAllWithTag(tag, reused, inactive);
            const std::vector<Node*> named = w.FindAllNameContains("_1", inactive);
            const std::vector<Node*> expected = Walk(w, tag, inactive);
            EXPECT_EQ(all, expected);
            EXPECT_EQ(reused, expected);
            EXPECT_EQ(first, expected.empty() ? nullptr : expected.front());
            std::vector<Node*> withName;
            for (Node* n : w.liveNodes())
                if (n->name.find("_1") != std::string::npos && (inactive || n->activeInHierarchy()))
                    withName.push_back(n);
            EXPECT_EQ(named, withName);
        }
}

// Retags a node of its own on destruction, and another node that is also dying.
struct Retagger : Behaviour<Retagger> {
    NodeRef other;
    void OnDestroy() override {
        node().tag = "Gate";
        if (Node* o = other.get()) o->tag = "Coin";
    }
};

}  // namespace

TEST(CoreTagLookup, AnswersAsAWalkOverLiveNodesThroughRetagsCopiesAndDestruction) {
    World w;
    Node* tmpl = w.CreateTemplate("tmpl");
    tmpl->tag = "Coin";
    w.CreateNode("child", tmpl)->tag = "Gate";
    std::vector<NodeRef> made;
    for (int round = 0; round < 40; ++round) {
        for (int i = 0; i < 6; ++i) {
            Node* n = w.CreateNode("n" + std::to_string(round) + "_" + std::to_string(i));
            n->tag = kTags[w.random().Range(0, 4)];
            if (!made.empty() && w.random().Range(0, 3) == 0)
                if (Node* p = made[w.random().Range(0, static_cast<int>(made.size()))].get())
                    n->SetParent(p);
            made.emplace_back(n);
        }
        // Older nodes take tags that newer ones already carry, and give theirs up.
        for (int i = 0; i < 5; ++i)
            if (Node* n = made[w.random().Range(0, static_cast<int>(made.size()))].get())
                n->tag = kTags[w.random().Range(0, 4)];
        if (Node* n = made[w.random().Range(0, static_cast<int>(made.size()))].get())
            n->SetActive(!n->activeSelf());
        made.emplace_back(w.Instantiate(*tmpl));
        if (round % 3 == 0)
            if (Node* n = made[w.random().Range(0, static_cast<int>(made.size()))].get())
                made.emplace_back(w.Instantiate(*n));
        for (int i = 0; i < 3; ++i)
            if (Node* n = made[w.random().Range(0, static_cast<int>(made.size()))].get())
                w.Destroy(n);
        ExpectSameAsWalk(w, "before the end of the frame");
        w.Frame(1.f / 60.f);
        ExpectSameAsWalk(w, "after the end of the frame");
        if (HasFailure()) return;
    }
    // The template and its child stay out of every lookup.
    for (Node* n : w.FindAllWithTag("Coin", true)) EXPECT_FALSE(n->isTemplate());
}

TEST(CoreTagLookup, ANodeRetaggedWhileItDiesLeavesEveryList) {
    World w;
    Node* keep = w.CreateNode("keep");
    keep->tag = "Gate";
    Node* a = w.CreateNode("a");
    a->tag = "Coin";
    Node* b = w.CreateNode("b");
    b->tag = "MainCamera";
    a->AddComponent<Retagger>()->other = NodeRef(b);
    Node* late = w.CreateNode("late");
    late->tag = "Coin";
    w.Destroy(a);
    w.Destroy(b);
    w.Frame(1.f / 60.f);
    EXPECT_EQ(w.FindAllWithTag("Gate"), std::vector<Node*>{keep});
    EXPECT_EQ(w.FindAllWithTag("Coin"), std::vector<Node*>{late});
    EXPECT_EQ(w.FindWithTag("MainCamera"), nullptr);
    ExpectSameAsWalk(w, "after");
}
