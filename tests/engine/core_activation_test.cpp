// Activation: OnEnable/OnDisable down a hierarchy, the enabled switch, and routines that die with
// deactivation or destruction.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"

using namespace engine;

namespace {

using Trace = std::vector<std::string>;
constexpr float kFrame = 1.f / 60.f;

// Writes "callback:node" for the life cycle callbacks and merely counts the ticks, so a trace
// stays short enough to compare whole.
struct Tracer : Behaviour<Tracer> {
    // Nothing is recorded while this is null, so callbacks that run before it is assigned leave no
    // entry.
    Trace* trace = nullptr;
    int ticks = 0, fixedTicks = 0, lateTicks = 0;
    void Put(const char* what) {
        if (trace) trace->push_back(std::string(what) + ":" + node().name);
    }
    void Awake() override { Put("Awake"); }
    void OnEnable() override { Put("OnEnable"); }
    void Start() override { Put("Start"); }
    void Update() override { ++ticks; }
    void FixedUpdate() override { ++fixedTicks; }
    void LateUpdate() override { ++lateTicks; }
    void OnDisable() override { Put("OnDisable"); }
    void OnDestroy() override { Put("OnDestroy"); }
};

// root ─┬─ a ── a1
//       └─ b
struct Tree {
    World w;
    Trace t;
    Node *root, *a, *a1, *b;
    // The root is switched off before anything hangs below it. No callback runs while the tree is
    // built, and the trace pointers are in place before the first Awake. The tracers keep the
    // address of t, so a Tree must not be copied or moved.
    Tree() {
        root = w.CreateNode("root");
        root->SetActive(false);
        a = w.CreateNode("a", root);
        a1 = w.CreateNode("a1", a);
        b = w.CreateNode("b", root);
        for (Node* n : {root, a, a1, b}) n->AddComponent<Tracer>()->trace = &t;
    }
    // Hands over the trace and leaves it empty, so the next check sees only what happened since.
    Trace Take() { return std::exchange(t, {}); }
};

}  // namespace

TEST(CoreActivation, EnableAndDisableRunParentFirstInPreOrderWithAwakeOnce) {
    Tree s;
    EXPECT_TRUE(s.t.empty()) << "nothing runs on an inactive node";
    s.root->SetActive(true);
    // Each node gets Awake directly before its own OnEnable, and a's subtree is finished before b
    // begins.
    EXPECT_EQ(s.Take(), (Trace{"Awake:root", "OnEnable:root", "Awake:a", "OnEnable:a", "Awake:a1",
                               "OnEnable:a1", "Awake:b", "OnEnable:b"}));
    s.root->SetActive(false);
    EXPECT_EQ(s.Take(), (Trace{"OnDisable:root", "OnDisable:a", "OnDisable:a1", "OnDisable:b"}));
    // The second activation brings OnEnable alone, since Awake has already run on these nodes.
    s.root->SetActive(true);
    EXPECT_EQ(s.Take(), (Trace{"OnEnable:root", "OnEnable:a", "OnEnable:a1", "OnEnable:b"}));
}

TEST(CoreActivation, AChildsOwnFlagKeepsItOutOfItsParentsChanges) {
    Tree s;
    s.a->SetActive(false);
    s.root->SetActive(true);
    EXPECT_EQ(s.Take(), (Trace{"Awake:root", "OnEnable:root", "Awake:b", "OnEnable:b"}));
    EXPECT_FALSE(s.a1->activeInHierarchy());
    // The node's own flag is untouched by its ancestors: a1 is inactive in the hierarchy while its
    // own flag is still true.
    EXPECT_TRUE(s.a1->activeSelf());
    s.root->SetActive(false);
    EXPECT_EQ(s.Take(), (Trace{"OnDisable:root", "OnDisable:b"}));
    s.a->SetActive(true);
    EXPECT_TRUE(s.t.empty()) << "its parent is still inactive";
    s.root->SetActive(true);
    // The root has been awake since the first activation, while a and a1 wake only now, the first
    // time they become active.
    EXPECT_EQ(s.Take(), (Trace{"OnEnable:root", "Awake:a", "OnEnable:a", "Awake:a1", "OnEnable:a1",
                               "OnEnable:b"}));
}

TEST(CoreActivation, SetParentAppliesActivationChanges) {
    Tree s;
    Node* live = s.w.CreateNode("live");
    Node* mover = s.w.CreateNode("mover", live);
    mover->AddComponent<Tracer>()->trace = &s.t;
    // Drops whatever adding the tracer to an active node may have recorded.
    s.Take();
    mover->SetParent(s.root);  // root is inactive
    EXPECT_EQ(s.Take(), (Trace{"OnDisable:mover"}));
    mover->SetParent(s.a1);  // still inactive
    EXPECT_TRUE(s.t.empty());
    s.a1->SetParent(live);  // a1 and mover become active
    // a1 had never been active and wakes here. mover was awake under live already, so it is only
    // enabled again.
    EXPECT_EQ(s.Take(), (Trace{"Awake:a1", "OnEnable:a1", "OnEnable:mover"}));
    EXPECT_EQ(s.a1->parent(), live);
    EXPECT_EQ(s.a->childCount(), 0);
    // mover hangs below a1, so live has a single direct child.
    EXPECT_EQ(live->childCount(), 1);

    Node* tpl = s.w.CreateTemplate("tpl");
    // Moves into a template, of a template, or under a node's own descendant are refused with an
    // exception.
    EXPECT_THROW(mover->SetParent(tpl), std::logic_error);
    EXPECT_THROW(tpl->SetParent(live), std::logic_error);
    EXPECT_THROW(live->SetParent(mover), std::logic_error) << "its own descendant";
    // The refused moves left the parent as it was.
    EXPECT_EQ(mover->parent(), s.a1);
}

TEST(CoreActivation, InactiveNodesGetNoTicks) {
    Tree s;
    s.root->SetActive(true);
    s.w.RunFrames(6);
    auto* ta = s.a->GetComponent<Tracer>();
    // The number of fixed ticks depends on how frame time divides into fixed steps, so the later
    // check compares with this value instead of a constant.
    int fixedBefore = ta->fixedTicks;
    s.a->SetActive(false);
    s.w.RunFrames(6);
    EXPECT_EQ(ta->ticks, 6);
    EXPECT_EQ(ta->lateTicks, 6);
    EXPECT_EQ(ta->fixedTicks, fixedBefore);
    // a1 stops with its parent although its own flag is still on, while b goes on and gets all 12
    // frames.
    EXPECT_EQ(s.a1->GetComponent<Tracer>()->ticks, 6);
    EXPECT_EQ(s.b->GetComponent<Tracer>()->ticks, 12);
}

namespace {

// Adds the three kinds of tick into one counter. How many fixed ticks fall in a frame is not known
// here, so tests compare the counter with an earlier reading.
struct Blinker : Behaviour<Blinker> {
    int ticks = 0, routineSteps = 0, enables = 0, disables = 0, awakes = 0, starts = 0;
    void Awake() override { ++awakes; }
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
    void Start() override { ++starts; }
    void Update() override { ++ticks; }
    void FixedUpdate() override { ++ticks; }
    void LateUpdate() override { ++ticks; }
    // Has no end of its own and counts one step for each frame it is resumed in. It ends only by
    // being stopped.
    Routine Count() {
        for (;;) {
            co_await NextFrame{};
            ++routineSteps;
        }
    }
};

}  // namespace

TEST(CoreActivation, ADisabledComponentGetsNoTicksButItsRoutinesGoOn) {
    World w;
    auto* c = w.CreateNode("n")->AddComponent<Blinker>();
    c->StartRoutine(c->Count());
    w.RunFrames(3);
    c->SetEnabled(false);
    EXPECT_EQ(c->disables, 1);
    EXPECT_FALSE(c->isActiveAndEnabled());
    int ticks = c->ticks;
    w.RunFrames(10);
    EXPECT_EQ(c->ticks, ticks);
    // 3 frames enabled and 10 disabled make 13 steps. Disabling the component stops its ticks but
    // not its routines; deactivating the node would stop both.
    EXPECT_EQ(c->routineSteps, 13);
    c->SetEnabled(true);
    EXPECT_EQ(c->enables, 2);
    w.Frame(kFrame);
    EXPECT_GT(c->ticks, ticks);
    EXPECT_EQ(c->awakes, 1);
}

TEST(CoreActivation, AComponentAddedDisabledAwakesButStartsOnlyOnceEnabled) {
    World w;
    Node* n = w.CreateNode("n");
    // With the node inactive first, the component can be disabled before Awake has had a chance to
    // run.
    n->SetActive(false);
    auto* c = n->AddComponent<Blinker>();
    c->SetEnabled(false);
    n->SetActive(true);
    // Awake depends on the node being active, while OnEnable and Start also wait for the component
    // to be enabled.
    EXPECT_EQ(c->awakes, 1);
    EXPECT_EQ(c->enables, 0);
    w.RunFrames(3);
    EXPECT_EQ(c->starts, 0);
    EXPECT_EQ(c->ticks, 0);
    c->SetEnabled(true);
    EXPECT_EQ(c->enables, 1);
    // Start comes with a frame, not with the SetEnabled call itself.
    w.Frame(kFrame);
    EXPECT_EQ(c->starts, 1);
}

// The cached flag against the definition: a node's own flag and all its ancestors'.
TEST(CoreActivation, ActiveInHierarchyAlwaysMatchesTheFlagsUpTheTree) {
    World w;
    std::vector<Node*> nodes;
    Node* blueprint = w.CreateTemplate("blueprint");
    // Gives the template one inactive and one active child, so copies bring both kinds into the
    // tree.
    w.CreateNode("part", blueprint)->SetActive(false);
    w.CreateNode("other", blueprint);
    // A fixed seed makes the run repeatable, so the step named in a failure can be reached again.
    uint32_t seed = 7;
    // Returns a number from 0 to n - 1; n must not be 0. The multiplication wraps in 32 bits, and
    // the lowest 8 bits are dropped because they repeat after short periods in this kind of
    // generator.
    auto roll = [&](size_t n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<size_t>(seed >> 8) % n;
    };
    // Works the answer out from the flags alone: one inactive node on the way up, the start
    // included, makes it false.
    auto walk = [](const Node* n) {
        for (; n; n = n->parent())
            if (!n->activeSelf()) return false;
        return true;
    };
    // The first node is a root and each later one hangs below a random earlier one, so no cycle
    // can arise.
    for (int i = 0; i < 8; ++i)
        nodes.push_back(w.CreateNode("n", i ? nodes[roll(nodes.size())] : nullptr));
    for (int step = 0; step < 2000; ++step) {
        Node* n = nodes[roll(nodes.size())];
        // Cases 0 and 1 share the toggle, which makes it twice as likely as each other kind of
        // change.
        switch (roll(6)) {
            case 0:
            case 1:
                n->SetActive(!n->activeSelf());
                break;
            case 2: {
                Node* parent = roll(4) == 0 ? nullptr : nodes[roll(nodes.size())];
                // Skips a move into the node's own subtree, which SetParent would refuse with an
                // exception. A null parent makes the node a root.
                if (!parent || !parent->IsChildOf(n)) n->SetParent(parent, roll(2) == 0);
                break;
            }
            case 3:
                if (nodes.size() < 60) nodes.push_back(w.CreateNode("n", roll(3) ? n : nullptr));
                break;
            case 4:
                // The limit keeps the checks after each step affordable. It is tested before the
                // copy, and a copy brings its children along, so the list can end up somewhat
                // above 60.
                if (nodes.size() < 60) {
                    Node* copy = w.Instantiate(roll(2) ? *blueprint : *n, roll(2) ? n : nullptr);
                    nodes.push_back(copy);
                    // Adds the direct children only; anything deeper in the copy is not in the
                    // list and is not checked by itself.
                    for (Node* c : copy->children()) nodes.push_back(c);
                }
                break;
            case 5:
                // Happens about once in 48 steps (1/6 * 1/8), since doing it often would flatten
                // the tree.
                if (roll(8) == 0) n->DetachChildren();
                break;
        }
        // Compares after each step, so a stale flag is caught at the change that caused it and not
        // at the end.
        for (Node* x : nodes) ASSERT_EQ(x->activeInHierarchy(), walk(x)) << "step " << step;
        for (Node* x : blueprint->children()) ASSERT_EQ(x->activeInHierarchy(), walk(x));
    }
}

// A pass may skip a class that does not override its callback; a class that overrides it out of
// sight (privately, or deriving further without Behaviour of its own) is still called.
TEST(CoreActivation, EveryClassThatOverridesATickGetsIt) {
    struct Quiet : Behaviour<Quiet> {
        int late = 0;
        void LateUpdate() override { ++late; }
    };
    // Its Behaviour base names Quiet, which has no Update. Deciding from that type alone would
    // lose Loud's Update and pause callback.
    struct Loud : Quiet {
        int ticks = 0, paused = 0;
        void Update() override { ++ticks; }
        void OnApplicationPause(bool) override { ++paused; }
    };
    class Hidden : public Behaviour<Hidden> {
      public:
        int fixed = 0;

      private:
        // Private in this class, yet still reached by a virtual call through the base.
        void FixedUpdate() override { ++fixed; }
    };
    World w;
    Node* n = w.CreateNode("n");
    auto* quiet = n->AddComponent<Quiet>();
    auto* loud = n->AddComponent<Loud>();
    auto* hidden = n->AddComponent<Hidden>();
    // At 0.02 s a frame the test expects one fixed tick per frame, hence 6 for Hidden.
    w.RunFrames(6, 0.02f);
    w.BroadcastApplicationPause(true);
    EXPECT_EQ(quiet->late, 6);
    EXPECT_EQ(loud->ticks, 6);
    EXPECT_EQ(loud->late, 6);
    EXPECT_EQ(loud->paused, 1);
    EXPECT_EQ(hidden->fixed, 6);
}

// ---------------------------------------------------------------- routines die with their owner

namespace {

// Lives as a local inside a routine, so its destructor shows when the routine's frame is
// destroyed.
struct Witness {
    int* destroyed;
    ~Witness() { ++*destroyed; }
};

struct Waiter : Behaviour<Waiter> {
    int* resumed = nullptr;
    int* framesDestroyed = nullptr;
    // Both pointers must be set before this starts. If the first wait wrongly came to an end,
    // resumed would rise. The long second wait keeps such a routine alive, so it is not mistaken
    // for one that was stopped.
    Routine WaitThenMark() {
        Witness local{framesDestroyed};
        co_await WaitSeconds{1.f};
        ++*resumed;
        co_await WaitSeconds{100.f};
    }
};

}  // namespace

TEST(CoreRoutines, ARoutineStopsWhenItsOwnerIsDeactivatedOrDestroyed) {
    struct Case {
        const char* name;
        void (*act)(World&, Node& root, Node& owner, Waiter&);
        // Whether the component still exists afterwards, which decides if the case can be switched
        // on again.
        bool ownerSurvives;
    };
    const Case cases[] = {
        {"deactivate the node", [](World&, Node&, Node& n, Waiter&) { n.SetActive(false); }, true},
        {"deactivate the parent", [](World&, Node& r, Node&, Waiter&) { r.SetActive(false); },
         true},
        {"move under an inactive node",
         [](World& w, Node&, Node& n, Waiter&) {
             Node* off = w.CreateNode("off");
             off->SetActive(false);
             n.SetParent(off);
         },
         true},
        {"destroy the node", [](World& w, Node&, Node& n, Waiter&) { w.Destroy(&n); }, false},
        {"destroy the parent", [](World& w, Node& r, Node&, Waiter&) { w.Destroy(&r); }, false},
        {"destroy the component", [](World& w, Node&, Node&, Waiter& c) { w.Destroy(&c); }, false},
        {"stop all routines", [](World&, Node&, Node&, Waiter& c) { c.StopAllRoutines(); }, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        World w;
        Node* root = w.CreateNode("root");
        Node* n = w.CreateNode("owner", root);
        // A handle turns false when the component is destroyed, so it can be tested after the act
        // where a raw pointer would dangle.
        Handle<Waiter> c = n->AddComponent<Waiter>();
        int resumed = 0, destroyed = 0;
        c->resumed = &resumed;
        c->framesDestroyed = &destroyed;
        c->StartRoutine(c->WaitThenMark());
        w.RunFrames(30);
        ASSERT_EQ(w.RoutineCount(), 1u);
        k.act(w, *root, *n, *c);
        // One frame lets a requested destruction take effect before the counts are read.
        w.Frame(kFrame);
        EXPECT_EQ(w.RoutineCount(), 0u);
        EXPECT_EQ(destroyed, 1) << "the routine's locals are destroyed when it stops";
        EXPECT_EQ(bool(c), k.ownerSurvives);
        // Survivors are put back under the root and switched on. A routine that was merely paused
        // could then go on, and the checks below would catch it.
        if (c) {
            c->node().SetParent(root);
            n->SetActive(true);
            root->SetActive(true);
            ASSERT_TRUE(c->isActiveAndEnabled());
        }
        // At sixty frames a second this is 2 s, more than the one second wait would have needed.
        w.RunFrames(120);
        EXPECT_EQ(resumed, 0) << "the awaited delay never resumes";
        EXPECT_EQ(destroyed, 1);
    }
}

TEST(CoreRoutines, ARoutineThatDeactivatesItsOwnNodeEndsAtItsNextWait) {
    struct SelfStopper : Behaviour<SelfStopper> {
        int before = 0, after = 0;
        Routine Run() {
            ++before;
            // Deactivation cannot cut into code that is running, so the routine is ended when it
            // next suspends.
            node().SetActive(false);
            ++before;  // runs on to the next wait, like any callback
            co_await NextFrame{};
            ++after;
        }
    };
    World w;
    Node* n = w.CreateNode("n");
    auto* c = n->AddComponent<SelfStopper>();
    c->StartRoutine(c->Run());
    // With the node active again, a routine that had only been suspended would carry on and raise
    // after.
    n->SetActive(true);
    w.RunFrames(5);
    EXPECT_EQ(c->before, 2);
    EXPECT_EQ(c->after, 0);
    EXPECT_EQ(w.RoutineCount(), 0u);
}

namespace {

// A local whose destructor stops its owner's routines and starts a new one.
struct CleanupOwner;
// The destructor is only declared here, since its body needs the complete CleanupOwner below.
struct Cleanup {
    CleanupOwner* owner;
    ~Cleanup();
};
struct CleanupOwner : Behaviour<CleanupOwner> {
    int started = 0;
    // The 5 s wait does not run out in the test, so the Cleanup local is destroyed by
    // StopAllRoutines.
    Routine Guarded() {
        Cleanup c{this};
        co_await WaitSeconds{5.f};
    }
    Routine Other() {
        ++started;
        co_await NextFrame{};
    }
};
// Calls StopAllRoutines from within the StopAllRoutines that is destroying this very routine, then
// adds a new routine while that outer call may still be going through them.
Cleanup::~Cleanup() {
    owner->StopAllRoutines();
    owner->StartRoutine(owner->Other());
}

}  // namespace

TEST(CoreRoutines, StoppingFromARoutinesOwnLocalsIsSafe) {
    World w;
    Node* n = w.CreateNode("n");
    auto* o = n->AddComponent<CleanupOwner>();
    // Three routines, so that the nested stop in the first destructor can meet others that are
    // still waiting.
    for (int i = 0; i < 3; ++i) o->StartRoutine(o->Guarded());
    w.Frame(kFrame);
    o->StopAllRoutines();
    // At least one: the exact number depends on how the nested stops divide the work.
    EXPECT_GE(o->started, 1);
    // Other() waits for a single frame, so the routines that survived the stop end here by
    // themselves.
    w.RunFrames(3);
    EXPECT_EQ(w.RoutineCount(), 0u);
    n->SetActive(false);  // stops whatever the cleanups started
    EXPECT_EQ(w.RoutineCount(), 0u);
}

TEST(CoreRoutines, StartingARoutineOnAnInactiveOrTemplateNodeFails) {
    World w;
    Node* off = w.CreateNode("off");
    off->SetActive(false);
    auto* c = off->AddComponent<Waiter>();
    Node* tpl = w.CreateTemplate("tpl");
    auto* t = tpl->AddComponent<Waiter>();
    int resumed = 0, destroyed = 0;
    c->resumed = t->resumed = &resumed;
    c->framesDestroyed = t->framesDestroyed = &destroyed;
    Log::Capture log;
    // A return of 0 means that no routine was started. Each refusal also logs one line, which
    // makes the two lines checked below.
    EXPECT_EQ(c->StartRoutine(c->WaitThenMark()), 0u);
    EXPECT_EQ(t->StartRoutine(t->WaitThenMark()), 0u);
    EXPECT_EQ(w.RoutineCount(), 0u);
    EXPECT_EQ(log.lines().size(), 2u);
    w.RunFrames(120);
    EXPECT_EQ(resumed, 0);
}

// A subtree's version moves with every change of its shape (what a walk from its root would
// find), up to the root and no further, and a move or a change beside it leaves it alone.
TEST(CoreHierarchy, SubtreeVersionMovesWithEveryChangeOfShape) {
    struct Case {
        const char* name;
        // What root and mid above the leaf should report. The world's own version is judged
        // separately through stillWorld.
        bool changesShape;
        std::function<void(World&, Node* leaf, Node* other, Node* outside)> change;
    };
    const Case cases[] = {
        {"child created", true,
         [](World& w, Node* leaf, Node*, Node*) { w.CreateNode("x", leaf); }},
        {"child copied in", true,
         [](World& w, Node* leaf, Node*, Node* outside) { w.Instantiate(*outside, leaf); }},
        {"child moved in", true,
         [](World&, Node* leaf, Node*, Node* outside) { outside->SetParent(leaf); }},
        {"child moved out", true,
         [](World&, Node* leaf, Node*, Node*) { leaf->SetParent(nullptr); }},
        {"reordered", true, [](World&, Node* leaf, Node*, Node*) { leaf->SetSiblingIndex(1); }},
        {"deactivated", true, [](World&, Node* leaf, Node*, Node*) { leaf->SetActive(false); }},
        {"deactivated under an inactive parent", true,
         [](World&, Node* leaf, Node* other, Node*) {
             // This also changes other itself, so the sibling check at the end of the loop leaves
             // this case out.
             other->SetActive(false);
             leaf->SetParent(other);
         }},
        {"retagged", true, [](World&, Node* leaf, Node*, Node*) { leaf->tag = "Coin"; }},
        {"destroyed", true,
         [](World& w, Node* leaf, Node*, Node*) {
             // The node goes away during a frame, and a frame of length 0 does that without
             // letting time pass.
             w.Destroy(leaf);
             w.Frame(0);
         }},
        {"moved, turned and scaled", false,
         [](World&, Node* leaf, Node*, Node*) {
             leaf->SetLocalPosition({1, 2, 3});
             leaf->SetLocalEulerAngles({0, 90, 0});
             leaf->SetLocalScale({2, 2, 2});
         }},
        {"tagged the same", false,
         [](World&, Node* leaf, Node*, Node*) { leaf->tag = "Untagged"; }},
        {"component added", false,
         [](World&, Node* leaf, Node*, Node*) { leaf->AddComponent<Tracer>(); }},
        {"a node outside changed", false,
         [](World& w, Node*, Node*, Node* outside) {
             w.CreateNode("y", outside);
             outside->SetActive(false);
             outside->tag = "Coin";
         }},
        {"a root created", false, [](World& w, Node*, Node*, Node*) { w.CreateNode("z"); }},
        {"a root copied", false,
         [](World& w, Node*, Node*, Node* outside) { w.Instantiate(*outside); }},
        {"a root destroyed", false,
         [](World& w, Node*, Node*, Node* outside) {
             w.Destroy(outside);
             w.Frame(0);
         }},
    };
    // The world's version moves with every change of shape anywhere (a lookup by name or tag
    // could see it), and only then.
    const std::set<std::string_view> stillWorld = {"moved, turned and scaled", "tagged the same",
                                                   "component added"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        // root ── mid ─┬─ leaf      outside (a root of its own)
        //              └─ other
        Node* root = w.CreateNode("root");
        Node* mid = w.CreateNode("mid", root);
        Node* leaf = w.CreateNode("leaf", mid);
        Node* other = w.CreateNode("other", mid);
        Node* outside = w.CreateNode("outside");
        // Only a difference from these readings matters; by how much a version moves is not
        // checked.
        const uint64_t rootBefore = root->subtreeVersion(), midBefore = mid->subtreeVersion();
        const uint64_t otherBefore = other->subtreeVersion(), worldBefore = w.shapeVersion();
        c.change(w, leaf, other, outside);
        // Differs from changesShape for changes outside the tree: a new root moves the world's
        // version but not that of this root.
        EXPECT_EQ(w.shapeVersion() != worldBefore, !stillWorld.count(c.name));
        EXPECT_EQ(root->subtreeVersion() != rootBefore, c.changesShape);
        EXPECT_EQ(mid->subtreeVersion() != midBefore, c.changesShape);
        // Goes by the case's name. A new case that alters other needs "inactive" in its name, and
        // one that does not should avoid the word; "deactivated" does not contain it.
        if (std::string_view(c.name).find("inactive") == std::string_view::npos) {
            EXPECT_EQ(other->subtreeVersion(), otherBefore) << "a sibling's subtree is its own";
        }
    }
}

// FindBelow walks depth first: a match deep under an earlier child comes before a later
// child's own; inactive nodes are found too, the node itself is not.
TEST(NodeFindBelow, TheFirstOfThatNameDepthFirstActiveOrNot) {
    World w;
    // Has the searched name itself, so a search that counted its starting node would return the
    // root.
    Node* root = w.CreateNode("x");
    Node* first = w.CreateNode("first", root);
    // Lies three levels down under the earlier child, while later sits directly below the root. A
    // search going level by level would return later instead.
    Node* deep = w.CreateNode("x", w.CreateNode("middle", first));
    Node* later = w.CreateNode("x", root);
    EXPECT_EQ(root->FindBelow("x"), deep);
    deep->SetActive(false);
    EXPECT_EQ(root->FindBelow("x"), deep) << "inactive nodes count";
    EXPECT_EQ(later->FindBelow("x"), nullptr) << "not the node itself";
    EXPECT_EQ(root->FindBelow("middle"), first->Find("middle"));
    EXPECT_EQ(root->FindBelow("none"), nullptr);
}
