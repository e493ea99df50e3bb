// Routines that keep handles across their waits, and pointers that never outlive a wait.
#include "engine/core/world.hpp"  // co_await in a comment: Node* x = y; co_await z; x->a;

namespace sugarloop {

engine::Routine Chain::DropTail() {
    NodeRef tail = BodyParts.back();
    if (auto* fx = tail->GetComponent<engine::ParticleEffect>()) fx->Play();
    {
        Node* raw = tail.get();
        raw->SetActive(true);
    }
    co_await engine::WaitSeconds{1.f};
    if (tail) tail->SetActive(false);
    Node* fresh = Find("Fresh");  // looked up again after the wait
    if (fresh) fresh->SetActive(true);
    const char* text = "co_await engine::NextFrame{}; fresh->SetActive(false);";
    Log::Info("{}", text);
}

engine::Routine Chain::Pulse(NodeRef target, int times) {
    for (int i = 0; i < times; ++i) {
        Node* n = target.get();  // each turn its own pointer, dropped before the wait
        if (n) n->SetLocalScale(Vector3::one() * static_cast<float>(i));
        co_await engine::WaitSeconds{0.05f};
    }
    for (const NodeRef& cap : {handLeft, handRight}) {
        if (cap) cap->SetActive(false);
        co_await engine::NextFrame{};
    }
    for (Node* n = target.get(); n; n = n->parent()) n->SetActive(true);
    co_await engine::NextFrame{};
    int x = a * b;
    x = x * 2;
}

engine::Routine Chain::Marked() {
    // routine-pointer-ok: the world outlives every routine it runs
    engine::World* w = &world();
    co_await engine::NextFrame{};
    w->Log("still here");
}

void Chain::NotARoutine() {
    Node* n = Find("Plain");
    StartRoutine(DropTail());
    n->SetActive(false);
}

}  // namespace sugarloop
