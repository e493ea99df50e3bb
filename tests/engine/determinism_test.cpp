// A whole run repeats bit for bit from its seed: routines, delayed destruction, instantiation,
// falling bodies and their trigger contacts, shakes, and an animator whose events spawn.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/anim/animator.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/box_volume.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/tween/tween.hpp"

using namespace engine;

namespace {

// Appends "<frame> <what> <node> <x> <y> <z>|" with the position's exact bits.
void Put(std::string& trace, Node& n, const char* what, Vector3 v) {
    // snprintf stops at the end of the buffer and still writes the closing zero, so a very long
    // name loses its coordinates instead of running over. A name grows by one "c" with each
    // generation of crumbs, which stays far below this size.
    char buf[200];
    std::snprintf(buf, sizeof buf, "%llu %s %s %a %a %a|",
                  static_cast<unsigned long long>(n.world().frameCount()), what, n.name.c_str(),
                  v.x, v.y, v.z);
    trace += buf;
}

// Falls on its own body, shakes when it starts, steps in a routine, may spawn a crumb under
// itself, hears its contacts, and is destroyed after a random delay.
struct Sprinkle : Behaviour<Sprinkle> {
    // Start, the routine and the contact callbacks write through this pointer without a check, so
    // whoever adds the component must set it before the next frame runs.
    std::string* trace = nullptr;
    // Hides the free function of the same name inside the class, which is why both are called with
    // a leading "::" where a value other than the position is written.
    void Put(const char* what) { ::Put(*trace, node(), what, node().position()); }
    void Start() override {
        Put("start");
        StartRoutine(Fall());
        Tween::ShakeScale(&node(), Vector3::one() * Rng().Range(0.1f, 0.5f), 0.3f)
            .OnComplete([this] { ::Put(*trace, node(), "shaken", node().localScale()); });
        // The force comes from two draws inside braces, which C++ evaluates left to right. As
        // plain function arguments their order would be up to the compiler, and the trace could
        // differ between builds.
        node().GetComponent<Rigidbody>()->AddForce(
            {Rng().Range(-1.f, 1.f), 0, Rng().Range(-1.f, 1.f)}, ForceMode::Impulse);
        // The delay overlaps the routine on purpose of coverage: four waits take 0.2 to 1.6
        // seconds in all, so some sprinkles die with the routine still waiting and others live to
        // write "settled".
        world().Destroy(&node(), Rng().Range(0.3f, 2.f));
    }
    void OnTriggerEnter(BoxVolume& other) override { Put(("enter " + other.node().name).c_str()); }
    void OnTriggerExit(BoxVolume& other) override { Put(("exit " + other.node().name).c_str()); }
    void OnDestroy() override { Put("gone"); }
    Routine Fall() {
        for (int i = 0; i < 4; ++i) {
            co_await WaitSeconds{Rng().Range(0.05f, 0.4f)};
            Put("fell");
            // The upper end of an integer range is left out, so this is one chance in four on each
            // pass. A crumb of "s3" is called "s3c", and a crumb of that one "s3cc".
            if (Rng().Range(0, 4) == 0) MakeSprinkle(world(), node().name + "c", &node(), trace);
        }
        co_await NextPhysicsStep{};
        Put("settled");
    }
    static Node* MakeSprinkle(World& w, std::string name, Node* parent, std::string* trace) {
        Node* n = w.CreateNode(std::move(name), parent);
        // Start uses the body without a null check, so each sprinkle needs one.
        auto* body = n->AddComponent<Rigidbody>();
        body->mass = 0.5f;
        auto* v = n->AddComponent<BoxVolume>();
        // A trigger's contacts arrive through OnTriggerEnter and OnTriggerExit, which write the
        // "enter" and "exit" pieces the test looks for.
        v->isTrigger = true;
        v->SetSize({0.6f, 0.6f, 0.6f});
        n->AddComponent<Sprinkle>()->trace = trace;
        return n;
    }
};

// Spawns at random places whenever its animation passes the "Spawn" event.
struct Spawner : Behaviour<Spawner> {
    std::string* trace = nullptr;
    int count = 0;
    void DeclareOperations(Operations& ops) override {
        // Ties the name to the code it runs. It must match the event name in the clip below, or
        // nothing is ever spawned.
        ops.Call("Spawn", [this] {
            ::Put(*trace, node(), "anim", node().localPosition());
            Node* n =
                Sprinkle::MakeSprinkle(world(), "s" + std::to_string(count++), nullptr, trace);
            // Braces again fix the order of the three draws as x, y, z.
            n->SetPosition({Rng().Range(-2.f, 2.f), Rng().Range(1.f, 4.f), Rng().Range(0.f, 20.f)});
            // Both chances are drawn on each spawn, whatever the first one gives. A copy is
            // switched on explicitly because its original may just have been switched off.
            if (Rng().Range(0, 3) == 0) n->SetActive(false);
            if (Rng().Range(0, 5) == 0) world().Instantiate(*n)->SetActive(true);
        });
    }
};

std::shared_ptr<AnimatorController> SpawnerController() {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "sway";
    clip->length = 0.35f;
    clip->loop = true;
    // The event lies inside the looping clip, so it comes round once every 0.35 seconds while the
    // keys move the spawner from side to side.
    clip->Key("", AnimatedProperties::LocalPosition, 0.f, Vector3{-1, 0, 0})
        .Key("", AnimatedProperties::LocalPosition, 0.35f, Vector3{1, 0, 0})
        .Event(0.1f, "Spawn");
    auto c = std::make_shared<AnimatorController>();
    c->name = "spawner";
    c->State("Sway", clip);
    return c;
}

std::string PlayRun(uint64_t seed) {
    WorldConfig config;
    config.seed = seed;
    World w(config);
    std::string trace;
    Node* spawner = w.CreateNode("spawner");
    spawner->AddComponent<Spawner>()->trace = &trace;
    spawner->AddComponent<Animator>(SpawnerController());
    // The sprinkles land on a floor and pass through a gate.
    Node* floor = w.CreateNode("Floor");
    floor->SetPosition({0, -0.5f, 10});
    floor->AddComponent<BoxVolume>()->SetSize({10, 1, 30});
    Node* gate = w.CreateNode("Gate");
    // The gate is 4 deep around z 10 while sprinkles appear anywhere from z 0 to 20, so only some
    // of them meet it.
    gate->SetPosition({0, 1.5f, 10});
    gate->AddComponent<BoxVolume>()->SetSize({10, 1, 4});
    w.RunFrames(400);

    // The closing state goes into the trace too, so a difference that no callback wrote down still
    // shows. The order of the live nodes is compared along with their values.
    std::vector<PhysicsWorld::VolumePair> touching;
    w.physics().TouchingPairs(touching);
    trace += "touching " + std::to_string(touching.size()) + "|";
    for (Node* n : w.liveNodes()) {
        Put(trace, *n, "at", n->position());
        Put(trace, *n, "scale", n->localScale());
    }
    return trace;
}

}  // namespace

TEST(Determinism, TheSameSeedGivesAnIdenticalTraceAnotherSeedAnother) {
    std::string a = PlayRun(7), b = PlayRun(7), c = PlayRun(8);
    EXPECT_GT(a.size(), 20000u) << "the run does enough to mean something";
    // The comparison would mean little if a feature never ran, so each must have left its mark. "c
    // " can only end a crumb's name: a finite number written with %a always has an exponent after
    // its hexadecimal digits.
    for (const char* part :
         {" anim ", " settled ", "c ", " enter Floor ", " exit Gate ", " shaken "})
        EXPECT_NE(a.find(part), std::string::npos) << part;
    EXPECT_EQ(a, b);
    // Shows that the seed reaches the run; a world that ignored it would pass the line above.
    EXPECT_NE(a, c);
}
