// What a segment does when something enters or leaves its trigger volume.
#include <functional>

#include "engine/anim/animator.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/box_volume.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/tween/tween.hpp"
#include "game/camera/dg_camera_shake.hpp"
#include "game/donut/donut_chain.hpp"
#include "game/donut/donut_feedback.hpp"
#include "game/donut/snake_body.hpp"
#include "game/donut/trigger_script.hpp"
#include "game/state/game_constants.hpp"

namespace sugarloop {

using namespace donut_feedback;
using engine::HapticKind;
using engine::Node;
using engine::Vector3;

namespace {

// Does nothing when the main camera has no shake component.
void LittleShake() {
    if (dg_cameraShake* shake = MainCameraShake()) shake->LittleShake();
}

// A node without a volume is left as it is.
void DisableVolume(Node& n) {
    if (auto* v = n.GetComponent<engine::BoxVolume>()) v->SetEnabled(false);
}

}  // namespace

// The tags are tested from top to bottom and a branch that matches returns, so one contact has at
// most one outcome. The chain controller may be missing, which is why player is tested before it
// is used.
void SnakeBody::OnTriggerEnter(engine::BoxVolume& other) {
    // A donut that lies loose on the track ignores whatever enters its volume.
    if (!is_attached) return;
    Node& o = other.node();
    Node& self = node();
    DonutChain* player = Controller();

    if (o.CompareTag("Coin")) {
        PlaySound(SoundKey::s_stackAdd);
        if (player) player->GrowSnake(&o);
        // With the tag gone, the next segment of the chain to touch this node no longer matches
        // "Coin", so the node adds to the chain once.
        o.tag = "Untagged";
        return;
    }
    if (o.CompareTag("Cash")) {
        // Cleared before anything is paid, so another segment touching the same node before it is
        // gone earns nothing.
        o.tag = "Untagged";
        Haptic(HapticKind::MediumImpact);
        // Raised before UpdateScore so the score passed on includes this pickup: 10 becomes 12,
        // while the popup gets just the 2.
        RunMoney += 2;
        if (player) {
            player->ItemPricePopup(2);
            player->UpdateScore(RunMoney);
        }
        engine::Destroy(&o);
        return;
    }
    // Read once for both the obstacle and the drop tests; without a controller it counts as no
    // shield.
    const bool shield = player && player->ShieldActive();
    if (o.CompareTag("Obstacle")) {
        if (shield) {
            // A shielded hit on a node named with "Cube" stops the parent's animator and leaves
            // the node and its tag in place.
            if (Contains(o.name, "Cube")) {
                if (Node* parent = o.parent())
                    if (auto* anim = parent->GetComponent<engine::Animator>())
                        anim->SetEnabled(false);
                return;
            }
            // The pieces stay for a while, so the tag goes first; otherwise a later segment could
            // still be cut by them once the shield ends.
            o.tag = "Untagged";
            // The obstacle falls apart; the pieces go when the obstacle node goes, a second later.
            for (Node* child : o.children()) {
                if (auto* rb = child->GetComponent<engine::Rigidbody>()) rb->isKinematic = false;
                StartRoutine(DestroyPart(&o));
            }
            return;
        }
        PlaySound(SoundKey::s_knifeCut);
        if (player) player->RemoveBodyParts(IndexInChain());
        LittleShake();
        return;
    }
    if (o.CompareTag("Magnet")) {
        Haptic(HapticKind::RigidImpact);
        o.SetActive(false);
        if (player) player->OfferMagnet();
        return;
    }
    if (o.CompareTag("Finish")) {
        Haptic(HapticKind::RigidImpact);
        o.tag = "Untagged";
        // GetChild(1) is the second child, so at least two are needed.
        if (player && o.childCount() > 1) player->PassDonut(IndexInChain(), o.GetChild(1));
        return;
    }
    if (o.CompareTag("EndLine")) {
        o.tag = "Untagged";
        Haptic(HapticKind::MediumImpact);
        if (player) player->CompleteLevel();
        return;
    }
    // once_gate is shared with the gates: once a drop has cut here, further drops and gates are
    // ignored until OnTriggerExit clears it on leaving a gate.
    if (o.CompareTag("Drop") && !once_gate && !shield) {
        engine::Tween::Kill(&self);
        Haptic(HapticKind::RigidImpact);
        PlaySound(SoundKey::s_knifeCut);
        if (player) player->RemoveBodyParts(IndexInChain());
        once_gate = true;
        return;
    }
    if (o.CompareTag("Sell")) {
        engine::Tween::Kill(&self);
        self.tag = "Untagged";
        // Detached and without a volume, the donut takes no further contacts while it is being
        // sold.
        is_attached = false;
        DisableVolume(self);
        // Points from the selling node to its first child and is not normalised: a node at x = 1
        // with the child at x = 3 gives 2 along x. Without children it is zero.
        const Vector3 dir =
            o.childCount() > 0 ? o.GetChild(0)->position() - o.position() : Vector3{};
        if (player) player->SellDonut(IndexInChain(), dir);
        LittleShake();
        return;
    }
    if (o.CompareTag("Shop")) {
        engine::Tween::Kill(&self);
        engine::Destroy(&self);
        return;
    }
    if (o.CompareTag("Thief")) {
        engine::Tween::Kill(&self);
        Haptic(HapticKind::RigidImpact);
        PlaySound(SoundKey::s_thief);
        self.tag = "Untagged";
        // Clearing the thief's tag as well limits it to one donut; the segments behind pass it
        // unharmed.
        o.tag = "Untagged";
        is_attached = false;
        DisableVolume(self);
        if (player) player->GrabDonut(&self, &o);
        return;
    }
    if (once_gate) return;
    if (Contains(o.tag, "Gate")) {
        // The lookup asks for the base class, so one call serves the different gates and the
        // virtual AddLayer picks the decoration.
        if (auto* gate = o.GetComponent<TriggerScript>())
            gate->AddLayer(&self);
        else
            engine::Log::Error("Gate '{}' ({}) has no decoration component", o.name, o.tag);
    }
}

// Leaving a volume of whatever tag restores the scale, unless the controller asks to keep it;
// leaving a gate also re-arms once_gate.
void SnakeBody::OnTriggerExit(engine::BoxVolume& other) {
    DonutChain* player = Controller();
    if (!player || !player->KeepsScale()) node().SetLocalScale(Vector3::one());
    if (Contains(other.node().tag, "Gate")) {
        Vector3 p = node().position();
        // Height alone is put back; x and z keep the place the segment has reached.
        p.y = 0.45f;
        node().SetPosition(p);
        once_gate = false;
    }
}

}  // namespace sugarloop
