/*
 * Runs the chain of donuts that goes with the head, along with the run's money display.
 * InitializeLevel resets the state for a new level and leaves it waiting; StartMovement then sets
 * GameConstants::IsPlayerMoving, the flag that lets both PlayerMovement move the head and
 * FixedUpdate here pull the segments along. The segments live in BodyParts, where each one chases
 * the entry before it and the first is pinned to the head. Price popups are borrowed from the
 * shared ObjectPool and switched off again after a second.
 */
#include "game/chain/snake_controller.hpp"

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/anim/animator.hpp"
#include "engine/audio/haptics.hpp"
#include "engine/core/required.hpp"
#include "engine/core/world.hpp"
#include "engine/input/drag_translator.hpp"
#include "engine/physics/box_volume.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_effect.hpp"
#include "engine/render/skinned_mesh.hpp"
#include "engine/render/trail_renderer.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_position.hpp"
#include "engine/ui/text.hpp"
#include "game/camera/dg_advanced_cam_follow.hpp"
#include "game/camera/dg_camera_shake.hpp"
#include "game/chain/chain_util.hpp"
#include "game/chain/player_movement.hpp"
#include "game/donut/object_pool.hpp"
#include "game/donut/snake_body.hpp"
#include "game/state/game_constants.hpp"
#include "game/telemetry/saved_progress.hpp"

namespace sugarloop {

using namespace chain_util;
using engine::HapticKind;
using engine::Node;
using engine::NodeRef;
using engine::Vector3;

// ---------------------------------------------------------------- helpers

PlayerMovement* SnakeController::Movement() const {
    // Prefers the level controller's movement component and falls back to one on this node;
    // callers must expect null.
    if (ChainHost* gm = GM())
        if (auto* pm = gm->Movement()) return pm;
    return node().GetComponent<PlayerMovement>();
}

void SnakeController::SetSpeed(float speed) {
    if (ChainHost* gm = GM(); gm && gm->Movement()) {
        gm->SetPlayerSpeed(speed);
    } else if (PlayerMovement* pm = Movement()) {
        // Both speeds are written because the chain's chase in FixedUpdate uses bodySpeed, which
        // would otherwise stay old until PlayerMovement::Update copies it.
        pm->playerSpeed = speed;
        pm->bodySpeed = speed;
    }
}

Node* SnakeController::MoneyPanel() const {
    return m_cashText ? m_cashText->node().parent() : nullptr;
}

void SnakeController::SetSteering(bool on) {
    if (auto* drag = node().GetComponent<engine::DragTranslator>()) drag->SetEnabled(on);
}

void SnakeController::SetMagnetVolume(bool on) {
    if (magnetCollider) magnetCollider->SetEnabled(on);
}

// The shift is relative, so calls add up; InitializeLevel puts the centre back at z 6.
void SnakeController::MoveMagnetVolume(float dz) {
    if (magnetCollider)
        magnetCollider->SetCenter(magnetCollider->center() + engine::Vector3{0, 0, dz});
}

// Returns -1 when the node is not in the chain.
int SnakeController::IndexOf(const Node* segment) const {
    for (size_t i = 0; i < BodyParts.size(); ++i)
        if (BodyParts[i].get() == segment) return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------- engine hooks

void SnakeController::DeclareOperations(engine::Operations& ops) {
    ops.Routine("PunchDonutScale", [this] { return PunchDonutScale(); });
    ops.Routine("ActivateMagnet", [this] { return ActivateMagnet(); });
    ops.Routine("ActivateShield", [this] { return ActivateShield(); });
}

void SnakeController::Start() {
    UpdateScore(m_cash);
}

void SnakeController::Update() {
    // Each frame moves the average a tenth of the way to the latest frame time: from 0.02, a
    // single frame of 0.12 s gives 0.03, shown as 33 fps instead of 8.
    deltaTime += (world().frameDuration() - deltaTime) * 0.1f;
    if (fpsMeter && deltaTime > 0.f) {
        // Into the text's own buffer: behind an advert the frames stop and the figure grows long.
        char fps[32];
        std::snprintf(fps, sizeof fps, "%ld fps", std::lround(1.f / deltaTime));
        fpsMeter->text.assign(fps);
    }
}

void SnakeController::FixedUpdate() {
    Node& head = node();
    const Vector3 headPos = head.position();
    // Progress reaches 1 short of the floor's end: with the floor ending at z 305, maxFloorLength
    // is 310 and the divisor 250. This comes before the IsPlayerMoving test, so the menu is
    // updated while the head stands still too.
    m_levelProgress = headPos.z / (maxFloorLength - 60.f);
    if (ChainHost* gm = GM()) gm->UpdateLevelMenu(m_levelProgress);

    if (!GameConstants::IsPlayerMoving) return;

    if (!BodyParts.empty() && BodyParts[0])
        BodyParts[0]->SetPosition(headPos + Vector3(0, 0.45f, 0));

    // One pass; an entry that slides into a freed slot is looked at on the next tick.
    for (size_t i = 0; i < BodyParts.size(); ++i)
        if (!BodyParts[i]) BodyParts.erase(BodyParts.begin() + static_cast<std::ptrdiff_t>(i));

    if (auto* cam = Cam(); cam && cam->followSideways) cam->generalOffset.x = headPos.x * 3.f;

    if (BodyParts.empty()) return;

    PlayerMovement* pm = Movement();
    // k is the share of the remaining distance closed in one tick. At body speed 20 and a 0.02 s
    // tick it is 0.4, so a segment 1 unit off to the side is 0.6 off afterwards.
    const float k = (pm ? pm->bodySpeed : 20.f) * world().fixedDeltaTime();
    for (size_t i = 0; i + 1 < BodyParts.size(); ++i) {
        Node* a = BodyParts[i].get();
        Node* b = BodyParts[i + 1].get();
        // The pass above can leave an emptied entry behind, so both neighbours are checked.
        if (!a || !b) continue;
        Vector3 pa = a->position();
        Vector3 pb = b->position();
        pb.x += (pa.x - pb.x) * k;
        // Walking from the front means pa already holds this tick's position. The target in z lies
        // donutGap from the previous segment; y is left as it is.
        pb.z += (pa.z + donutGap - pb.z) * k;
        b->SetPosition(pb);
    }
}

// ---------------------------------------------------------------- level set-up and run start

void SnakeController::InitializeLevel() {
    // The order below matters: the ending is looked up first because it sets cakeEnding and
    // blockLayout, which decide what is cleared, and the coins are listed last, once the old nodes
    // are marked for destruction and the starting donut is placed.
    engine::World& w = world();
    Node& head = node();

    cakeEnding = true;
    m_cash = 1;
    UpdateScore(m_cash);
    xCount = 1;

    // Without a "Floor" node the length of the previous level stays in force.
    if (Node* floor = w.Find("Floor"))
        if (auto* box = floor->GetComponent<engine::BoxVolume>())
            maxFloorLength = box->bounds().max().z + 5.f;

    Node* panel = MoneyPanel();
    canvasObj = panel ? panel->parent() : nullptr;
    if (canvasObj) {
        if (auto* rect = canvasObj->GetComponent<engine::RectPosition>())
            rect->SetAnchoredPosition({1, 1});
        canvasObj->SetLocalScale(Vector3::one());
        canvasObj->SetLocalEulerAngles(Vector3::zero());
    }
    if (panel)
        if (auto* rect = panel->GetComponent<engine::RectPosition>())
            rect->SetAnchoredPosition({-3.5f, 1.5f});

    GameConstants::IsPlayerMoving = false;
    finishlineCrossed = false;
    gateCrossed = false;
    changeScale = false;
    isMagnetic = false;
    isShieldActive = false;
    reachEnd = false;

    SetSpeed(20.f);

    mouth = w.Find("TestCube");
    if (mouth && mouth->parent()) {
        Node* ending = mouth->parent();
        // The name of the mouth's parent tells the two endings apart. Both branches pick nodes by
        // child index, so reordering children in the scene changes what blockLayout and camTarget
        // point to.
        if (Contains(ending->name, "End")) {
            blockLayout = ending->GetChild(2);
        } else {
            m_Face = w.FindWithTag("Face");
            if (m_Face) {
                m_FaceSkin = m_Face->GetComponent<engine::SkinnedMesh>();
                Node* root = m_Face->parent()->parent();
                root->GetChild(2)->SetActive(false);
                m_Face->GetChild(0)->SetActive(false);
                // The banner's "Level N  Completed  " is written into this room at the end.
                if (auto* banner = m_Face->GetChild(0)->GetComponent<engine::WorldText>())
                    banner->text.reserve(32);
                camTarget = root->GetChild(3);
                blockLayout = root->GetChild(4)->GetChild(0);
            }
            blendShapeIndex = 0;
            cakeEnding = false;
        }
    }

    SetActive(MagnetImg, false);
    SetActive(ShieldImg, false);
    magnetCollider = MagnetObject ? MagnetObject->GetComponent<engine::BoxVolume>() : nullptr;
    if (magnetCollider) {
        magnetCollider->SetCenter({0, 0, 6});
        magnetCollider->SetEnabled(false);
    }

    RemoveSameGate(Saved::Get(Keys::Shape, 5));
    CheckSnakeDonut();

    BodyParts.clear();
    // Donuts cut off and never collected again belong to the old level as well.
    DeleteDroppedParts();
    // Destroyed nodes stay in place until the end of the frame, so counting upwards by index skips
    // no child.
    auto destroyChildren = [](const NodeRef& parent, int from) {
        if (!parent) return;
        for (int i = from; i < parent->childCount(); ++i) engine::Destroy(parent->GetChild(i));
    };
    destroyChildren(m_BodyParts, 0);
    destroyChildren(mouth, 0);
    destroyChildren(passedDonuts, 0);
    // With the cake ending the layout's first child is kept; with the face ending all of them go.
    destroyChildren(blockLayout, cakeEnding ? 1 : 0);
    PrepareForLevel();

    if (m_BodyParts) {
        m_BodyParts->SetPosition(head.position());
        m_BodyParts->SetRotation(head.rotation());
    }
    if (panel) panel->SetActive(true);

    if (auto* cam = Cam()) {
        cam->minDistance = 6.f;
        cam->endView = false;
    }

    if (ObjectPool* pool = ObjectPool::SharedInstance.get()) pool->PoolObjects();

    if (ChainHost* gm = GM()) gm->PlaceStartingDonut();

    donuts.clear();
    // Nodes destroyed above can still be found by tag in this frame, hence the pendingDestroy
    // test.
    for (Node* n : w.FindAllWithTag("Coin"))
        if (!n->pendingDestroy()) donuts.emplace_back(n);

    waitingForStart_ = true;
    // A set-up between frames can stem from a press that the next frame will report. Set up after
    // frame 120, the level ignores a press seen in frame 121, so the same press does not also
    // start the run.
    setUpPressFrame_ = w.phase() == engine::LoopPhase::Idle ? w.frameCount() + 1 : 0;
}

bool SnakeController::SetUpByThePressOfThisFrame() const {
    return world().frameCount() == setUpPressFrame_;
}

void SnakeController::StartMovement() {
    // The level counts as waiting from InitializeLevel up to here. A magnet or shield received
    // beforehand begins its routine with the run.
    GameConstants::IsPlayerMoving = true;
    waitingForStart_ = false;
    if (ChainHost* gm = GM()) gm->OnLevelStarted();
    if (GameConstants::magnetRecieved) StartMagnetRoutine();
    if (GameConstants::shieldRecieved) StartShieldRoutine();
}

// ---------------------------------------------------------------- run money display

void SnakeController::UpdateScore(int a) {
    // A negative amount is shown as "$0", but only the text is affected; m_cash keeps its value.
    if (!engine::Required(m_cashText, *this, "m_cashText")) return;
    m_cashText->text = a < 0 ? std::string("$0") : "$" + std::to_string(a);
    engine::Tween::PunchScale(&m_cashText->node(), Vector3::one(), 0.5f);
}

void SnakeController::ItemPricePopup(int a) {
    ObjectPool* pool = ObjectPool::SharedInstance.get();
    if (!engine::Required(pool, *this, "the popup pool") ||
        !engine::Required(canvasObj, *this, "canvasObj"))
        return;
    Node* popup = pool->GetPooledObject().get();
    // With no popup to be had from the pool, the price is simply not shown.
    if (!popup) return;
    popup->SetParent(canvasObj.get(), true);
    popup->SetPosition(canvasObj->GetChild(0)->position());
    popup->SetActive(true);
    if (auto* text = popup->GetChild(0)->GetComponent<engine::Text>()) {
        if (a >= 0) {
            text->color = {0, 1, 0.0509f, 1};
            text->text = "+$" + std::to_string(a);
        } else {
            text->color = {1, 0, 0, 1};
            // The sign is written ahead of the dollar, so -4 reads "-$4".
            text->text = "-$" + std::to_string(-a);
        }
    }
    const int rise = engine::Rng().Range(2, 7);
    // The rise lasts one second, the same as the wait in FalseActiveObject, so the popup
    // disappears as it arrives.
    engine::Tween::Move(popup, popup->position() + Vector3(0, static_cast<float>(rise), 0), 1.f);
    StartRoutine(FalseActiveObject(popup));
}

engine::Routine SnakeController::FadePopUp(int a) {
    ObjectPool* pool = ObjectPool::SharedInstance.get();
    if (!engine::Required(pool, *this, "the popup pool") ||
        !engine::Required(canvasObj, *this, "canvasObj"))
        co_return;
    // Held as a NodeRef, not a bare pointer, because the node may be destroyed during the wait;
    // the test after it relies on this.
    NodeRef popup = pool->GetPooledObject();
    if (!popup) co_return;
    popup->SetParent(canvasObj.get(), true);
    popup->SetPosition(canvasObj->GetChild(0)->position());
    popup->SetActive(true);
    if (auto* text = popup->GetChild(0)->GetComponent<engine::Text>()) {
        text->color = a >= 0 ? engine::Color{0, 1, 0.0509f, 1} : engine::Color{1, 0, 0, 1};
        text->text = a >= 0 ? "+$" + std::to_string(a) : "-$" + std::to_string(-a);
    }
    const int rise = engine::Rng().Range(2, 7);
    engine::Tween::Move(popup.get(), popup->position() + Vector3(0, static_cast<float>(rise), 0),
                        1.f);
    co_await engine::WaitSeconds{1.f};
    if (popup) popup->SetActive(false);
}

engine::Routine SnakeController::FalseActiveObject(NodeRef obj) {
    co_await engine::WaitSeconds{1.f};
    if (obj) obj->SetActive(false);
}

// A speed under 20 does not last: PlayerMovement::Update adds 10 per second until 20 is reached
// again.
void SnakeController::SlowSpeed(int speed) {
    SetSpeed(static_cast<float>(speed));
}

// Takes effect at once, and also brings down a speed above 20, which PlayerMovement never lowers
// by itself.
void SnakeController::NormalSpeed() {
    SetSpeed(20.f);
}

}  // namespace sugarloop
