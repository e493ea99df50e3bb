// The head's contacts, trading and the start of the finish.
#include <algorithm>
#include <vector>

#include "engine/app/application.hpp"
#include "engine/input/drag_translator.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/particle_effect.hpp"
#include "engine/tween/tween.hpp"
#include "game/camera/dg_camera_shake.hpp"
#include "game/chain/chain_util.hpp"
#include "game/chain/player_movement.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/state/game_constants.hpp"

namespace sugarloop {

using namespace chain_util;
using engine::HapticKind;
using engine::Node;
using engine::NodeRef;
using engine::Vector3;

// The head's contacts are told apart by tag, tested one after another, and each handled tag
// returns. A pick-up that may count only once gets the tag "Untagged", so touching the same volume
// again finds no match. Donuts pass on to GrowSnake, and both finish tags end in CompleteLevel,
// which lets only the first of them start a sequence.
void SnakeController::OnTriggerEnter(engine::BoxVolume& other) {
    Node& o = other.node();
    Node& head = node();

    if (o.CompareTag("Coin")) {
        PlaySound(SoundKey::s_stackAdd);
        GrowSnake(&o);
        o.tag = "Untagged";
        return;
    }
    if (o.CompareTag("Cash")) {
        o.tag = "Untagged";
        Haptic(HapticKind::MediumImpact);
        m_cash += 2;
        ItemPricePopup(2);
        UpdateScore(m_cash);
        engine::Destroy(&o);
        return;
    }
    if (o.CompareTag("Obstacle")) {
        if (!GameConstants::IsPlayerMoving) return;
        if (auto* shake = MainCameraShake()) shake->BigShake();
        // Without a shield the run stops here: the head's own volume goes off and steering is
        // locked before the level controller hears of the failure. With a shield the obstacle is
        // taken apart instead, and the run goes on.
        if (!isShieldActive) {
            PlaySound(SoundKey::s_levelFail);
            GameConstants::IsPlayerMoving = false;
            SetVolume(&head, false);
            SetSteering(false);
            if (ChainHost* gm = GM()) gm->LevelFail();
        } else if (Contains(o.name, "Cube")) {
            Node* parent = o.parent();
            if (auto* anim = parent ? parent->GetComponent<engine::Animator>() : nullptr)
                anim->SetEnabled(false);
            if (parent && parent->childCount() > 2) engine::Destroy(parent->GetChild(2));
            engine::Destroy(&o);
        } else {
            o.tag = "Untagged";
            // The pieces stop being kinematic and so fall under physics. The obstacle itself stays
            // for the two seconds DestroyPart waits, and clearing its tag first keeps the head
            // from hitting it again in that time.
            const std::vector<Node*> pieces = o.children();
            for (Node* piece : pieces) {
                if (auto* rb = piece->GetComponent<engine::Rigidbody>()) rb->isKinematic = false;
                StartRoutine(DestroyPart(&o));
            }
        }
        return;
    }
    if (o.CompareTag("Finish")) {
        o.tag = "Untagged";
        SetMagnetVolume(false);
        Haptic(HapticKind::MediumImpact);
        if (Node* panel = MoneyPanel()) panel->SetActive(false);
        // PassDonut has to come before CompleteLevel: it takes segment 0 out of the chain for the
        // customer, and the finish sequence then works on the donuts that are left. Child 1 of the
        // finish node is the spot that donut flies to.
        PassDonut(0, o.GetChild(1));
        CompleteLevel();
        return;
    }
    if (o.CompareTag("EndLine")) {
        Haptic(HapticKind::MediumImpact);
        GameConstants::IsPlayerMoving = false;
        SetMagnetVolume(false);
        CompleteLevel();
        return;
    }
    // From here on contacts count only during the run. Donuts, cash, obstacles and the two finish
    // tags are handled above and still respond after the line is crossed.
    if (finishlineCrossed) return;

    if (o.CompareTag("Magnet")) {
        Haptic(HapticKind::RigidImpact);
        o.SetActive(false);
        OfferMagnet();
        return;
    }
    if (o.CompareTag("Drop")) {
        if (gateCrossed) return;
        Haptic(HapticKind::RigidImpact);
        // gateCrossed holds back further "Drop" contacts until OnTriggerExit clears it, so one
        // drop sets the jump once.
        gateCrossed = true;
        if (PlayerMovement* pm = Movement()) pm->jump = true;
        return;
    }
    if (o.CompareTag("Unicorn_Button")) BlastUnicorn(&o);
}

void SnakeController::OnTriggerExit(engine::BoxVolume& other) {
    Node& o = other.node();
    Node& head = node();
    // Leaving any volume puts the head back to scale one, whatever its tag; PunchDonutScale is one
    // of the things that change that scale.
    head.SetLocalScale(Vector3::one());
    if (Contains(o.tag, "Gate")) {
        if (head.childCount() > 0) {
            Node* first = head.GetChild(0);
            Vector3 p = first->position();
            p.y = 0.45f;
            first->SetPosition(p);
        }
        gateCrossed = false;
    }
    if (o.CompareTag("Drop")) {
        gateCrossed = false;
        StartRoutine(Jump_False());
    }
}

engine::Routine SnakeController::Jump_False() {
    co_await engine::WaitSeconds{0.2f};
    if (PlayerMovement* pm = Movement()) pm->jump = false;
}

// Selling pays the price on top of the amount GrowSnake added at pick-up: a donut of price 5
// brings 5 when collected and 5 more here, whereas losing it through RemoveBodyPart takes the
// first 5 away. The index is checked after sound and haptic, so these also play for an index
// outside the chain. An empty handle is erased without payment.
void SnakeController::SellDonut(int a, Vector3 dir) {
    PlaySound(SoundKey::s_pass);
    Haptic(HapticKind::MediumImpact);
    if (a < 0 || a >= static_cast<int>(BodyParts.size())) return;
    NodeRef seg = BodyParts[a];
    if (seg) {
        seg->SetParent(nullptr, true);
        SetBody(seg.get(), false, false);
        SetVolume(seg.get(), false);
        if (auto* rb = seg->GetComponent<engine::Rigidbody>())
            rb->AddForce(dir * 3.5f, engine::ForceMode::Impulse);
        const int price = PriceOf(seg.get());
        m_cash += price;
        MoveMagnetVolume(-1.5f);
        ItemPricePopup(price);
        UpdateScore(m_cash);
        if (ChainHost* gm = GM()) gm->UpdateCoins(price);
        StartRoutine(DestroyPart(seg));
    }
    BodyParts.erase(BodyParts.begin() + a);
}

void SnakeController::GrabDonut(NodeRef donutObj, NodeRef thief) {
    if (!donutObj) return;
    // The donut is looked up by handle because the caller passes the node and not its index.
    // Erasing it moves the segments ahead of it down by one index.
    if (auto it = std::find(BodyParts.begin(), BodyParts.end(), donutObj); it != BodyParts.end())
        BodyParts.erase(it);
    if (Node* hand = world().FindWithTag("ThiefHand")) {
        donutObj->SetParent(hand, true);
        donutObj->SetPosition(hand->position());
    }
    if (auto* anim = AnimatorOf(thief.get())) anim->SetBool("Eat", true);
    const int price = PriceOf(donutObj.get());
    m_cash -= price;
    ItemPricePopup(-price);
    UpdateScore(m_cash);
}

// Expects `target` to be child 1 of a finish node whose child 2 is the customer, child 3 the flash
// and child 4 the cannon. The camera and steering work is done even when no donut can be handed
// over, so the checks on index and segment come late.
void SnakeController::PassDonut(int a, NodeRef target) {
    if (!target) return;
    Node* finish = target->parent();
    // Kept for later: both finish sequences flash this object after each donut they score.
    if (Node* end = world().FindWithTag("EndLine"); end && end->childCount() > 1)
        objectToFlicker = end->GetChild(1);
    if (!cakeEnding && m_Face && m_Face->parent())
        if (auto* anim = m_Face->parent()->GetComponent<engine::Animator>())
            anim->SetBool("End", true);

    target->tag = "Untagged";
    SetActive(MagnetImg, false);
    SetActive(ShieldImg, false);
    SetMagnetVolume(false);
    SetSteering(false);
    if (auto* cam = Cam()) cam->endView = true;

    // xCount starts at 1 and rises only when a donut is really handed over, so the camera move,
    // the speed of 25 and the shift to the middle of the track belong to the time before the first
    // delivery.
    if (xCount == 1) {
        if (auto* cam = Cam()) {
            cam->minDistance = 10.f;
            cam->generalOffset = {0, 18, -12};
        }
        SetSpeed(25.f);
        engine::Tween::MoveX(&node(), 0.f, 0.05f);
    }

    // A target that is no longer child 1 of a complete finish node only gets the camera work.
    if (finish && finish->childCount() < 5) finish = nullptr;
    if (finish) {
        StartRoutine(FadeShot(finish->GetChild(3)));
        StartRoutine(ShotCanon(finish->GetChild(4)));
    }

    if (a < 0 || a >= static_cast<int>(BodyParts.size())) return;
    NodeRef seg = BodyParts[a];
    // Erased before the checks below, so an empty entry leaves the chain too.
    BodyParts.erase(BodyParts.begin() + a);
    if (!seg || !finish) return;

    Node* customer = finish->GetChild(2);
    if (auto* anim = customer->GetComponent<engine::Animator>()) anim->SetTrigger("GetDonut");
    // The customer's hand carries the spot the donut flies to (the walk leaves out the last node).
    std::vector<Node*> walk;
    // A depth-first walk with its own stack, parents before children. Children are pushed last to
    // first so that they come off in their normal order, and an inactive node is dropped together
    // with all that hangs below it.
    std::vector<Node*> stack{customer};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (!n->activeInHierarchy()) continue;
        walk.push_back(n);
        const auto& kids = n->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
    // Writing i + 1 < size() also copes with an empty walk, where size() - 1 would wrap around.
    // The loop does not stop at a match, so with several "Hand" nodes the last one ends up as the
    // parent. Moving the target cannot disturb the loop, which runs over the separate list.
    for (size_t i = 0; i + 1 < walk.size(); ++i)
        if (walk[i]->CompareTag("Hand")) target->SetParent(walk[i], true);

    if (auto* rb = seg->GetComponent<engine::Rigidbody>()) rb->useGravity = false;
    SetVolume(seg.get(), false);
    engine::Tween::Move(seg.get(), target->position(), 1.f);
    const int price = PriceOf(seg.get());
    m_cash += price;
    UpdateScore(m_cash);
    ItemPricePopup(price);
    PlaySound(SoundKey::s_pass);
    xCount += 1;
}

void SnakeController::CompleteLevel() {
    if (finishlineCrossed) return;
    // Set before the routine starts, so a second finish contact returns above. It also closes the
    // later contacts in OnTriggerEnter.
    finishlineCrossed = true;
    Haptic(HapticKind::Success);
    DeleteDroppedParts();
    StartRoutine(cakeEnding ? Level_Complete_Init2() : Level_Complete_Init());
}

// A flash of a tenth of a second; none while the player has asked for reduced motion.
engine::Routine SnakeController::FadeShot(NodeRef objFade) {
    if (world().app().reducedMotion) co_return;
    co_await engine::WaitSeconds{0.05f};
    // The handle is tested after each wait, as the object may have been destroyed in the meantime.
    if (objFade) objFade->SetActive(true);
    co_await engine::WaitSeconds{0.05f};
    if (objFade) objFade->SetActive(false);
}

engine::Routine SnakeController::ShotCanon(NodeRef Canon) {
    if (Canon) {
        if (Canon->childCount() > 0)
            if (auto* fx = Canon->GetChild(0)->GetComponent<engine::ParticleEffect>()) fx->Play();
        engine::Tween::PunchScale(Canon.get(), {0.4f, 0.4f, 0.4f}, 0.5f);
    }
    // The wait makes this function a coroutine; without a co_ keyword in its body it would be a
    // plain function that has to return a Routine itself.
    co_await engine::NextFrame{};
}

// A magnet pick-up: at once when no rewarded advert is ready, otherwise for an advert while
// the run pauses. A refused request (the ready flag was stale) counts as no advert ready.
void SnakeController::OfferMagnet() {
    ChainHost* gm = GM();
    if (!GameConstants::isRewardedAdReady || !gm) {
        StartMagnetRoutine();
        return;
    }
    // The three flags are saved before they change, because a refused request must leave them as
    // they were, including a run that was not moving.
    const bool revive = GameConstants::revive;
    const bool magnetAd = GameConstants::magnetAd;
    const bool moving = GameConstants::IsPlayerMoving;
    GameConstants::revive = false;
    GameConstants::magnetAd = true;
    GameConstants::IsPlayerMoving = false;
    // The advert may end after this controller is gone, so the callback holds a handle and not
    // `this`. The run is set moving again in either case.
    engine::Handle<SnakeController> self(this);
    const bool shown = gm->ShowRewardedAds([self] {
        if (self) self->StartMagnetRoutine();
        GameConstants::IsPlayerMoving = true;
    });
    if (!shown) {
        GameConstants::revive = revive;
        GameConstants::magnetAd = magnetAd;
        GameConstants::IsPlayerMoving = moving;
        StartMagnetRoutine();
    }
}

}  // namespace sugarloop
