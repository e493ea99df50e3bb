#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/physics/box_volume.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "support/alloc_counter.hpp"

using namespace engine;

namespace {

using Lines = std::vector<std::string>;

// Writes "label+other" on enter and "label-other" on exit; hooks run after the line is written.
struct Ear : Behaviour<Ear> {
    Lines* out = nullptr;
    // Empty means the node's name is used. A label is needed when two listeners sit on one node,
    // whose lines would otherwise look the same.
    std::string label;
    std::function<void(BoxVolume&)> enter, exit;
    void OnTriggerEnter(BoxVolume& o) override {
        // The line is written before the hook because the hook may move, switch off or destroy
        // either node.
        out->push_back((label.empty() ? node().name : label) + "+" + o.node().name);
        if (enter) enter(o);
    }
    void OnTriggerExit(BoxVolume& o) override {
        out->push_back((label.empty() ? node().name : label) + "-" + o.node().name);
        if (exit) exit(o);
    }
};

enum class Body { None, Kinematic, Dynamic };  // dynamic bodies here have gravity off and stay put

struct Scene {
    World w;
    Lines log;
    // Nodes that a script's build function hands on to its later actions.
    std::vector<Node*> kept;

    Node* Box(std::string name, Vector3 pos, bool trigger, Body body = Body::None,
              Node* parent = nullptr) {
        Node* n = w.CreateNode(std::move(name), parent);
        n->SetPosition(pos);
        AddBody(n, body);
        n->AddComponent<BoxVolume>()->isTrigger = trigger;
        n->AddComponent<Ear>()->out = &log;
        return n;
    }
    static void AddBody(Node* n, Body body) {
        if (body == Body::None) return;
        auto* rb = n->AddComponent<Rigidbody>();
        rb->isKinematic = body == Body::Kinematic;
        rb->useGravity = false;
    }
    Node* N(const char* name) { return w.Find(name, true); }
    BoxVolume* V(const char* name) { return N(name)->GetComponent<BoxVolume>(); }
    Ear* E(const char* name) { return N(name)->GetComponent<Ear>(); }
    // One frame holding exactly one physics step, then the end of the frame.
    Lines Step() {
        log.clear();
        w.Frame(w.fixedDeltaTime());
        return std::move(log);
    }
};

// Turns expected enters into the matching exits in the same order, "A+B" into "A-B". Each line
// must contain a plus sign, because the result of find is used as an index unchecked.
Lines Exits(Lines enters) {
    for (auto& l : enters) l[l.find('+')] = '-';
    return enters;
}

}  // namespace

// Which pairs can touch, and that both sides hear the enter and, once apart, the exit.
TEST(PhysicsContacts, WhichPairsTouch) {
    struct Side {
        bool trigger;
        Body body;
        bool bodyOnParent = false;
        bool enabled = true;
        bool active = true;
        bool listening = true;  // the listener component's own switch
    };
    struct Case {
        const char* name;
        Side a, b;
        Lines enter;
        float bz = 0.5f;  // B's z; both boxes are unit cubes, A at the origin
        bool bUnderA = false;
    };
    const Case cases[] = {
        {"trigger body meets plain volume",
         {true, Body::Kinematic},
         {false, Body::None},
         {"A+B", "B+A"}},
        {"plain trigger meets dynamic body",
         {true, Body::None},
         {false, Body::Dynamic},
         {"A+B", "B+A"}},
        {"two triggers with bodies",
         {true, Body::Kinematic},
         {true, Body::Dynamic},
         {"A+B", "B+A"}},
        {"no trigger", {false, Body::Kinematic}, {false, Body::None}, {}},
        {"no body", {true, Body::None}, {true, Body::None}, {}},
        {"body on the parent hears too",
         {true, Body::Kinematic, true},
         {false, Body::None},
         {"A+B", "PA+B", "B+A"}},
        {"disabled volume", {true, Body::Kinematic}, {false, Body::None, false, false}, {}},
        {"inactive node", {true, Body::Kinematic}, {false, Body::None, false, true, false}, {}},
        {"a disabled listener still hears",
         {true, Body::Kinematic},
         {false, Body::None, false, true, true, false},
         {"A+B", "B+A"}},
        {"volumes of one body", {true, Body::Kinematic}, {false, Body::None}, {}, 0.5f, true},
        {"faces touching only", {true, Body::Kinematic}, {false, Body::None}, {}, 1.f},
        {"barely overlapping",
         {true, Body::Kinematic},
         {false, Body::None},
         {"A+B", "B+A"},
         0.999f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        auto make = [&](const char* name, const Side& side, Vector3 pos, Node* parent) {
            if (side.bodyOnParent) {
                parent = s.w.CreateNode(std::string("P") + name, parent);
                parent->SetPosition(pos);
                Scene::AddBody(parent, side.body);
                parent->AddComponent<Ear>()->out = &s.log;
            }
            Node* n =
                s.Box(name, pos, side.trigger, side.bodyOnParent ? Body::None : side.body, parent);
            n->GetComponent<BoxVolume>()->SetEnabled(side.enabled);
            n->GetComponent<Ear>()->SetEnabled(side.listening);
            n->SetActive(side.active);
            return n;
        };
        Node* a = make("A", c.a, {}, nullptr);
        Node* b = make("B", c.b, {0, 0, c.bz}, c.bUnderA ? a : nullptr);
        EXPECT_EQ(s.Step(), c.enter);
        EXPECT_EQ(s.Step(), Lines{}) << "no repeated enter while touching";
        b->root()->Translate({0, 0, 10});
        EXPECT_EQ(s.Step(), Exits(c.enter));
        EXPECT_EQ(s.Step(), Lines{});
    }
}

namespace {
// A scripted scene: build it, then per step an optional action followed by the lines expected.
struct Script {
    // An action runs before its step, and a null action just steps again. The lines belong to that
    // one step, so an empty list claims silence.
    const char* name;
    std::function<void(Scene&)> build;
    std::vector<std::pair<std::function<void(Scene&)>, Lines>> steps;
};

void Play(const Script& sc) {
    SCOPED_TRACE(sc.name);
    // Each script gets a fresh scene. Step also ends the frame, so what an action destroyed is
    // gone before the next action runs.
    Scene s;
    sc.build(s);
    int i = 0;
    for (auto& [action, expected] : sc.steps) {
        SCOPED_TRACE("step " + std::to_string(i++));
        if (action) action(s);
        EXPECT_EQ(s.Step(), expected);
    }
}

// A (trigger, kinematic body) at the origin, B (plain volume) inside PB, half overlapping.
void Touching(Scene& s) {
    s.Box("A", {}, true, Body::Kinematic);
    Node* pb = s.w.CreateNode("PB");
    s.Box("B", {0, 0, 0.5f}, false, Body::None, pb);
}
// A stands first because it was created first; both the order of pairs and the order within a pair
// follow that.
const Lines kEnter{"A+B", "B+A"};
const Lines kExit{"A-B", "B-A"};
}  // namespace

// How a contact ends: apart or changed sends an exit; leaving the game (disabled, inactive,
// destroyed) forgets it silently, and coming back while overlapping enters again.
TEST(PhysicsContacts, HowContactsEnd) {
    const Script scripts[] = {
        {"boxes part",
         Touching,
         {{nullptr, kEnter},
          {[](Scene& s) {
               s.N("B")->Translate({0, 0, 5});
           },
           kExit}}},
        {"trigger flag cleared",
         Touching,
         {{nullptr, kEnter},
          {[](Scene& s) { s.V("A")->isTrigger = false; }, kExit},
          {nullptr, {}}}},
        {"body destroyed",
         Touching,
         {{nullptr, kEnter},
          {[](Scene& s) { s.w.Destroy(s.N("A")->GetComponent<Rigidbody>()); }, {}},
          {nullptr, kExit}}},
        {"volume disabled, then enabled again",
         Touching,
         {{nullptr, kEnter},
          {[](Scene& s) { s.V("B")->SetEnabled(false); }, {}},
          {nullptr, {}},
          {[](Scene& s) { s.V("B")->SetEnabled(true); }, kEnter}}},
        {"node deactivated, then activated again",
         Touching,
         {{nullptr, kEnter},
          {[](Scene& s) { s.N("A")->SetActive(false); }, {}},
          {[](Scene& s) { s.N("A")->SetActive(true); }, kEnter},
          {[](Scene& s) {
               s.N("A")->Translate({0, 0, -5});
           },
           kExit}}},
        {"parent deactivated, then activated again",
         Touching,
         {{nullptr, kEnter},
          {[](Scene& s) { s.N("PB")->SetActive(false); }, {}},
          {[](Scene& s) { s.N("PB")->SetActive(true); }, kEnter}}},
        {"disabled and enabled between two steps",
         Touching,
         {{nullptr, kEnter},
          {[](Scene& s) {
               s.V("B")->SetEnabled(false);
               s.V("B")->SetEnabled(true);
           },
           kEnter}}},
        {"node destroyed",
         Touching,
         {{nullptr, kEnter},
          {[](Scene& s) { s.w.Destroy(s.N("B")); }, {}},
          {[](Scene& s) { EXPECT_EQ(s.N("B"), nullptr); }, {}}}},
        {"volume destroyed",
         Touching,
         {{nullptr, kEnter}, {[](Scene& s) { s.w.Destroy(s.V("A")); }, {}}, {nullptr, {}}}},
        {"template stays out, its copy comes in",
         [](Scene& s) {
             Node* t = s.w.CreateTemplate("T");
             Scene::AddBody(t, Body::Kinematic);
             t->AddComponent<BoxVolume>()->isTrigger = true;
             t->AddComponent<Ear>()->out = &s.log;
             s.kept.push_back(t);
             s.Box("B", {}, false);
         },
         {{nullptr, {}}, {[](Scene& s) { s.w.Instantiate(*s.kept[0]); }, {"B+T", "T+B"}}}},
    };
    for (const Script& sc : scripts) Play(sc);
}

namespace {
// A (trigger, kinematic body) with a second listener "A2", and B (plain volume) overlapping it.
void TwoEars(Scene& s) {
    Node* a = s.Box("A", {}, true, Body::Kinematic);
    Ear* second = a->AddComponent<Ear>();
    second->out = &s.log;
    second->label = "A2";
    s.Box("B", {0, 0, 0.5f}, false);
}
// Lets a hook act on the first contact only. Without it, a script that brings the node back would
// see the hook switch it off again instead of the full set of enters. The lambda is mutable
// because it changes its own captured flag.
std::function<void(BoxVolume&)> Once(std::function<void()> fn) {
    return [fn, done = false](BoxVolume&) mutable {
        if (!done) fn();
        done = true;
    };
}
}  // namespace

// Callbacks that change the scene in the middle of a step: nothing crashes, nothing is told twice,
// receivers that left the game are skipped, pairs whose volume left before their turn are skipped.
TEST(PhysicsContacts, CallbacksThatChangeTheScene) {
    const Lines all{"A+B", "A2+B", "B+A"};
    const Lines allExit{"A-B", "A2-B", "B-A"};
    auto activate = [](const char* n, bool on) {
        return [n, on](Scene& s) { s.N(n)->SetActive(on); };
    };
    const Script scripts[] = {
        {"A deactivates B",
         [](Scene& s) {
             TwoEars(s);
             s.E("A")->enter = Once([&s] { s.N("B")->SetActive(false); });
         },
         {{nullptr, {"A+B", "A2+B"}},
          {nullptr, {}},
          {activate("B", true), all},
          {[](Scene& s) {
               s.N("B")->Translate({0, 0, 9});
           },
           allExit}}},
        {"A destroys B",
         [](Scene& s) {
             TwoEars(s);
             s.E("A")->enter = [&s](BoxVolume& o) { s.w.Destroy(&o.node()); };
         },
         {{nullptr, {"A+B", "A2+B"}}, {nullptr, {}}, {nullptr, {}}}},
        {"A deactivates itself",
         [](Scene& s) {
             TwoEars(s);
             s.E("A")->enter = Once([&s] { s.N("A")->SetActive(false); });
         },
         {{nullptr, {"A+B", "B+A"}}, {nullptr, {}}, {activate("A", true), all}}},
        {"A disables its own volume",
         [](Scene& s) {
             TwoEars(s);
             s.E("A")->enter = Once([&s] { s.V("A")->SetEnabled(false); });
         },
         {{nullptr, all}, {nullptr, {}}, {[](Scene& s) { s.V("A")->SetEnabled(true); }, all}}},
        {"B destroys A",
         [](Scene& s) {
             TwoEars(s);
             s.E("B")->enter = [&s](BoxVolume& o) { s.w.Destroy(&o.node()); };
         },
         {{nullptr, all}, {nullptr, {}}, {nullptr, {}}}},
        {"A moves B away",
         [](Scene& s) {
             TwoEars(s);
             s.E("A")->enter = [&s](BoxVolume& o) { o.node().Translate({0, 0, 5}); };
         },
         {{nullptr, all}, {nullptr, allExit}, {nullptr, {}}}},
        {"A creates a trigger inside itself",
         [](Scene& s) {
             TwoEars(s);
             s.E("A")->enter = Once([&s] {
                 for (int i = 0; i < 40; ++i) s.Box(i ? "far" : "C", {0, 100.f + i, 0}, true);
                 s.N("C")->SetPosition({});
             });
         },
         {{nullptr, all}, {nullptr, {"A+C", "A2+C", "C+A"}}, {nullptr, {}}}},
        {"a second head finds the coin gone",
         [](Scene& s) {
             s.Box("H1", {}, true, Body::Kinematic);
             s.Box("H2", {0, 0, 1}, true, Body::Kinematic);
             s.Box("C", {0, 0, 0.5f}, false);
             s.E("H1")->enter = [&s](BoxVolume& o) { s.w.Destroy(&o.node()); };
         },
         {{nullptr, {"H1+C"}}, {nullptr, {}}}},
        {"exits before enters, pairs in wake order",
         [](Scene& s) {
             s.Box("G0", {0, 0, 20.4f}, false);
             s.Box("M", {0, 0, 10}, true, Body::Kinematic);
             s.Box("G1", {0, 0, 10}, false);
             s.Box("G2", {0, 0, 19.6f}, false);
         },
         {{nullptr, {"M+G1", "G1+M"}},
          {[](Scene& s) {
               s.N("M")->SetPosition({0, 0, 20});
           },
           {"M-G1", "G1-M", "G0+M", "M+G0", "M+G2", "G2+M"}}}},
    };
    for (const Script& sc : scripts) Play(sc);
}

TEST(PhysicsVolumes, WorldBoundsFollowTheTransform) {
    const float r2 = std::sqrt(2.f);
    struct Case {
        const char* name;
        Vector3 parentScale, parentEuler, scale, euler, center, size, extents;
    };
    const Case cases[] = {
        {"plain", {1, 1, 1}, {}, {1, 1, 1}, {}, {}, {1, 2, 4}, {0.5f, 1, 2}},
        {"scaled, off centre", {1, 1, 1}, {}, {2, 1, 1}, {}, {1, 0, 0}, {1, 1, 1}, {1, 0.5f, 0.5f}},
        {"quarter turn about y",
         {1, 1, 1},
         {},
         {1, 1, 1},
         {0, 90, 0},
         {1, 0, 0},
         {2, 1, 4},
         {2, 0.5f, 1}},
        {"eighth turn about z", {1, 1, 1}, {}, {1, 1, 1}, {0, 0, 45}, {}, {2, 2, 2}, {r2, r2, 1}},
        {"scaled child of a turned, scaled parent",
         {2, 2, 2},
         {90, 0, 0},
         {1, 1, 3},
         {},
         {0, 1, 0},
         {1, 1, 1},
         {1, 3, 1}},
        {"mirrored", {1, 1, 1}, {}, {-2, 1, 1}, {}, {1, 0, 0}, {1, 1, 1}, {1, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Node* p = w.CreateNode("p");
        p->SetLocalScale(c.parentScale);
        p->SetLocalEulerAngles(c.parentEuler);
        p->SetPosition({3, -1, 7});
        Node* n = w.CreateNode("n", p);
        n->SetLocalPosition({1, 2, 3});
        n->SetLocalScale(c.scale);
        n->SetLocalEulerAngles(c.euler);
        auto* v = n->AddComponent<BoxVolume>();
        v->SetCenter(c.center);
        v->SetSize(c.size);
        Bounds b = v->bounds();
        Vector3 wc = n->TransformPoint(c.center);
        EXPECT_NEAR(b.center.x, wc.x, 1e-4f);
        EXPECT_NEAR(b.center.y, wc.y, 1e-4f);
        EXPECT_NEAR(b.center.z, wc.z, 1e-4f);
        EXPECT_NEAR(b.extents.x, c.extents.x, 1e-4f);
        EXPECT_NEAR(b.extents.y, c.extents.y, 1e-4f);
        EXPECT_NEAR(b.extents.z, c.extents.z, 1e-4f);
        EXPECT_NEAR(b.max().z - b.min().z, 2 * c.extents.z, 1e-4f);
    }
    Bounds a{{0, 0, 0}, {1, 1, 1}};
    EXPECT_TRUE(a.Intersects({{1.9f, 0, 0}, {1, 1, 1}}));
    EXPECT_FALSE(a.Intersects({{2, 0, 0}, {1, 1, 1}})) << "shared face";
    EXPECT_FALSE(a.Intersects({{1, 0, 0}, {0, 0, 0}})) << "point on a face";
    EXPECT_TRUE(a.Intersects({{0.5f, 0, 0}, {0, 0, 0}})) << "point inside";
    EXPECT_TRUE(a.Contains({1, 1, 1}));
    EXPECT_FALSE(a.Contains({1, 1, 1.01f}));
}

TEST(PhysicsVolumes, AttachedRigidbodyIsTheNearestUpTheTree) {
    World w;
    Node* root = w.CreateNode("root");
    auto* rootBody = root->AddComponent<Rigidbody>();
    Node* mid = w.CreateNode("mid", root);
    auto* midBody = mid->AddComponent<Rigidbody>();
    Node* leaf = w.CreateNode("leaf", mid);
    Node* loose = w.CreateNode("loose");
    // A body on the volume's own node wins over one further up, and leaf, with none of its own,
    // stops at mid before reaching root.
    EXPECT_EQ(root->AddComponent<BoxVolume>()->attachedRigidbody(), rootBody);
    EXPECT_EQ(mid->AddComponent<BoxVolume>()->attachedRigidbody(), midBody);
    EXPECT_EQ(leaf->AddComponent<BoxVolume>()->attachedRigidbody(), midBody);
    EXPECT_EQ(loose->AddComponent<BoxVolume>()->attachedRigidbody(), nullptr);
}

TEST(PhysicsBodies, Integration) {
    constexpr float g = 9.81f, dt = 0.02f;
    struct Case {
        const char* name;
        std::function<void(World&, Rigidbody&)> setup;
        int steps;
        Vector3 position, velocity;
    };
    const Case cases[] = {
        {"falls under gravity, semi-implicit",
         [](World&, Rigidbody&) {},
         3,
         {0, -g * dt * dt * 6, 0},
         {0, -3 * g * dt, 0}},
        {"impulse divides by mass",
         [](World&, Rigidbody& rb) {
             rb.useGravity = false;
             rb.mass = 2;
             rb.AddForce({0, 10, 0}, ForceMode::Impulse);
         },
         2,
         {0, 5 * 2 * dt, 0},
         {0, 5, 0}},
        {"velocity change ignores mass",
         [](World&, Rigidbody& rb) {
             rb.useGravity = false;
             rb.mass = 2;
             rb.AddForce({0, 0, 3}, ForceMode::VelocityChange);
         },
         1,
         {0, 0, 3 * dt},
         {0, 0, 3}},
        {"force acts over one step",
         [](World&, Rigidbody& rb) {
             rb.useGravity = false;
             rb.mass = 2;
             rb.AddForce({0, 0, 100}, ForceMode::Force);
         },
         2,
         {0, 0, 50 * dt * dt * 2},
         {0, 0, 50 * dt}},
        {"kinematic ignores gravity and forces",
         [](World&, Rigidbody& rb) {
             rb.isKinematic = true;
             rb.AddForce({0, 10, 0}, ForceMode::Impulse);
         },
         2,
         {},
         {}},
        {"without gravity the velocity stays",
         [](World&, Rigidbody& rb) {
             rb.useGravity = false;
             rb.velocity = {1, 0, 0};
         },
         2,
         {2 * dt, 0, 0},
         {1, 0, 0}},
        {"a sleeping body waits", [](World&, Rigidbody& rb) { rb.Sleep(); }, 2, {}, {}},
        {"an impulse wakes it",
         [](World&, Rigidbody& rb) {
             rb.Sleep();
             rb.AddForce({0, 1, 0}, ForceMode::Impulse);
         },
         1,
         {0, (1 - g * dt) * dt, 0},
         {0, 1 - g * dt, 0}},
        {"an inactive body stays",
         [](World&, Rigidbody& rb) { rb.node().SetActive(false); },
         2,
         {},
         {}},
        {"under a turned, scaled parent it still falls straight down",
         [](World& w, Rigidbody& rb) {
             Node* p = w.CreateNode("p");
             p->SetLocalScale({2, 3, 2});
             p->SetLocalEulerAngles({90, 30, 0});
             rb.node().SetParent(p);
         },
         1,
         {0, -g * dt * dt, 0},
         {0, -g * dt, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Node* n = w.CreateNode("body");
        auto* rb = n->AddComponent<Rigidbody>();
        c.setup(w, *rb);
        for (int i = 0; i < c.steps; ++i) w.Frame(dt);
        EXPECT_EQ(w.physicsStepCount(), static_cast<uint64_t>(c.steps));
        Vector3 p = n->position();
        EXPECT_NEAR(p.x, c.position.x, 1e-5f);
        EXPECT_NEAR(p.y, c.position.y, 1e-5f);
        EXPECT_NEAR(p.z, c.position.z, 1e-5f);
        EXPECT_NEAR(rb->velocity.x, c.velocity.x, 1e-5f);
        EXPECT_NEAR(rb->velocity.y, c.velocity.y, 1e-5f);
        EXPECT_NEAR(rb->velocity.z, c.velocity.z, 1e-5f);
    }
}

// The world integrates only bodies that are not kinematic: switching either way is taken up at the
// next step, and a force left on a body made kinematic is cleared, not kept for later.
TEST(PhysicsBodies, SwitchingKinematicTakesEffectAtTheNextStep) {
    constexpr float g = 9.81f, dt = 0.02f;
    World w;
    Node* n = w.CreateNode("body");
    auto* rb = n->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    w.Frame(dt);
    w.Frame(dt);
    EXPECT_EQ(n->position().y, 0.f);

    rb->isKinematic = false;
    w.Frame(dt);
    EXPECT_NEAR(n->position().y, -g * dt * dt, 1e-6f);
    EXPECT_NEAR(rb->velocity.y, -g * dt, 1e-6f);

    rb->isKinematic = true;
    const Vector3 held = n->position();
    w.Frame(dt);
    EXPECT_EQ(n->position(), held);

    rb->isKinematic = false;
    rb->velocity = {};
    rb->useGravity = false;
    rb->AddForce({0, 0, 100}, ForceMode::Acceleration);
    rb->isKinematic = true;
    w.Frame(dt);
    rb->isKinematic = false;
    w.Frame(dt);
    EXPECT_EQ(n->position(), held);
    EXPECT_EQ(rb->velocity, Vector3::zero());

    Node* other = w.CreateNode("other");
    auto* second = other->AddComponent<Rigidbody>();
    second->useGravity = false;
    second->velocity = {1, 0, 0};
    w.Frame(dt);
    EXPECT_NEAR(other->position().x, dt, 1e-6f);
    w.Destroy(second);  // a gone body leaves the list; the first still moves
    rb->velocity = {0, 0, 2};
    w.Frame(dt);
    w.Frame(dt);
    EXPECT_NEAR(n->position().z, held.z + 2 * 2 * dt, 1e-5f);
}

namespace {
// A portable random source, so that both worlds below see the same scene.
struct Lcg {
    uint64_t s;
    uint32_t Next() {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(s >> 33);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
    // On a quarter grid, so that boxes often meet exactly face to face.
    float Grid(float lo, float hi) {
        return lo + 0.25f * static_cast<float>(Below(static_cast<int>((hi - lo) * 4) + 1));
    }
};

// A few hundred boxes along a stretch of track: triggers or not, no body, kinematic or dynamic,
// some under turned and scaled bodies; every step moves, toggles, destroys and creates some.
struct RandomScene {
    World w;
    Lcg rng;
    Lines log;
    // Entries stay in the list after their node is destroyed and then give null, so users of a
    // picked entry have to check it.
    std::vector<NodeRef> nodes;
    std::vector<std::string> withdrawn;  // volumes that stopped taking part, if only for a moment
    int created = 0;

    RandomScene(uint64_t seed, bool sweep) : rng{seed} {
        w.physics().SetBroadPhase(sweep);
        for (int i = 0; i < 300; ++i) Create();
    }
    void Create() {
        const float sizes[] = {0.f, 0.5f, 1.f, 2.f};
        Node* parent = nullptr;
        if (rng.Below(8) == 0) {
            parent = w.CreateNode("p" + std::to_string(created));
            parent->SetPosition({rng.Grid(-3, 3), 0, rng.Grid(0, 120)});
            parent->SetLocalEulerAngles({0, static_cast<float>(rng.Below(4) * 45), 0});
            parent->SetLocalScale({1, 1, rng.Grid(0.5f, 2)});
            auto* rb = parent->AddComponent<Rigidbody>();
            rb->isKinematic = true;
        }
        Node* n = w.CreateNode("n" + std::to_string(created++), parent);
        n->SetLocalPosition(
            {rng.Grid(-3, 3), rng.Grid(0, 1), parent ? rng.Grid(-1, 1) : rng.Grid(0, 120)});
        int body = rng.Below(10);
        if (body < 3 || body == 9) {
            auto* rb = n->AddComponent<Rigidbody>();
            rb->isKinematic = body < 3;
            rb->useGravity = false;
            rb->velocity = {0, 0, rng.Grid(-2, 2)};
        }
        auto* v = n->AddComponent<BoxVolume>();
        v->isTrigger = rng.Below(2) == 0;
        v->SetSize({sizes[rng.Below(4)], sizes[1 + rng.Below(3)], sizes[rng.Below(4)]});
        n->AddComponent<Ear>()->out = &log;
        nodes.emplace_back(n);
    }
    void Mutate() {
        for (NodeRef& h : nodes) {
            Node* n = h.get();
            if (!n || rng.Below(3) != 0) continue;
            if (auto* rb = n->GetComponent<Rigidbody>(); rb && rb->isKinematic)
                n->root()->Translate({0, 0, rng.Grid(-0.75f, 0.75f)});
        }
        for (int k = 0; k < 6; ++k) {
            Node* n = nodes[static_cast<size_t>(rng.Below(static_cast<int>(nodes.size())))].get();
            int op = rng.Below(5);
            if (!n) continue;
            auto* v = n->GetComponent<BoxVolume>();
            if (op == 0 || op == 1 || op == 3) withdrawn.push_back(n->name);
            switch (op) {
                case 0:
                    v->SetEnabled(!v->enabled());
                    break;
                case 1:
                    n->SetActive(!n->activeSelf());
                    break;
                case 2:
                    v->isTrigger = !v->isTrigger;
                    break;
                case 3:
                    w.Destroy(n->root());
                    break;
                case 4:
                    Create();
                    break;
            }
        }
    }
};
}  // namespace

// Random scenes, many steps: the sweep finds the pairs the every-pair test finds, the recorded
// contacts are those pairs, and the callbacks are exactly what a simple model of enter, exit and
// silent forgetting predicts, in pair order.
TEST(PhysicsBroadPhase, ContactsMatchAnEveryPairModel) {
    using Named = std::vector<std::pair<std::string, std::string>>;
    auto named = [](const std::vector<PhysicsWorld::VolumePair>& pairs) {
        Named out;
        for (auto& [a, b] : pairs) out.emplace_back(a->node().name, b->node().name);
        return out;
    };
    for (uint64_t seed : {7u, 8u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomScene s(seed, seed == 7u);  // one run steps with the sweep, one with the reference
        PhysicsWorld& physics = s.w.physics();
        std::vector<PhysicsWorld::VolumePair> bySweep, byBrute, recorded;
        Named before;
        size_t lines = 0, maxPairs = 0;
        for (int step = 0; step < 120; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            s.withdrawn.clear();
            s.Mutate();
            s.w.Frame(0);  // no physics step; ends the frame, so destroyed nodes go
            s.log.clear();
            physics.Step(s.w.fixedDeltaTime());
            physics.ComputePairs(bySweep, true);
            physics.ComputePairs(byBrute, false);
            ASSERT_EQ(bySweep, byBrute);
            physics.TouchingPairs(recorded);
            ASSERT_EQ(recorded, byBrute);

            Named now = named(byBrute);
            auto has = [](const auto& list, const auto& p) {
                return std::find(list.begin(), list.end(), p) != list.end();
            };
            auto left = [&](const auto& p) {
                return has(s.withdrawn, p.first) || has(s.withdrawn, p.second);
            };
            Lines expected;
            for (auto& p : before)
                if (!left(p) && !has(now, p))
                    expected.insert(expected.end(),
                                    {p.first + "-" + p.second, p.second + "-" + p.first});
            for (auto& p : now)
                if (left(p) || !has(before, p))
                    expected.insert(expected.end(),
                                    {p.first + "+" + p.second, p.second + "+" + p.first});
            ASSERT_EQ(s.log, expected);
            before = now;
            lines += s.log.size();
            maxPairs = std::max(maxPairs, now.size());
        }
        EXPECT_GT(lines, 300u) << "the scene should be busy";
        EXPECT_GT(maxPairs, 20u);
        for (NodeRef& h : s.nodes)
            if (h) s.w.Destroy(h->root());
        s.w.Frame(s.w.fixedDeltaTime());
        EXPECT_EQ(physics.volumeCount(), 0u);
        EXPECT_EQ(physics.bodyCount(), 0u);
    }
}

namespace {
// A stretch of track in groups (some turned and scaled), statics of many lengths, a floor under
// everything, bodies with volumes of their own or on children. Every step changes what the
// broad phase keeps: still boxes move and settle again, groups move, turn and scale, nodes change
// parent, volumes and nodes switch off and on, bodies come and go, centres and sizes change, nodes
// are destroyed at the end of a frame or just before a step.
struct ChangingTrack {
    World w;
    Lcg rng;
    Lines log;
    std::vector<NodeRef> groups, nodes;
    std::vector<std::string> withdrawn;  // volumes that stopped taking part, if only for a moment
    int created = 0;

    explicit ChangingTrack(uint64_t seed) : rng{seed} {
        for (int g = 0; g < 6; ++g) {
            Node* group = w.CreateNode("g" + std::to_string(g));
            group->SetPosition({0, 0, 20.f * static_cast<float>(g)});
            if (g % 3 == 1) group->SetLocalEulerAngles({0, 90, 0});
            if (g % 3 == 2) group->SetLocalScale({1, 1, 1.5f});
            groups.emplace_back(group);
        }
        Node* floor = w.CreateNode("floor");
        floor->SetPosition({0, -0.5f, 60});
        floor->AddComponent<BoxVolume>()->SetSize({10, 1, 120});
        floor->AddComponent<Ear>()->out = &log;
        nodes.emplace_back(floor);
        for (int i = 0; i < 320; ++i) Create();
    }

    Node* Pick(const std::vector<NodeRef>& from) {
        return from[static_cast<size_t>(rng.Below(static_cast<int>(from.size())))].get();
    }
    void Create() {
        const float lengths[] = {0.f, 0.5f, 1.f, 2.f, 6.f, 30.f};
        int kind = rng.Below(10);  // 0-5 static, 6-7 kinematic, 8 dynamic, 9 a child of a body
        Node* parent = kind < 4 ? Pick(groups) : nullptr;
        if (kind == 9) {
            parent = w.CreateNode("b" + std::to_string(created));
            parent->SetPosition({rng.Grid(-3, 3), 0, rng.Grid(0, 120)});
            parent->AddComponent<Rigidbody>()->isKinematic = true;
        }
        Node* n = w.CreateNode("n" + std::to_string(created++), parent);
        n->SetLocalPosition(
            {rng.Grid(-3, 3), rng.Grid(0, 1), parent ? rng.Grid(-8, 8) : rng.Grid(0, 120)});
        if (kind >= 6 && kind <= 8) {
            auto* rb = n->AddComponent<Rigidbody>();
            rb->isKinematic = kind < 8;
            rb->useGravity = false;
            rb->velocity = {0, 0, rng.Grid(-2, 2)};
        }
        auto* v = n->AddComponent<BoxVolume>();
        v->isTrigger = rng.Below(2) == 0;
        v->SetSize({0.25f + rng.Grid(0, 2), 1, lengths[rng.Below(kind < 6 ? 6 : 4)]});
        n->AddComponent<Ear>()->out = &log;
        nodes.emplace_back(n);
    }
    // Volumes under n that take part now: they will have left, whatever happens next.
    void Withdraw(Node* n) {
        for (BoxVolume* v : n->GetComponentsInChildren<BoxVolume>())
            if (v->enabled()) withdrawn.push_back(v->node().name);
    }
    void Mutate() {
        for (NodeRef& h : nodes)
            if (Node* n = h.get(); n && n->GetComponent<Rigidbody>() && rng.Below(3) == 0)
                n->Translate({0, 0, rng.Grid(-0.75f, 0.75f)});
        for (int k = 0; k < 12; ++k) {
            Node* n = Pick(nodes);
            if (!n) continue;
            auto* v = n->GetComponent<BoxVolume>();
            switch (rng.Below(12)) {
                case 0:
                    n->Translate({rng.Grid(-1, 1), 0, rng.Grid(-2, 2)});
                    break;  // a still box moves
                case 1:
                    if (v->enabled() && n->activeInHierarchy()) withdrawn.push_back(n->name);
                    v->SetEnabled(!v->enabled());
                    break;
                case 2:
                    if (n->activeSelf()) Withdraw(n);
                    n->SetActive(!n->activeSelf());
                    break;
                case 3:
                    v->isTrigger = !v->isTrigger;
                    break;
                case 4: {  // a new parent: a group, a body, or none
                    Node* to = rng.Below(3) == 0 ? nullptr
                               : rng.Below(2)    ? Pick(groups)
                                                 : Pick(nodes);
                    if (to && (to->IsChildOf(n) || to->pendingDestroy())) break;
                    bool wasActive = n->activeInHierarchy();
                    if (wasActive && to && !to->activeInHierarchy()) Withdraw(n);
                    n->SetParent(to, rng.Below(2) == 0);
                    break;
                }
                case 5:  // a centre or size written in place, the node left alone
                    v->SetCenter({v->center().x, v->center().y, rng.Grid(-1, 1)});
                    v->SetSize({rng.Grid(0.25f, 2), v->size().y, v->size().z});
                    break;
                case 6:  // a body goes, or one comes (it wakes only on an active node)
                    if (auto* rb = n->GetComponent<Rigidbody>())
                        w.Destroy(rb);
                    else if (n->activeInHierarchy())
                        n->AddComponent<Rigidbody>()->isKinematic = true;
                    break;
                case 7: {  // a group moves, turns or grows
                    Node* g = Pick(groups);
                    int how = rng.Below(3);
                    if (how == 0) g->Translate({0, 0, rng.Grid(-1, 1)});
                    if (how == 1) g->Rotate({0, 45, 0});
                    if (how == 2) g->SetLocalScale({1, 1, rng.Grid(0.5f, 2)});
                    break;
                }
                case 8:
                    Withdraw(n);
                    w.Destroy(n);
                    break;
                case 9:
                    Create();
                    break;
                default:
                    break;  // most nodes stay put, so that boxes settle
            }
        }
    }
};
}  // namespace

// The broad phase keeps records and lists between steps; on a scene where everything that can
// change does, it finds the pairs a fresh test of every pair finds, records them, and reports
// what the model of enter, exit and silent forgetting predicts, in pair order. Some steps run
// with nodes waiting to be destroyed.
TEST(PhysicsBroadPhase, RecordsFollowEveryChangeOfTheScene) {
    using Named = std::vector<std::pair<std::string, std::string>>;
    auto named = [](const std::vector<PhysicsWorld::VolumePair>& pairs) {
        Named out;
        for (auto& [a, b] : pairs) out.emplace_back(a->node().name, b->node().name);
        return out;
    };
    // What one side hears: its node, then the node of its body if that is an ancestor.
    auto side = [](Lines& out, BoxVolume* self, BoxVolume* other, const char* sign) {
        out.push_back(self->node().name + sign + other->node().name);
        Rigidbody* rb = self->attachedRigidbody();
        if (rb && &rb->node() != &self->node() && rb->node().GetComponent<Ear>())
            out.push_back(rb->node().name + sign + other->node().name);
    };
    for (uint64_t seed : {11u, 12u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ChangingTrack s(seed);
        PhysicsWorld& physics = s.w.physics();
        std::vector<PhysicsWorld::VolumePair> found, reference, recorded,
            before;  // before: alive unless left
        Named was;
        size_t lines = 0, stillPairs = 0;
        for (int step = 0; step < 160; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            s.withdrawn.clear();
            s.Mutate();
            s.w.Frame(0);         // no physics step; ends the frame, so destroyed nodes go
            if (step % 4 == 3) {  // and these wait for the end of the next frame
                for (int k = 0; k < 3; ++k)
                    if (Node* n = s.Pick(s.nodes)) {
                        s.Withdraw(n);
                        s.w.Destroy(n);
                    }
            }
            // A volume's corners read from the records are what its bounds say, to the bit,
            // after every kind of change between two steps and right after a step.
            auto cornersMatchBounds = [&] {
                for (const NodeRef& h : s.nodes)
                    if (Node* n = h.get())
                        for (BoxVolume* v : n->GetComponents<BoxVolume>()) {
                            const BoxVolume::Corners c = v->corners();
                            const Bounds b = v->bounds();
                            ASSERT_TRUE(c.min == b.min() && c.max == b.max()) << n->name;
                        }
            };
            cornersMatchBounds();
            s.log.clear();
            physics.Step(s.w.fixedDeltaTime());
            cornersMatchBounds();
            physics.ComputePairs(found, true);
            physics.ComputePairs(reference, false);
            ASSERT_EQ(named(found), named(reference));
            physics.TouchingPairs(recorded);
            ASSERT_EQ(named(recorded), named(reference));

            const Named now = named(reference);
            const std::set<std::pair<std::string, std::string>> wasSet(was.begin(), was.end()),
                nowSet(now.begin(), now.end());
            const std::set<std::string> gone(s.withdrawn.begin(), s.withdrawn.end());
            auto left = [&](const auto& p) { return gone.count(p.first) || gone.count(p.second); };
            Lines expected;
            for (size_t i = 0; i < was.size(); ++i)
                if (!left(was[i]) && !nowSet.count(was[i])) {
                    side(expected, before[i].first, before[i].second, "-");
                    side(expected, before[i].second, before[i].first, "-");
                }
            for (size_t i = 0; i < now.size(); ++i)
                if (left(now[i]) || !wasSet.count(now[i])) {
                    side(expected, reference[i].first, reference[i].second, "+");
                    side(expected, reference[i].second, reference[i].first, "+");
                }
            ASSERT_EQ(s.log, expected);
            before = reference;
            was = now;
            lines += s.log.size();
            for (auto& [a, b] : reference)
                if (!a->attachedRigidbody() || !b->attachedRigidbody()) ++stillPairs;
        }
        EXPECT_GT(lines, 1000u) << "the scene should be busy";
        EXPECT_GT(stillPairs, 1000u) << "bodies should meet volumes without one";
    }
}

// Volumes without a body that have not moved for a while are kept still; a centre or size set
// while the node stays put is still taken up at the next step, still or not, body or not.
TEST(PhysicsBroadPhase, AStillVolumeResizedInPlaceIsTakenUpAtTheNextStep) {
    Scene s;
    s.Box("A", {}, true, Body::Kinematic);
    s.Box("B", {0, 0, 5}, false);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(s.Step(), Lines{});
    s.V("B")->SetSize({1, 1, 12});
    EXPECT_EQ(s.Step(), kEnter) << "B reaches A";
    for (int i = 0; i < 40; ++i) EXPECT_EQ(s.Step(), Lines{}) << "B settles again";
    s.V("B")->SetCenter({0, 0, 10});
    EXPECT_EQ(s.Step(), kExit) << "B moved its box away from A";
    s.V("B")->SetCenter({});
    s.V("B")->SetSize(Vector3::one());
    s.V("B")->SetEnabled(false);
    s.V("B")->SetSize({1, 1, 12});  // while disabled: read when it is enabled again
    s.V("B")->SetEnabled(true);
    EXPECT_EQ(s.Step(), kEnter);
    s.V("B")->SetSize(Vector3::one());
    EXPECT_EQ(s.Step(), kExit);
    s.V("A")->SetSize({1, 1, 12});
    EXPECT_EQ(s.Step(), kEnter) << "A has a body";
    s.V("A")->SetCenter({0, 0, -20});
    EXPECT_EQ(s.Step(), kExit);
}

// ---------------------------------------------------------------- the tick allocates nothing

// Movers on kinematic bodies run along a track through static boxes, half of them triggers, and
// some free bodies drift: contacts begin and end every step, the scene itself stays the same.
TEST(PhysicsBroadPhase, AStepAllocatesNothingOnceTheBuffersHaveGrown) {
    struct Hits : Behaviour<Hits> {
        int enters = 0, exits = 0;
        void OnTriggerEnter(BoxVolume&) override { ++enters; }
        void OnTriggerExit(BoxVolume&) override { ++exits; }
    };
    ASSERT_TRUE(alloc_counter::hooked);
    constexpr float kTrack = 150.f, dt = 0.02f;
    for (bool sweep : {true, false}) {
        SCOPED_TRACE(sweep ? "sweep" : "every pair");
        World w;
        w.physics().SetBroadPhase(sweep);
        Lcg rng{99};
        std::vector<Hits*> hits;
        for (int i = 0; i < 200; ++i) {
            Node* s = w.CreateNode("static");
            s->SetPosition({rng.Grid(-4, 4), 0.5f, rng.Grid(0, kTrack)});
            s->AddComponent<BoxVolume>()->isTrigger = i % 2 == 0;
            hits.push_back(s->AddComponent<Hits>());
        }
        std::vector<Node*> movers;
        for (int i = 0; i < 40; ++i) {
            Node* m = w.CreateNode("mover");
            m->SetPosition({rng.Grid(-4, 4), 0.5f, rng.Grid(0, kTrack)});
            auto* rb = m->AddComponent<Rigidbody>();
            rb->isKinematic = i % 4 != 0;
            rb->useGravity = false;
            rb->velocity = {0, 0, rb->isKinematic ? 0.f : 3.f};
            auto* v = m->AddComponent<BoxVolume>();
            v->isTrigger = true;
            v->SetSize({0.8f, 0.8f, 0.8f});
            hits.push_back(m->AddComponent<Hits>());
            movers.push_back(m);
        }
        auto step = [&] {
            for (size_t k = 0; k < movers.size(); ++k) {
                Vector3 p = movers[k]->position();
                if (movers[k]->GetComponent<Rigidbody>()->isKinematic)
                    p.z += (5.f + static_cast<float>(k % 7)) * dt;
                if (p.z > kTrack) p.z -= kTrack;
                movers[k]->SetPosition(p);
            }
            w.physics().Step(dt);
        };
        for (int i = 0; i < 1000; ++i) step();
        int enters = 0;
        for (Hits* h : hits) enters += h->enters;

        alloc_counter::allocations = 0;
        alloc_counter::counting = true;
        for (int i = 0; i < 500; ++i) step();
        alloc_counter::counting = false;
        EXPECT_EQ(alloc_counter::allocations.load(), 0u);

        int later = -enters;
        for (Hits* h : hits) later += h->enters;
        EXPECT_GT(later, 200) << "contacts begin all the time";
    }
}

// A parent that moves every step carries the volumes below it, whatever happens to its subtree
// between the moves and with no volume coming or going: children leave and come back deeper,
// a new child without a volume arrives, the order changes, a branch is switched off and on.
TEST(PhysicsBroadPhase, VolumesBelowAMovingParentFollowItAsItsSubtreeChanges) {
    World w;
    Node* parent = w.CreateNode("parent");
    Node* mid = w.CreateNode("mid", parent);
    std::vector<BoxVolume*> volumes;
    auto volume = [&](const char* name, Node* under, Vector3 at) {
        Node* n = w.CreateNode(name, under);
        n->SetLocalPosition(at);
        volumes.push_back(n->AddComponent<BoxVolume>());
        volumes.back()->isTrigger = true;
        return n;
    };
    Node* a = volume("a", parent, {1, 0, 0});
    Node* b = volume("b", mid, {-1, 0, 2});
    Node* probe = volume("probe", nullptr, {0, 0, 3});
    probe->AddComponent<Rigidbody>()->isKinematic = true;
    const std::function<void()> changes[] = {
        [&] { a->SetParent(nullptr); },       [&] { a->SetParent(mid); },
        [&] { w.CreateNode("plain", b); },    [&] { b->SetSiblingIndex(0); },
        [&] { mid->SetActive(false); },       [&] { mid->SetActive(true); },
        [&] { b->SetParent(parent, false); }, [] {},
    };
    PhysicsWorld& physics = w.physics();
    std::vector<PhysicsWorld::VolumePair> found, reference;
    for (int step = 0; step < 48; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        changes[step % std::size(changes)]();
        parent->Translate({0, 0, 0.5f});
        physics.Step(w.fixedDeltaTime());
        for (BoxVolume* v : volumes) {
            const BoxVolume::Corners c = v->corners();
            ASSERT_TRUE(c.min == v->bounds().min() && c.max == v->bounds().max()) << v->node().name;
        }
        physics.ComputePairs(found, true);
        physics.ComputePairs(reference, false);
        ASSERT_EQ(found, reference);
    }
}
