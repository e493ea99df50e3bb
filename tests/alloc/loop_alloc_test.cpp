// A steady game frame allocates nothing: ticks, starts, routines of every kind of wait, delayed
// calls, activation and enabling going back and forth, trigger contacts, work posted to the main
// thread, and destruction (of nodes made before counting) all reuse their buffers once grown.
//
// This program counts heap allocations, so it is a binary of its own: under AddressSanitizer its
// allocator hooks see every malloc and operator new; elsewhere operator new is replaced.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/physics/box_volume.hpp"
#include "engine/physics/rigidbody.hpp"
#include "support/alloc_counter.hpp"

namespace {

using namespace engine;

constexpr float kFrame = 1.f / 60.f;

// Ticks of every kind.
struct Spinner : Behaviour<Spinner> {
    float angle = 0, settle = 1, late = 0;
    void FixedUpdate() override { settle *= 0.99f; }
    void Update() override { angle += world().deltaTime(); }
    void LateUpdate() override { late = angle * 0.5f; }
};

// Waits of every kind, forever; a delayed call that repeats; work posted to the main thread.
struct Pulse : Behaviour<Pulse> {
    int frames = 0, seconds = 0, ends = 0, steps = 0, untils = 0, beats = 0, posted = 0;
    void DeclareOperations(Operations& ops) override {
        ops.Call("Beat", [this] { ++beats; });
    }
    void Start() override {
        StartRoutine(Frames());
        StartRoutine(Seconds());
        StartRoutine(Ends());
        StartRoutine(Steps());
        StartRoutine(Untils());
        InvokeRepeating("Beat", 0.f, 0.05f);
    }
    void Update() override {
        world().mainThread().Post([this] { ++posted; });
    }
    Routine Frames() {
        for (;;) {
            co_await NextFrame{};
            ++frames;
        }
    }
    Routine Seconds() {
        for (;;) {
            co_await WaitSeconds{0.1f};
            ++seconds;
        }
    }
    Routine Ends() {
        for (;;) {
            co_await EndOfFrame{};
            ++ends;
        }
    }
    Routine Steps() {
        for (;;) {
            co_await NextPhysicsStep{};
            ++steps;
        }
    }
    Routine Untils() {
        for (;;) {
            co_await WaitUntil{[this] { return world().frameCount() % 3 == 0; }};
            ++untils;
        }
    }
};

// Hears activation and destruction.
struct Listener : Behaviour<Listener> {
    int enables = 0, disables = 0, contacts = 0;
    int* destroyed = nullptr;  // outlives the component
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
    void OnDestroy() override {
        if (destroyed) ++*destroyed;
    }
    void OnTriggerEnter(BoxVolume&) override { ++contacts; }
    void OnTriggerExit(BoxVolume&) override { ++contacts; }
};

// Every frame: a pooled subtree and a component go off or on, the mover runs through the gates,
// one node made before counting is destroyed, and now and then one goes after a delay.
struct Director : Behaviour<Director> {
    Node* pool = nullptr;
    Spinner* switched = nullptr;
    Node* mover = nullptr;
    std::vector<Node*> doomed;
    size_t next = 0;
    void Update() override {
        pool->SetActive(!pool->activeSelf());
        switched->SetEnabled(!switched->enabled());
        Vector3 p = mover->position();
        p.z = p.z > 40.f ? 0.f : p.z + 0.5f;
        mover->SetPosition(p);
        if (next < doomed.size()) {
            Node* n = doomed[next++];
            if (next % 10 == 0)
                world().Destroy(n, 0.05f);
            else
                world().Destroy(n);
            if (Listener* alone =
                    n->children().empty() ? nullptr : n->GetChild(0)->GetComponent<Listener>())
                world().Destroy(alone);
        }
    }
};

}  // namespace

TEST(LoopAllocations, ASteadyFrameAllocatesNothing) {
    ASSERT_TRUE(alloc_counter::hooked);
    World w;
    std::vector<Listener*> listeners;  // those that live through the test
    int destroyed = 0;
    for (int i = 0; i < 300; ++i) {
        Node* n = w.CreateNode("item");
        n->AddComponent<Spinner>();
        if (i % 10 == 0) n->AddComponent<Pulse>();
    }
    Node* pool = w.CreateNode("pool");
    for (int i = 0; i < 20; ++i) {
        Node* n = w.CreateNode("pooled", pool);
        n->AddComponent<Spinner>();
        listeners.push_back(n->AddComponent<Listener>());
    }
    for (int i = 0; i < 20; ++i) {
        Node* gate = w.CreateNode("gate");
        gate->SetPosition({0, 0, 2.f * static_cast<float>(i)});
        gate->AddComponent<BoxVolume>()->isTrigger = true;
        listeners.push_back(gate->AddComponent<Listener>());
    }
    Node* mover = w.CreateNode("mover");
    mover->AddComponent<Rigidbody>()->isKinematic = true;
    mover->AddComponent<BoxVolume>()->SetSize({0.5f, 0.5f, 0.5f});
    listeners.push_back(mover->AddComponent<Listener>());

    auto* director = w.CreateNode("director")->AddComponent<Director>();
    director->pool = pool;
    director->switched = pool->GetChild(0)->GetComponent<Spinner>();
    director->mover = mover;
    for (int i = 0; i < 1200; ++i) {
        Node* n = w.CreateNode("doomed");
        n->AddComponent<Spinner>();
        n->AddComponent<Listener>()->destroyed = &destroyed;
        w.CreateNode("child", n)->AddComponent<Listener>()->destroyed = &destroyed;
        director->doomed.push_back(n);
    }

    w.RunFrames(400, kFrame);  // buffers grow to the scene's size
    auto totals = [&] {
        int sum = 0;
        for (Listener* l : listeners) sum += l->enables + l->disables + l->contacts;
        return sum;
    };
    int before = totals();
    auto* pulse = w.Find("item")->GetComponent<Pulse>();
    int beats = pulse->beats, posted = pulse->posted, untils = pulse->untils, steps = pulse->steps;
    int destroyedBefore = destroyed;

    alloc_counter::allocations = 0;
    alloc_counter::counting = true;
    w.RunFrames(600, kFrame);
    alloc_counter::counting = false;
    EXPECT_EQ(alloc_counter::allocations.load(), 0u);

    // The frames did real work.
    EXPECT_GT(totals() - before, 600 * 20);
    EXPECT_GT(pulse->beats - beats, 150);
    EXPECT_EQ(pulse->posted - posted, 600);
    EXPECT_EQ(pulse->untils - untils, 200);
    EXPECT_EQ(pulse->steps - steps, 500);
    EXPECT_GE(destroyed - destroyedBefore, 2 * 590) << "destruction went on while counting";

    // The counter sees an allocation made while counting.
    alloc_counter::counting = true;
    auto* probe = new std::vector<int>(100);
    alloc_counter::counting = false;
    delete probe;
    EXPECT_GT(alloc_counter::allocations.load(), 0u);
}
