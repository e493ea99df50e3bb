// Growing and losing donuts.
#include <algorithm>

#include "engine/core/observer.hpp"
#include "engine/core/world.hpp"
#include "engine/tween/tween.hpp"
#include "game/chain/chain_util.hpp"
#include "game/chain/player_movement.hpp"
#include "game/chain/snake_controller.hpp"

namespace sugarloop {

using namespace chain_util;
using engine::HapticKind;
using engine::Node;
using engine::NodeRef;
using engine::Vector3;

// Adds a donut at the front of the chain, which is the end of the list. Its price goes into the
// run money at once, and the losing methods below take the same price out again.
void SnakeController::GrowSnake(NodeRef G) {
    if (!G) return;
    Haptic(HapticKind::MediumImpact);
    // A donut collected again must leave this list, or DeleteDroppedParts would destroy it at the
    // finish while it is being carried.
    if (auto it = std::find(DroppedParts.begin(), DroppedParts.end(), G); it != DroppedParts.end())
        DroppedParts.erase(it);
    BodyParts.push_back(G);
    SnakeBody* body = BodyOf(G.get());
    if (body) body->is_attached = true;
    SetBody(G.get(), true, true);
    SetVolume(G.get(), true);
    const int price = body ? body->m_price : 0;
    m_cash += price;
    UpdateScore(m_cash);
    G->SetParent(m_BodyParts.get(), true);
    if (tweenCompleted) {
        // Cleared before the start because the routine sets it again at its end. With a single
        // segment the routine has no wait, so clearing the flag afterwards could leave it false
        // and block later waves.
        tweenCompleted = false;
        StartRoutine("PunchDonutScale");
    }
    ItemPricePopup(price);
    // The magnet's volume moves ahead by 1.5 for each donut gained and back by 1.5 for each one
    // lost, keeping pace with the front of the chain.
    MoveMagnetVolume(1.5f);
}

engine::Routine SnakeController::PunchDonutScale() {
    // From the front of the chain back to the head; segment 0 sits on the head and is skipped.
    for (int i = static_cast<int>(BodyParts.size()) - 1; i >= 1; --i) {
        // Segments can leave during the wait, so index and handle are checked on each pass. With
        // five segments the wave takes 4 × 0.05 = 0.2 seconds to reach the head.
        if (i >= static_cast<int>(BodyParts.size()) || !BodyParts[i]) continue;
        engine::Tween::PunchScale(BodyParts[i].get(), {0.6f, 0.6f, 0.6f}, 0.5f);
        co_await engine::WaitSeconds{0.05f};
    }
    engine::Tween::PunchScale(&node(), {0.6f, 0.6f, 0.6f}, 0.5f);
    tweenCompleted = true;
}

// Cuts the chain at index `a`. With prices 5, 5, 10 and 20 and a = 2, the first two stay, 30 is
// taken from the money, the donut of 10 is destroyed and the one of 20 lands on the track. The
// knock back and the haptic come even if the index cuts nothing.
void SnakeController::RemoveBodyParts(int a) {
    if (PlayerMovement* pm = Movement()) pm->moveBack = true;
    StartRoutine(ResetSpeed());
    Haptic(HapticKind::Warning);

    // An index outside the chain (the segment already left it) cuts nothing.
    if (a < 0 || a >= static_cast<int>(BodyParts.size())) return;

    engine::Observer* observer = world().observer();
    engine::ObservedList before;
    // Taken before the loop, as the report needs the chain as it was. The list is built only when
    // somebody observes.
    if (observer) before = ChainForObserver();

    int sum = 0;
    for (size_t j = static_cast<size_t>(a); j < BodyParts.size(); ++j) {
        Node* seg = BodyParts[j].get();
        if (!seg) continue;
        seg->SetParent(nullptr, true);
        SetBody(seg, true, true);
        SetVolume(seg, true);
        SnakeBody* body = BodyOf(seg);
        if (body) body->is_attached = false;
        const int r = engine::Rng().Range(6, 12);
        engine::Tween::Move(seg, seg->position() + Vector3(0, 0, static_cast<float>(r)), 0.6f);
        const int price = body ? body->m_price : 0;
        m_cash -= price;
        // With this tag the head's contact code picks the donut up like a new one, and GrowSnake
        // pays its price back.
        seg->tag = "Coin";
        UpdateScore(m_cash);
        DroppedParts.emplace_back(seg);
        MoveMagnetVolume(-1.5f);
        sum += price;
    }
    ItemPricePopup(-sum);
    // The segment that was hit is lost; only the ones ahead of it stay on the track.
    if (BodyParts[a]) engine::Destroy(BodyParts[a].get());
    BodyParts.erase(BodyParts.begin() + a, BodyParts.end());
    if (observer)
        observer->Report(
            "chain.cut", &node(),
            {{"index", int64_t{a}}, {"before", std::move(before)}, {"after", ChainForObserver()}});
}

engine::ObservedList SnakeController::ChainForObserver() const {
    engine::ObservedList out;
    for (const NodeRef& seg : BodyParts)
        if (seg) {
            const SnakeBody* body = BodyOf(seg.get());
            out.push_back({seg->name, int64_t{body ? body->m_price : 0}});
        }
    return out;
}

engine::Routine SnakeController::ResetSpeed() {
    co_await engine::WaitSeconds{0.4f};
    if (PlayerMovement* pm = Movement()) pm->moveBack = false;
    SetSpeed(10.f);
}

// Takes out a single segment and leaves the rest attached: removing index 2 of five turns the old
// 3 and 4 into 2 and 3. Unless `down` is set, the lost donut is thrown upwards before it
// disappears.
void SnakeController::RemoveBodyPart(int a, bool down) {
    Haptic(HapticKind::MediumImpact);
    if (a < 0 || a >= static_cast<int>(BodyParts.size())) return;
    NodeRef seg = BodyParts[a];
    if (seg) {
        seg->SetParent(nullptr, true);
        SetBody(seg.get(), false, true);
        SetVolume(seg.get(), false);
        SnakeBody* body = BodyOf(seg.get());
        if (body) body->is_attached = false;
        if (!down)
            if (auto* rb = seg->GetComponent<engine::Rigidbody>())
                rb->AddForce(Vector3::up() * 10.f, engine::ForceMode::Impulse);
        const int price = body ? body->m_price : 0;
        m_cash -= price;
        ItemPricePopup(-price);
        UpdateScore(m_cash);
        StartRoutine(DestroyPart(seg));
    }
    BodyParts.erase(BodyParts.begin() + a);
    MoveMagnetVolume(-1.5f);
}

engine::Routine SnakeController::DestroyPart(NodeRef tempObj) {
    co_await engine::WaitSeconds{2.f};
    // Two seconds are long enough for something else to destroy the node first, hence the test on
    // the handle.
    if (tempObj) engine::Destroy(tempObj.get());
}

void SnakeController::DeleteDroppedParts() {
    for (NodeRef& n : DroppedParts)
        if (n) engine::Destroy(n.get());
    DroppedParts.clear();
}

void SnakeController::CheckSnakeDonut() {
    Node& head = node();
    // Starts at 1, so child 0 of the head is left alone. The odd spelling is compared with the
    // node names and has to match them as it stands.
    for (int i = 1; i < head.childCount(); ++i)
        if (Node* child = head.GetChild(i); Contains(child->name, "Dounut")) engine::Destroy(child);
}

void SnakeController::ResetScale(NodeRef objTemp) {
    if (objTemp) objTemp->SetLocalScale(Vector3::one());
}

void SnakeController::UnicornHitted(Vector3 spawnPos) {
    // Entry 7 is used, so the list needs at least eight prefabs.
    if (changePrefab.size() <= 7 || !changePrefab[7]) return;
    const Node& prefab = *changePrefab[7];
    static constexpr Vector3 kOffsets[] = {
        {-1.25f, -0.5f, -1.25f}, {2, 1, 2}, {-2.75f, 0, 1.75f}, {0, 0.75f, 5}};
    // Four donuts burst out around the given point and settle at height 0.4, wherever they
    // started: from a height of 3 they begin at 2.5, 4, 3 and 3.75. The "Coin" tag lets the head
    // collect them.
    for (Vector3 offset : kOffsets) {
        Node* coin = world().Instantiate(prefab, spawnPos + offset, prefab.rotation());
        coin->tag = "Coin";
        const Vector3 p = coin->position();
        engine::Tween::Move(coin, {p.x, 0.4f, p.z}, 1.f);
        engine::Tween::PunchScale(coin, {0.6f, 0.6f, 0.6f}, 0.4f);
    }
}

void SnakeController::BlastUnicorn(NodeRef unicorn) {
    if (auto* anim = AnimatorOf(unicorn.get())) anim->SetBool("Hit", true);
}

}  // namespace sugarloop
