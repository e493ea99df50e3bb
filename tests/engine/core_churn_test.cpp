// Random churn: every callback may activate, deactivate, enable, create, destroy, reparent,
// copy, start and stop routines and schedule calls, all drawn from one seeded generator. The
// order of every callback, and the scene's lists after each frame, are folded into one digest
// per seed. The digests are a recording: any change in who is called when, or in what order,
// shows here. Re-record them only for a deliberate change of the loop's rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/world.hpp"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60.f;

struct Churn;
struct Scenario;
// Churn's default constructor gets no arguments when AddComponent builds it, so it finds its
// scenario here. RunScenario sets this before the first Spawn.
Scenario* g_scenario = nullptr;

// What one scenario shares: the generator, every node and component it made, and the digest.
struct Scenario {
    World* world = nullptr;
    std::mt19937 rng;
    // Entries stay after their object dies, so AnyNode and AnyComp can return null even when the
    // lists are not empty. Dropping dead entries would change what later draws pick, and so the
    // digests.
    std::vector<NodeRef> nodes;
    std::vector<Handle<Component>> comps;
    std::vector<RoutineId> routines;
    uint64_t digest = 1469598103934665603ull;
    int nextId = 1;
    int depth = 0;
    int events = 0;

    explicit Scenario(uint32_t seed) : rng(seed) {}
    // Plain modulo on mt19937, whose output the C++ standard fixes, so a seed gives the same draws
    // with each standard library. n must be positive. Adding, dropping or reordering a single draw
    // shifts all that follow.
    int Roll(int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); }
    // Mixes in eight bytes, lowest first, by xor and multiply, so the result depends on the order
    // of the folds and not on the machine's byte order.
    void Fold(uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            digest ^= (v >> (i * 8)) & 0xff;
            digest *= 1099511628211ull;
        }
    }
    // what stays below 64 (callbacks use 1 to 9, Wander 10 to 13 and 20), so an id and its event
    // share one number without overlap: Update on id 3 gives 3 * 64 + 5 = 197.
    void Event(int id, int what) {
        ++events;
        Fold(static_cast<uint64_t>(id) * 64 + static_cast<uint64_t>(what));
        Fold(world->frameCount() * 32 + static_cast<uint64_t>(world->phase()));
    }
    Node* AnyNode() {
        if (nodes.empty()) return nullptr;
        return nodes[static_cast<size_t>(Roll(static_cast<int>(nodes.size())))].get();
    }
    Churn* AnyComp();
    Node* Spawn(Node* parent);
    void Act(Churn* self);
};

struct Churn : Behaviour<Churn> {
    Scenario* s = nullptr;
    int id = 0;

    Churn();
    // A copied component takes an id of its own and registers itself; a defaulted copy would share
    // the original's id and be missing from comps.
    Churn(const Churn& o) : Behaviour(o), s(o.s), id(o.s->nextId++) { s->comps.emplace_back(this); }

    // Depth is raised before the test, so a callback from outside sees 1 and one caused by its
    // action sees 2. At 3 the event is recorded but no action is drawn, which bounds the
    // recursion. s is read again after Act, so this component has to outlive its own destruction
    // request.
    void On(int what) {
        s->Event(id, what);
        ++s->depth;
        if (s->depth <= 2 && s->Roll(3) == 0) s->Act(this);
        --s->depth;
    }
    void Awake() override { On(1); }
    void OnEnable() override { On(2); }
    void Start() override { On(3); }
    void FixedUpdate() override { On(4); }
    void Update() override { On(5); }
    void LateUpdate() override { On(6); }
    void OnDisable() override { On(7); }
    void OnDestroy() override { On(8); }

    // The names must match the strings Act passes to Invoke, InvokeRepeating and StartRoutine.
    void DeclareOperations(Operations& ops) override {
        ops.Call("Poke", [this] { On(9); });
        ops.Routine("Wander", [this] { return Wander(s->Roll(4) + 1); });
    }

    Routine Wander(int steps) {
        for (int i = 0; i < steps; ++i) {
            s->Event(id, 10 + i);
            if (s->Roll(4) == 0) s->Act(this);
            switch (s->Roll(7)) {
                case 0:
                    co_await NextFrame{};
                    break;
                case 1:
                    co_await EndOfFrame{};
                    break;
                case 2:
                    co_await NextPhysicsStep{};
                    break;
                case 3:
                    co_await WaitSeconds{0.01f * static_cast<float>(s->Roll(6))};
                    break;
                case 4: {
                    World* w = s->world;
                    // Can be the current frame, in which case the condition holds from the start.
                    // The lambda copies w and until, so it does not reach into the component.
                    uint64_t until = w->frameCount() + static_cast<uint64_t>(s->Roll(3));
                    co_await WaitUntil{[w, until] { return w->frameCount() >= until; }};
                    break;
                }
                default: {
                    // Ids are not removed when a routine ends, so this may name a finished routine
                    // or, after the first wait, this one itself.
                    RoutineId other = s->routines.empty()
                                          ? 0
                                          : s->routines[static_cast<size_t>(
                                                s->Roll(static_cast<int>(s->routines.size())))];
                    co_await WaitRoutine{other};
                    break;
                }
            }
        }
        s->Event(id, 20);
    }
};

Churn* Scenario::AnyComp() {
    if (comps.empty()) return nullptr;
    return static_cast<Churn*>(
        comps[static_cast<size_t>(Roll(static_cast<int>(comps.size())))].get());
}

Churn::Churn() : s(g_scenario), id(g_scenario->nextId++) {
    s->comps.emplace_back(this);
}

Node* Scenario::Spawn(Node* parent) {
    Node* n = world->CreateNode("n" + std::to_string(nextId++), parent);
    n->tag = Roll(2) ? "A" : "B";
    nodes.emplace_back(n);
    if (Roll(4) == 0) n->SetActive(false);
    // Runs one to three times. The node is already listed and may be off by now, so callbacks set
    // off by AddComponent can pick the very node being built.
    for (int k = Roll(3); k >= 0; --k) {
        Churn* c = n->AddComponent<Churn>();
        if (Roll(4) == 0) c->SetEnabled(false);
    }
    return n;
}

// Does one random change, or nothing when a pick is dead or a limit is reached. Callers pass the
// acting component, or null from outside a callback, in which case adding a component to self is
// skipped.
void Scenario::Act(Churn* self) {
    World& w = *world;
    switch (Roll(16)) {
        case 0:
        case 1:
            if (Node* n = AnyNode()) n->SetActive(!n->activeSelf());
            break;
        case 2:
            if (Churn* c = AnyComp()) c->SetEnabled(!c->enabled());
            break;
        case 3:
            if (w.liveNodes().size() < 160) Spawn(Roll(2) ? AnyNode() : nullptr);
            break;
        case 4:
            if (Node* n = AnyNode()) w.Destroy(n, Roll(3) == 0 ? 0.05f : 0.f);
            break;
        case 5:
            if (Churn* c = AnyComp()) w.Destroy(c);
            break;
        case 6: {
            Node* n = AnyNode();
            Node* p = Roll(4) == 0 ? nullptr : AnyNode();
            if (n) try {
                    // Random picks can ask for a cycle, which SetParent refuses with logic_error.
                    // The refusal is folded in, so it is part of the recording too.
                    n->SetParent(p, Roll(2) == 0);
                } catch (const std::logic_error&) {
                    Fold(77);
                }
            break;
        }
        case 7:
            if (Node* n = AnyNode(); n && w.liveNodes().size() < 160) {
                Node* copy = w.Instantiate(*n, Roll(2) ? AnyNode() : nullptr);
                nodes.emplace_back(copy);
            }
            break;
        case 8:
            if (Churn* c = AnyComp(); c && c->isActiveAndEnabled()) {
                // Wander runs up to its first wait inside this call and may start others, so their
                // ids enter the list before this one.
                RoutineId r = c->StartRoutine("Wander");
                routines.push_back(r);
            }
            break;
        case 9:
            if (Churn* c = AnyComp()) c->StopAllRoutines();
            break;
        case 10:
            if (!routines.empty())
                w.StopRoutine(
                    routines[static_cast<size_t>(Roll(static_cast<int>(routines.size())))]);
            break;
        case 11:
            if (Churn* c = AnyComp(); c && c->node().IsAlive()) {
                if (Roll(2))
                    c->Invoke("Poke", 0.01f * static_cast<float>(Roll(5)));
                else
                    c->InvokeRepeating("Poke", 0.f, 0.03f);
            }
            break;
        case 12:
            if (Churn* c = AnyComp()) c->CancelInvoke();
            break;
        case 13:
            if (Node* n = AnyNode()) n->SetSiblingIndex(Roll(4));
            break;
        case 14:
            if (Node* n = AnyNode(); n && Roll(3) == 0) n->DetachChildren();
            break;
        case 15:
            if (self && self->IsAlive() && self->node().IsAlive() && w.liveNodes().size() < 160)
                self->node().AddComponent<Churn>();
            break;
    }
    Fold(w.RoutineCount());
}

// Folds what lookups see: live nodes in order, their children, and the first finds.
void FoldScene(Scenario& s) {
    World& w = *s.world;
    // The added millions keep children, roots, the tag lookup and components apart as long as ids
    // stay below a million.
    for (Node* n : w.liveNodes()) {
        s.Fold(n->id());
        s.Fold(n->activeInHierarchy() ? 1 : 2);
        for (Node* c : n->children()) s.Fold(c->id() + 1000000);
    }
    for (Node* r : w.Roots()) s.Fold(r->id() + 2000000);
    if (Node* a = w.FindWithTag("A")) s.Fold(a->id() + 3000000);
    for (Churn* c : w.FindObjectsOfType<Churn>()) s.Fold(static_cast<uint64_t>(c->id) + 4000000);
    s.Fold(w.RoutineCount());
}

uint64_t RunScenario(uint32_t seed) {
    World w;
    Scenario s(seed);
    s.world = &w;
    g_scenario = &s;
    for (int i = 0; i < 12; ++i) s.Spawn(i > 2 && s.Roll(2) ? s.AnyNode() : nullptr);
    // Roll(7) below has to match the length of this list. The lengths run from an empty step of 0
    // to 0.11 seconds, and kFrame is listed twice, so it comes up twice as often.
    const float frames[] = {kFrame, 0.005f, 0.045f, kFrame, 0.02f, 0.f, 0.11f};
    for (int f = 0; f < 40; ++f) {
        w.Frame(frames[static_cast<size_t>(s.Roll(7))]);
        FoldScene(s);
        if (s.Roll(2) == 0) s.Act(nullptr);
    }
    s.Fold(static_cast<uint64_t>(s.events));
    return s.digest;
}

}  // namespace

TEST(CoreChurn, CallbackOrderUnderRandomChangesStaysAsRecorded) {
    // Entry i belongs to seed i + 1, so the order matters and further seeds go at the end.
    const uint64_t recorded[] = {
        0xd557de9b0c671889ull, 0xd874f53b26377e44ull, 0x767433134a883daeull, 0xbb849e331d2d7438ull,
        0xc6526f703b7c2fddull, 0x909d2c8a39eaf243ull, 0x222860e049f4d6b9ull, 0x949b0821b41b3d5aull,
        0x68c6778d14216869ull, 0xd89343beb9d9e960ull, 0x818eed029eabcd94ull, 0x399230dcd84957c4ull,
        0x35e3bbdbadc3b02aull, 0x13d3835ffb03bedeull, 0x449047b71678b1d5ull, 0x9633f58997967b36ull,
        0x9fc1c6a7bfc8769dull, 0xdbf875559ef107b7ull, 0xa7f330d09eff3873ull, 0x2c5e89f4a3cb107full,
        0x7a750eb62a46989dull, 0xd3bf462854937780ull, 0xa32563fb76e0d63ull,  0x5b087d5ee3b19b34ull,
        0x8b86cc8ff2b9ade9ull, 0xfeb1c9457d6d8169ull, 0xa2fbb92ab0dcaa52ull, 0x4820016206018b53ull,
        0x3f628920e79b75b7ull, 0x614e798c387a39ull,   0xa3550026ea49378dull, 0xbc769f7d20adfac4ull,
        0xe98146a743784fd7ull, 0x701bbe9d7eee9a62ull, 0xab37138de85da980ull, 0xe8d3a8dc2dcd13b6ull,
        0xbc1917e056ebdb1aull, 0x5f55d514269cc80full, 0x4075c720090f611aull, 0xd33363374b1fac5bull,
        0xa28e0d84780cd298ull, 0x2c5f10b65f6bd98eull, 0x11c229857d1cfd07ull, 0x61b61d84c9d1d49dull,
        0x322c48c3768112b2ull, 0xbb067f9ecbd37bc9ull, 0x70ccecef1ba159ull,   0x3236141262d76602ull,
        0x64bce4a886f99249ull, 0x96960d692e924085ull, 0xf865bbaedf9f34f6ull, 0xebb72bee65cdd487ull,
        0x1684d487ca5a960ull,  0xb3b1f179015c4933ull, 0x1d45c72380101134ull, 0xa265432997dc1ed3ull,
        0x6fe082ae54cff234ull, 0x537d14e63ea22e18ull, 0xf0331f8adc7a6e83ull, 0xfabf64743c633176ull};
    uint32_t seed = 1;
    for (uint64_t digest : recorded) {
        EXPECT_EQ(RunScenario(seed), digest) << "seed " << seed;
        ++seed;
    }
}
