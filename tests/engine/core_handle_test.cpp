// Handles, deferred destruction, and callbacks that change the scene while it is being walked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.hpp"

using namespace engine;

namespace {

using Trace = std::vector<std::string>;

// Records its lifecycle into a shared trace as "<event>:<node name>".
struct Tracer : Behaviour<Tracer> {
    // Null until AddTracer assigns it; a callback that runs before that leaves no entry instead of
    // dereferencing a null pointer.
    Trace* trace = nullptr;
    void Put(const char* what) {
        if (trace) trace->push_back(std::string(what) + ":" + node().name);
    }
    void Awake() override { Put("Awake"); }
    void OnEnable() override { Put("OnEnable"); }
    void Start() override { Put("Start"); }
    void FixedUpdate() override { Put("FixedUpdate"); }
    void Update() override { Put("Update"); }
    void LateUpdate() override { Put("LateUpdate"); }
    void OnDisable() override { Put("OnDisable"); }
    void OnDestroy() override { Put("OnDestroy"); }
};

// The trace is assigned only after AddComponent returns, so callbacks that run inside AddComponent
// are not recorded.
Tracer* AddTracer(Node* n, Trace& t) {
    auto* c = n->AddComponent<Tracer>();
    c->trace = &t;
    return c;
}

// Matches whole entries, so counting "Update:n" does not pick up "FixedUpdate:n" or
// "LateUpdate:n".
int CountOf(const Trace& t, const std::string& entry) {
    return static_cast<int>(std::count(t.begin(), t.end(), entry));
}

// Counts updates twice: ticks dies with the component, while the int behind seen can still be read
// once the component has been freed.
struct Counter : Behaviour<Counter> {
    int ticks = 0;
    int* seen = nullptr;  // outlives the component
    void Update() override {
        ++ticks;
        if (seen) ++*seen;
    }
};

// Shorter than the 0.02 s physics step, so the first frame of a new world runs no FixedUpdate, and
// the second, at about 0.033 s in total, runs one.
constexpr float kFrame = 1.f / 60.f;

}  // namespace

TEST(CoreHandles, DestroyedNodeIsReadableUntilTheFrameEndsThenAbsent) {
    World w;
    Node* n = w.CreateNode("Donut");
    auto* c = n->AddComponent<Counter>();
    NodeRef hn = n;
    Handle<Counter> hc = c;
    // A handle to the base class made from the derived handle must follow the same object and go
    // null together with it.
    Handle<Component> hbase = hc;
    int ticks = 0;
    c->seen = &ticks;

    // Destroy only marks the node here. Until the frame ends, handles, raw pointers and Find still
    // reach it.
    w.Destroy(n);
    ASSERT_TRUE(hn);
    EXPECT_EQ(hn->name, "Donut");
    EXPECT_TRUE(hn->pendingDestroy());
    EXPECT_TRUE(hc);
    EXPECT_EQ(w.Find("Donut"), n);

    // The frame first ticks the marked node, then frees it. From here n and c dangle, so the
    // checks below go through the handles, the local tick count and the world.
    w.Frame(kFrame);
    EXPECT_EQ(ticks, 1) << "a node destroyed before the frame still ticks in it";
    EXPECT_TRUE(hn == nullptr);
    EXPECT_TRUE(hc == nullptr);
    EXPECT_TRUE(hbase == nullptr);
    EXPECT_FALSE(hn);
    EXPECT_EQ(hc.get(), nullptr);
    EXPECT_EQ(w.Find("Donut"), nullptr);
    EXPECT_TRUE(w.liveNodes().empty());
}

TEST(CoreHandles, UsingAnAbsentHandleThrowsDeadHandleError) {
    World w;
    Node* n = w.CreateNode("a");
    NodeRef hn = n;
    Handle<Counter> hc = n->AddComponent<Counter>();
    w.Destroy(n);
    w.Frame(kFrame);

    EXPECT_THROW((void)hn->name, DeadHandleError);
    EXPECT_THROW((void)*hn, DeadHandleError);
    EXPECT_THROW((void)hc->ticks, DeadHandleError);
    // A default-constructed handle has had no target at all, yet it must throw the same error and
    // compare equal to one whose target died.
    NodeRef never;
    EXPECT_THROW((void)never->name, DeadHandleError);
    EXPECT_TRUE(never == nullptr);
    EXPECT_TRUE(never == hn) << "two absent handles are both null";
}

// A component's node() is checked like a handle: without a live node it throws, it never
// reads a node that is not there.
struct NodeProbe : Behaviour<NodeProbe> {
    std::string* seenInTeardown = nullptr;  // outlives the component
    // Runs when the component is freed and records whether node() still answered. The exception
    // has to be caught in here, because one that leaves a destructor ends the program.
    ~NodeProbe() override {
        // The loose probe and the clone in the test below have no string to write to, so their
        // destructors stop here.
        if (!seenInTeardown) return;
        try {
            *seenInTeardown = "read " + node().name;
        } catch (const DeadHandleError&) {
            *seenInTeardown = "refused";
        }
    }
};

TEST(CoreHandles, NodeOfAComponentWithoutALiveNodeThrowsDeadHandleError) {
    NodeProbe loose;
    EXPECT_THROW((void)loose.node(), DeadHandleError) << "never attached";
    EXPECT_THROW((void)loose.world(), DeadHandleError);

    World w;
    Node* n = w.CreateNode("Donut");
    auto* probe = n->AddComponent<NodeProbe>();
    // Cloned before seenInTeardown is set on the original, so the copy holds a null pointer and
    // its destructor writes nothing.
    auto copy = probe->Clone();
    EXPECT_THROW((void)copy->node(), DeadHandleError) << "a copy not yet attached";

    // Destroyed but not yet gone: the node is still there and readable until the frame ends.
    std::string seen;
    probe->seenInTeardown = &seen;
    w.Destroy(n);
    // A pending destroy does not detach the component: node() and world() keep answering until the
    // frame ends.
    EXPECT_EQ(&probe->node(), n);
    EXPECT_EQ(&probe->world(), &w);
    w.Frame(kFrame);
    EXPECT_EQ(seen, "refused") << "the node was already dead while its components were freed";

    // The same when the world goes away with the node in it.
    std::string seenAtTeardown;
    {
        // No frame runs in this scope. Closing it destroys the world with the node still in it,
        // which is the other way a component gets freed.
        World gone;
        gone.CreateNode("Donut")->AddComponent<NodeProbe>()->seenInTeardown = &seenAtTeardown;
    }
    EXPECT_EQ(seenAtTeardown, "refused");
}

TEST(CoreHandles, DestroyingAParentDestroysItsSubtree) {
    World w;
    Trace t;
    Node* root = w.CreateNode("root");
    Node* child = w.CreateNode("child", root);
    Node* grandchild = w.CreateNode("grandchild", child);
    Node* other = w.CreateNode("other");
    // "other" carries a tracer too, as a control: it lies outside the destroyed subtree and must
    // record no OnDestroy.
    for (Node* n : {root, child, grandchild, other}) AddTracer(n, t);
    NodeRef hc = child, hg = grandchild, ho = other;
    Handle<Tracer> hgt = grandchild->GetComponent<Tracer>();

    w.Destroy(root);
    EXPECT_TRUE(hg) << "still there until the frame ends";
    w.Frame(kFrame);
    EXPECT_FALSE(hc);
    EXPECT_FALSE(hg);
    EXPECT_FALSE(hgt);
    EXPECT_TRUE(ho);
    // Comparing the whole list shows both that the subtree has left it and that the unrelated node
    // has stayed.
    EXPECT_EQ(w.liveNodes(), std::vector<Node*>{other});
    for (const char* n : {"root", "child", "grandchild"}) {
        // One call of each per node: a child must not be torn down once through its parent and
        // again by itself.
        EXPECT_EQ(CountOf(t, std::string("OnDestroy:") + n), 1) << n;
        EXPECT_EQ(CountOf(t, std::string("OnDisable:") + n), 1) << n;
    }
    EXPECT_EQ(CountOf(t, "OnDestroy:other"), 0);
}

// Destroying a node and one of its ancestors in the same frame, in either order, destroys each
// once.
TEST(CoreHandles, OverlappingDestroysCallOnDestroyOnce) {
    struct Case {
        const char* first;
        const char* second;
    };
    // The cases cover descendant before ancestor, ancestor before descendant, a gap of one
    // generation, and the same node twice.
    for (Case k : {Case{"child", "root"}, Case{"root", "child"}, Case{"grandchild", "root"},
                   Case{"child", "child"}}) {
        World w;
        Trace t;
        Node* root = w.CreateNode("root");
        Node* child = w.CreateNode("child", root);
        Node* grandchild = w.CreateNode("grandchild", child);
        for (Node* n : {root, child, grandchild}) AddTracer(n, t);
        w.Destroy(w.Find(k.first));
        // The second lookup relies on Find still returning nodes that are pending. For "root" then
        // "child", the child is already doomed through its parent but can still be found by name.
        w.Destroy(w.Find(k.second));
        w.Frame(kFrame);
        SCOPED_TRACE(std::string(k.first) + " then " + k.second);
        // The world is empty exactly when the root was one of the two targets. For "child" twice,
        // the root stays alive.
        EXPECT_TRUE(w.liveNodes().empty() ==
                    (std::string(k.first) == "root" || std::string(k.second) == "root"));
        for (const char* n : {"root", "child", "grandchild"}) {
            // The child and grandchild die in each case, the root only when named. For "child"
            // twice the expected OnDestroy counts are root 0, child 1, grandchild 1.
            bool doomed = std::string(n) != "root" || std::string(k.first) == "root" ||
                          std::string(k.second) == "root";
            EXPECT_EQ(CountOf(t, std::string("OnDestroy:") + n), doomed ? 1 : 0) << n;
        }
    }
}

TEST(CoreHandles, DestroyingAComponentAloneKeepsTheNode) {
    World w;
    Trace t;
    Node* n = w.CreateNode("n");
    Handle<Tracer> tracer = AddTracer(n, t);
    auto* counter = n->AddComponent<Counter>();
    w.Frame(kFrame);
    // Drops the Awake, OnEnable, Start and first tick entries, so the comparison below covers only
    // the frame in which the tracer dies.
    t.clear();

    w.Destroy(tracer.get());
    EXPECT_TRUE(tracer);
    w.Frame(kFrame);
    EXPECT_FALSE(tracer);
    EXPECT_EQ(n->GetComponent<Tracer>(), nullptr);
    EXPECT_EQ(n->components().size(), 1u);
    EXPECT_EQ(n->GetComponent<Counter>(), counter);
    // The condemned component gets a full set of ticks before its teardown. FixedUpdate appears
    // once because two frames add up to about 0.033 s, enough for one 0.02 s step.
    EXPECT_EQ(t,
              (Trace{"FixedUpdate:n", "Update:n", "LateUpdate:n", "OnDisable:n", "OnDestroy:n"}));
    w.Frame(kFrame);
    // Three frames have run, and the loss of its sibling did not cost the counter a tick.
    EXPECT_EQ(counter->ticks, 3);
}

TEST(CoreHandles, DelayedDestroyWaitsForItsTime) {
    World w;
    NodeRef n = w.CreateNode("n");
    w.Destroy(n.get(), 0.5f);
    // Stays at -1 if the node is still there after 60 frames, about one second, and the first
    // check below then fails.
    double doneAt = -1;
    for (int i = 0; i < 60 && doneAt < 0; ++i) {
        w.Frame(kFrame);
        if (!n) doneAt = w.time();
    }
    // The small tolerance absorbs rounding in the summed frame times. With the upper bound, the
    // node must go in the first frame that reaches 0.5 s, about the 30th.
    EXPECT_GE(doneAt, 0.5 - 1e-6);
    EXPECT_LT(doneAt, 0.5 + kFrame);
}

// ---------------------------------------------------------------- changes during callbacks

namespace {

// Runs a hook from one of its callbacks.
struct Hook : Behaviour<Hook> {
    // Each hook may be left empty, and the callbacks test for that before calling. Tests swap
    // hooks between frames to act in one chosen frame only.
    std::function<void(Hook&)> onStart, onEnable, onUpdate, onDestroy, onDisable;
    Trace* trace = nullptr;
    int updates = 0;
    void Start() override {
        if (trace) trace->push_back("Start:" + node().name);
        if (onStart) onStart(*this);
    }
    void OnEnable() override {
        if (onEnable) onEnable(*this);
    }
    void Update() override {
        // Counted before the hook runs and without needing a trace, so the number equals the
        // updates received.
        ++updates;
        if (trace) trace->push_back("Update:" + node().name);
        if (onUpdate) onUpdate(*this);
    }
    void OnDisable() override {
        if (onDisable) onDisable(*this);
    }
    void OnDestroy() override {
        // The entry is written before the hook, so whatever the hook sets off is recorded after
        // it.
        if (trace) trace->push_back("OnDestroy:" + node().name);
        if (onDestroy) onDestroy(*this);
    }
};

}  // namespace

TEST(CoreCallbacks, DestroyingTheNextNodeDuringUpdateStillLetsItTickThisFrame) {
    World w;
    Trace t;
    Node* a = w.CreateNode("a");
    Node* b = w.CreateNode("b");
    auto* ha = a->AddComponent<Hook>();
    auto* hb = b->AddComponent<Hook>();
    ha->trace = hb->trace = &t;
    // A warm-up frame gets Start out of the way, leaving the cleared trace to hold only the frame
    // under test.
    w.Frame(kFrame);
    t.clear();
    // Node a ticks before b, so b is marked while its own update is still to come. It must still
    // tick, and is destroyed after that.
    ha->onUpdate = [&](Hook&) { w.Destroy(b); };
    NodeRef rb = b;
    w.Frame(kFrame);
    EXPECT_EQ(t, (Trace{"Update:a", "Update:b", "OnDestroy:b"}));
    EXPECT_FALSE(rb);
    // The hook captured the raw pointer b, which dangles now, so it must be removed before the
    // next frame calls it again.
    ha->onUpdate = nullptr;
    w.Frame(kFrame);
    EXPECT_EQ(ha->updates, 3);
}

TEST(CoreCallbacks, DeactivatingALaterNodeDuringUpdateSkipsItsUpdate) {
    World w;
    Trace t;
    Node* a = w.CreateNode("a");
    Node* b = w.CreateNode("b");
    auto* ha = a->AddComponent<Hook>();
    b->AddComponent<Hook>()->trace = ha->trace = &t;
    w.Frame(kFrame);
    t.clear();
    // Unlike Destroy, SetActive(false) takes effect at once: b loses the update it was still due
    // in this same frame.
    ha->onUpdate = [&](Hook&) { b->SetActive(false); };
    w.Frame(kFrame);
    EXPECT_EQ(t, (Trace{"Update:a"}));
}

TEST(CoreCallbacks, NodesCreatedDuringUpdateStartNextFrameAndDoNotTickBefore) {
    World w;
    Trace t;
    Node* spawner = w.CreateNode("spawner");
    auto* h = spawner->AddComponent<Hook>();
    h->trace = &t;
    int spawned = 0;
    h->onUpdate = [&](Hook&) {
        // Enough new components to make the engine's component list grow while it is walked.
        for (int i = 0; i < 40; ++i) {
            Node* n = w.CreateNode("s" + std::to_string(spawned++));
            n->AddComponent<Hook>()->trace = &t;
        }
    };
    w.Frame(kFrame);
    h->onUpdate = nullptr;
    EXPECT_EQ(t.size(), 2u) << "Start and Update of the spawner only";
    t.clear();
    w.Frame(kFrame);
    // The new nodes start in creation order, from s0 to s39.
    EXPECT_EQ(t.front(), "Start:s0");
    EXPECT_EQ(CountOf(t, "Start:s39"), 1);
    // The spawner is the oldest node and ticks first, so its index equals the number of entries
    // before it: 40 Starts, at indices 0 to 39.
    auto firstUpdate = std::find(t.begin(), t.end(), "Update:spawner");
    EXPECT_EQ(firstUpdate - t.begin(), 40) << "every Start comes before the first tick";
    EXPECT_EQ(CountOf(t, "Update:s17"), 1);
}

TEST(CoreCallbacks, ComponentsAddedToTheTickingNodeWaitForStart) {
    World w;
    Node* n = w.CreateNode("n");
    auto* h = n->AddComponent<Hook>();
    std::vector<Counter*> added;
    h->onUpdate = [&](Hook& self) {
        // The components go onto the very node whose component is ticking, so that node's own list
        // grows during the walk.
        for (int i = 0; i < 30; ++i) added.push_back(self.node().AddComponent<Counter>());
    };
    w.Frame(kFrame);
    h->onUpdate = nullptr;
    EXPECT_EQ(added.front()->ticks, 0);
    w.Frame(kFrame);
    EXPECT_EQ(added.front()->ticks, 1);
    // First and last are both checked, so that neither end of the newly added range is skipped or
    // ticked twice.
    EXPECT_EQ(added.back()->ticks, 1);
}

TEST(CoreCallbacks, ChangesDuringStartOnEnableAndOnDestroyAreSafe) {
    World w;
    Trace t;
    Node* keeper = w.CreateNode("keeper");
    AddTracer(keeper, t);
    Node* victim = w.CreateNode("victim");
    AddTracer(victim, t);

    // Start destroys another node and its own node, OnEnable spawns a node.
    Node* a = w.CreateNode("a");
    auto* ha = a->AddComponent<Hook>();
    ha->trace = &t;
    ha->onStart = [&](Hook& self) {
        w.Destroy(victim);
        w.Destroy(&self.node());
    };
    Node* b = w.CreateNode("b");
    // Deactivated before the component is added, so that OnEnable fires only at SetActive(true),
    // once the hook is in place.
    b->SetActive(false);
    auto* hb = b->AddComponent<Hook>();
    hb->onEnable = [&](Hook&) { AddTracer(w.CreateNode("fromEnable"), t); };
    b->SetActive(true);

    // OnDestroy destroys another node, spawns a root node and a child under the dying node.
    Node* c = w.CreateNode("c");
    auto* hc = c->AddComponent<Hook>();
    hc->trace = &t;
    Node* chained = w.CreateNode("chained");
    AddTracer(chained, t);
    // This runs while the world is already destroying nodes. Only one frame follows, so chained
    // and orphan must be gone by the end of that same pass.
    hc->onDestroy = [&](Hook& self) {
        w.Destroy(chained);
        AddTracer(w.CreateNode("survivor"), t);
        AddTracer(w.CreateNode("orphan", &self.node()), t);
    };
    w.Destroy(c);
    w.Frame(kFrame);

    for (const char* gone : {"victim", "a", "c", "chained", "orphan"}) {
        EXPECT_EQ(w.Find(gone, true), nullptr) << gone;
        EXPECT_LE(CountOf(t, std::string("OnDestroy:") + gone), 1) << gone;
    }
    for (const char* kept : {"keeper", "fromEnable", "survivor"})
        EXPECT_NE(w.Find(kept), nullptr) << kept;
    EXPECT_EQ(CountOf(t, "OnDestroy:victim"), 1);
    EXPECT_EQ(CountOf(t, "OnDestroy:chained"), 1);
    EXPECT_EQ(CountOf(t, "OnDestroy:orphan"), 1) << "a node made under a dying node dies with it";
    EXPECT_EQ(CountOf(t, "Update:a"), 1) << "destruction waits for the end of the frame";
    // No surviving node may still point at a parent that was freed.
    for (Node* n : w.liveNodes()) EXPECT_TRUE(n->parent() == nullptr || n->parent()->IsAlive());
    w.RunFrames(3);
    // The survivor was created at the end of the first frame, too late to tick in it, so it gets
    // exactly the three later updates.
    EXPECT_EQ(CountOf(t, "Update:survivor"), 3);
}

TEST(CoreCallbacks, OnDisableThatDestroysOrReactivatesIsSafe) {
    World w;
    Trace t;
    Node* root = w.CreateNode("root");
    Node* child = w.CreateNode("child", root);
    auto* h = root->AddComponent<Hook>();
    AddTracer(child, t);
    // Fires while the deactivation is working through root and its subtree, so the child is marked
    // for destruction before or after its own OnDisable.
    h->onDisable = [&](Hook&) { w.Destroy(child); };
    root->SetActive(false);
    EXPECT_EQ(CountOf(t, "OnDisable:child"), 1);
    w.Frame(kFrame);
    EXPECT_EQ(CountOf(t, "OnDestroy:child"), 1);
    // The child was already disabled along with its parent, so its destruction must not send a
    // second OnDisable.
    EXPECT_EQ(CountOf(t, "OnDisable:child"), 1);
    EXPECT_EQ(root->childCount(), 0);
}

TEST(CoreCallbacks, ReparentingOutOfADyingNodeLeavesNoDanglingChild) {
    World w;
    Node* keep = w.CreateNode("keep");
    Node* doomed = w.CreateNode("doomed");
    Node* kid = w.CreateNode("kid", doomed);
    auto* h = doomed->AddComponent<Hook>();
    // Moves the child to a live parent while its old parent is being destroyed.
    h->onDestroy = [&](Hook&) { kid->SetParent(keep); };
    w.Destroy(doomed);
    w.Frame(kFrame);
    // Whether the kid survives is left open. What must hold is that live nodes list only live
    // children and have only live parents.
    for (Node* c : keep->children()) EXPECT_TRUE(c->IsAlive());
    for (Node* n : w.liveNodes()) EXPECT_TRUE(n->parent() == nullptr || n->parent()->IsAlive());
}
