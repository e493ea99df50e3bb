/*
 * Moves the chain's head and decides when a run begins. Update, once a frame, handles the back
 * key, the track's edges, the return to cruising speed and the start of a run; FixedUpdate
 * advances the head only while GameConstants::IsPlayerMoving is set. That flag is raised by the
 * controller's StartMovement, never here, so each start goes through the controller.
 */
#include "game/chain/player_movement.hpp"

#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/ui_query.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/state/chain_host.hpp"
#include "game/state/game_constants.hpp"

namespace sugarloop {

using engine::Vector3;

namespace {

// The level controller's player comes first, then a component on the head itself; the result may
// be null.
SnakeController* Controller(const engine::Node& head) {
    if (ChainHost* gm = ChainHost::Current.get())
        if (SnakeController* sc = gm->Player()) return sc;
    return head.GetComponent<SnakeController>();
}

}  // namespace

void PlayerMovement::Awake() {
    node().SetPosition(startingPos);
}

void PlayerMovement::Update() {
    engine::World& w = world();
    engine::Node& head = node();
    const engine::Input& input = w.input();
    ChainHost* gm = ChainHost::Current.get();

    if (input.GetKeyDown(engine::Key::Escape)) {
        if (gm) gm->ShowExitPanel();
        GameConstants::IsPlayerMoving = false;
    }

    Vector3 p = head.position();
    if (p.x > xLimit || p.x < -xLimit) {
        p.x = engine::Mathf::Clamp(p.x, -xLimit, xLimit);
        head.SetPosition(p);
    }

    // Gains 10 units per second, so a head slowed to 10 is back at 20 after about a second. Speeds
    // above 20 are left alone.
    if (playerSpeed < 20.f) playerSpeed += 10.f * w.frameDuration();
    bodySpeed = playerSpeed;

    SnakeController* controller = Controller(head);
    if (head.position() != startingPos && !GameConstants::LevelStarted) {
        if (controller) controller->StartMovement();
        return;
    }

    // Later runs of the process: LevelStarted stays set once the first run began, so the start
    // panel starts each newly set-up level on the first press (not on another button) or the
    // first move of the head while the panel is shown and the level waits.
    const bool waiting = controller && controller->IsWaitingForStart() &&
                         !GameConstants::IsPlayerMoving && gm && gm->SwipePanel() &&
                         gm->SwipePanel()->activeInHierarchy();
    if (!waiting) {
        wasWaiting_ = false;
        return;
    }
    // The position is taken on the first waiting frame only; taken on every frame, it would hide
    // the very move it is compared with below.
    if (!wasWaiting_) {
        wasWaiting_ = true;
        waitingPos_ = head.position();
    }
    bool pressed = false;
    if (input.GetMouseButtonDown(0) && !controller->SetUpByThePressOfThisFrame()) {
        engine::Node* widget = engine::ui::WidgetAt(w, input.pointerPosition());
        pressed = !widget || widget == gm->SwipePanel() || widget->IsChildOf(gm->SwipePanel());
    }
    if (pressed || head.position() != waitingPos_) {
        wasWaiting_ = false;
        controller->StartMovement();
    }
}

void PlayerMovement::FixedUpdate() {
    if (!GameConstants::IsPlayerMoving) return;
    engine::Node& head = node();
    const float dt = world().fixedDeltaTime();
    const Vector3 d = head.forward() * (playerSpeed * dt);
    const Vector3 u = head.up() * (jumpSpeed * 5.f * dt);
    Vector3 p = head.position();
    // Backing off wins over a jump. Otherwise the head climbs while y is under 4 and sinks while y
    // is over 0: with jumpSpeed 5 and a 0.02 s tick, an upright head changes height by 0.5 a tick.
    if (moveBack)
        p -= d;
    else if (jump)
        p += p.y < 4.f ? d + u : d;
    else
        p += p.y > 0.f ? d - u : d;
    head.SetPosition(p);
}

}  // namespace sugarloop
