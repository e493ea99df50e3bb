// The chosen donut shape and hand, shape-change gates, and the way back into a run after a revive.
#include <memory>

#include "engine/core/required.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/trail_renderer.hpp"
#include "engine/tween/tween.hpp"
#include "game/chain/chain_util.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/donut/donut_layer.hpp"
#include "game/donut/snake_body.hpp"
#include "game/donut/trigger_shape_change.hpp"
#include "game/state/game_constants.hpp"
#include "game/telemetry/saved_progress.hpp"

namespace sugarloop {

using namespace chain_util;
using engine::Node;
using engine::NodeRef;
using engine::Vector3;

namespace {

// Bounds-checked lookup: a negative or too large index gives null instead of an invalid access.
// The pointer leads into the list itself, so it must not be kept across a change to that list.
template <class T>
const T* At(const std::vector<T>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size()) ? &list[static_cast<size_t>(index)]
                                                               : nullptr;
}

void CopyMaterials(Node* from, Node* to) {
    auto* a = from->GetComponent<engine::MeshRenderer>();
    auto* b = to->GetComponent<engine::MeshRenderer>();
    if (a && b) b->SetMaterials(a->materials);
}

}  // namespace

// Starts over with an empty chain and a score of 1, then swaps the donuts in the scene for the
// saved shape.
void SnakeController::ChangeShape() {
    BodyParts.clear();
    m_cash = 1;
    UpdateScore(m_cash);
    StartRoutine(ReplaceAllDonuts(Saved::Get(Keys::Shape, 5)));
}

// Swaps each active donut for a copy of the prefab at the same parent and position. An index
// without a prefab changes nothing. The wait at the end only follows the work; the swap is not
// spread over frames.
engine::Routine SnakeController::ReplaceAllDonuts(int index) {
    const NodeRef* prefab = At(changePrefab, index);
    if (prefab && *prefab) {
        for (NodeRef& old : donuts) {
            if (!old || !old->activeInHierarchy()) continue;
            SnakeBody* oldBody = BodyOf(old.get());
            // decltype only names the record's type and evaluates nothing, so a null oldBody does
            // no harm here; the layer is then empty.
            auto layer = oldBody ? oldBody->donutLayer : decltype(oldBody->donutLayer){};
            Node* copy = world().Instantiate(**prefab);
            copy->SetParent(old->parent(), true);
            copy->tag = "Coin";
            copy->SetPosition(old->position());
            if (SnakeBody* body = BodyOf(copy)) {
                // The record has to be in place before InitializeReplace, which shows the
                // decorations it lists.
                body->donutLayer = layer;
                body->InitializeReplace();
            }
            engine::Destroy(old.get());
            // old is a reference into donuts, so this puts the copy into the list in place of the
            // destroyed node.
            old = copy;
        }
    }
    co_await engine::NextFrame{};
}

void SnakeController::ChangePlayerHand() {
    StartRoutine(ReplaceHand(Saved::Get(Keys::Hand, 5)));
}

// Each material list is checked on its own, so a list too short for this index leaves just that
// part of the hand as it was.
engine::Routine SnakeController::ReplaceHand(int index) {
    if (auto* m = At(handMaterial, index)) {
        if (handObjLeft) handObjLeft->SetMaterial(*m);
        if (handObjRight) handObjRight->SetMaterial(*m);
    }
    for (const NodeRef& cap : {handBackLeft, handBackRight}) {
        if (!cap) continue;
        if (auto* m = At(handCapMaterial, index))
            if (auto* mesh = cap->GetComponent<engine::MeshRenderer>()) mesh->SetMaterial(*m);
        if (auto* m = At(handTrailMaterial, index))
            if (auto* trail = cap->GetComponent<engine::TrailRenderer>()) trail->SetMaterial(*m);
    }
    co_await engine::EndOfFrame{};
}

// Puts another shape into slot a of the chain and carries over the decorations, the baked state
// and, for finished donuts, the juice materials. A bad index or empty slot is ignored, which
// covers the -1 a segment passes when it is not in the chain.
void SnakeController::ReplaceObject(int a, int index) {
    if (a < 0 || a >= static_cast<int>(BodyParts.size()) || !BodyParts[a]) return;
    NodeRef old = BodyParts[a];

    // Shape 6 applies only to segments whose name contains "Dough"; others pass unchanged.
    if (index == 6 && !Contains(old->name, "Dough")) return;
    const int shape = GateShape(index);
    const NodeRef* prefab = At(changePrefab, shape);
    if (!engine::Required(prefab && *prefab, *this, "changePrefab entry")) return;

    SnakeBody* oldBody = BodyOf(old.get());
    const bool baked = oldBody && oldBody->is_baked;
    auto layer = oldBody ? oldBody->donutLayer : decltype(oldBody->donutLayer){};
    engine::Destroy(old.get());  // takes effect at the end of the frame; old stays readable below

    Node* copy = nullptr;
    // A copy made ahead by PrepareShapes is used first; when there is none, a new one is made on
    // the spot.
    if (shape < static_cast<int>(preparedShapes_.size()))
        copy = preparedShapes_[static_cast<size_t>(shape)].Take(**prefab, nullptr);
    if (!copy) copy = world().Instantiate(**prefab);
    if (auto* mesh = copy->GetComponent<engine::MeshRenderer>())
        if (auto* m = At(donutMaterial, baked ? 1 : 0)) mesh->SetMaterial(*m);

    // The copy takes over the same index, so the order of the chain does not change.
    BodyParts[a] = copy;
    copy->SetParent(m_BodyParts.get(), true);
    copy->SetPosition(old->position());

    SnakeBody* body = BodyOf(copy);
    if (body) {
        body->donutLayer = layer;
        body->is_attached = true;
        body->once_gate = true;
        if (baked) body->is_baked = true;
    }

    // Keep the juice colours of a finished donut.
    if (Contains(old->name, "Dounut") && !Contains(old->name, "Dough") && old->childCount() > 3 &&
        copy->childCount() > 3) {
        // The checks above guarantee that child 3 exists on both sides; its first two children
        // hold the juice meshes, and each pair is copied only if both donuts have it.
        Node* from = old->GetChild(3);
        Node* to = copy->GetChild(3);
        for (int c = 0; c < 2; ++c)
            if (from->childCount() > c && to->childCount() > c)
                CopyMaterials(from->GetChild(c), to->GetChild(c));
    }

    engine::Tween::PunchScale(copy, {0.6f, 0.6f, 0.6f}, 0.4f);
    // Runs last, once the record is set, because it turns the decoration parts on and off from
    // that record.
    if (body) body->InitializeReplace();
}

// Indices up to 5 all mean the player's saved shape, higher ones mean themselves: with shape 2
// saved, a gate with index 4 gives 2 and a gate with index 7 gives 7.
int SnakeController::GateShape(int index) const {
    return index <= 5 ? Saved::Get(Keys::Shape, 5) : index;
}

// Makes the copies that ReplaceObject will take, so that passing a gate need not instantiate. Both
// use GateShape, so the counts match the shapes asked for. Two gates of one shape and a
// longestChain_ of 20 give 40 copies.
void SnakeController::PrepareShapes() {
    for (PreparedCopies& copies : preparedShapes_) copies.Clear();
    preparedShapes_.resize(changePrefab.size());
    // Every segment may pass every gate: one copy per gate and segment of the longest chain.
    std::vector<size_t> gates(changePrefab.size(), 0);
    for (const TriggerShapeChange* gate : world().FindObjectsOfType<TriggerShapeChange>(true)) {
        const int shape = GateShape(gate->shapeIndex);
        if (const NodeRef* prefab = At(changePrefab, shape); prefab && *prefab)
            ++gates[static_cast<size_t>(shape)];
    }
    for (size_t shape = 0; shape < gates.size(); ++shape) {
        if (gates[shape] == 0) continue;
        PreparedCopies& copies = preparedShapes_[shape];
        copies.Prepare(world(), *changePrefab[shape], gates[shape] * longestChain_,
                       "PreparedShapes");
        // With its own record ready, a copy's OnEnable can fill that one in place instead of
        // allocating during play.
        copies.ForEach([](Node& copy) {
            if (SnakeBody* body = BodyOf(&copy)) body->PrepareRecord();
        });
    }
}

// Hides the gate that offers the given shape. The prefab's name decides the tag, and a name with
// none of the three words leaves the gates alone.
void SnakeController::RemoveSameGate(int index) {
    const NodeRef* prefab = At(changePrefab, index);
    if (!engine::Required(prefab && *prefab, *this, "changePrefab entry")) return;
    const std::string& name = (*prefab)->name;
    const char* tag = nullptr;
    if (Contains(name, "Octa"))
        tag = "Gate_Starry";
    else if (Contains(name, "Heart"))
        tag = "Gate_Heart";
    else if (Contains(name, "Star"))
        tag = "Gate_Star";
    else
        return;
    if (Node* gate = world().FindWithTag(tag)) gate->SetActive(false);
}

// Steering returns at once and the head moves 4 units ahead, but the run itself resumes only after
// a second. A starting donut is placed only if the head's first child is not already one.
engine::Routine SnakeController::Revive() {
    SetSteering(true);
    Node& head = node();
    head.SetPosition(head.position() + Vector3(0, 0, 4));
    if (head.childCount() == 0 || !Contains(head.GetChild(0)->name, "Dounut_"))
        if (ChainHost* gm = GM()) gm->PlaceStartingDonut();
    co_await engine::WaitSeconds{1.f};
    GameConstants::IsPlayerMoving = true;
    SetVolume(&node(), true);
}

// Changes only the look of the segment's first child; is_baked and the decoration record stay as
// they are.
void SnakeController::FryDonut(int index) {
    if (index < 0 || index >= static_cast<int>(BodyParts.size()) || !BodyParts[index]) return;
    Node* seg = BodyParts[index].get();
    if (seg->childCount() == 0) return;
    if (auto* mesh = seg->GetChild(0)->GetComponent<engine::MeshRenderer>())
        if (auto* m = At(donutMaterial, 1)) mesh->SetMaterial(*m);
}

}  // namespace sugarloop
