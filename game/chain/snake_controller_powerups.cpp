// The magnet and the shield: timed power-ups with a draining icon each.
#include <algorithm>

#include "engine/core/required.hpp"
#include "engine/render/particle_effect.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_position.hpp"
#include "game/chain/chain_util.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/state/game_constants.hpp"

namespace sugarloop {

using namespace chain_util;
using engine::Node;
using engine::NodeRef;
using engine::Vector3;

namespace {

// The magnet and shield icons are scene references the head must have.
void PlaceIcon(const SnakeController& head, const NodeRef& icon, const char* what, float x) {
    // A missing icon ends the placement here, and an icon without a RectPosition is left where it
    // is.
    if (!engine::Required(icon, head, what)) return;
    if (auto* rect = icon->GetComponent<engine::RectPosition>())
        rect->SetAnchoredPosition({x, 2.5f});
}

// The draining image is the icon's first child; an icon without children, or whose first child has
// no Image, is left alone.
void SetFill(const SnakeController& head, const NodeRef& icon, const char* what, float fill) {
    if (!engine::Required(icon, head, what) || icon->childCount() == 0) return;
    if (auto* image = icon->GetChild(0)->GetComponent<engine::Image>()) image->SetFillAmount(fill);
}

}  // namespace

// Puts the icons next to each other for two power-ups, or both on one spot for a single one.
// Visibility is left to the callers.
void SnakeController::LayoutIcons(bool both) {
    if (both) {
        PlaceIcon(*this, MagnetImg, "MagnetImg", -1.3f);
        PlaceIcon(*this, ShieldImg, "ShieldImg", -0.4f);
    } else {
        PlaceIcon(*this, MagnetImg, "MagnetImg", -0.9f);
        PlaceIcon(*this, ShieldImg, "ShieldImg", -0.9f);
    }
}

// isMagnetic stays set until the countdown ends, so a call in the meantime neither restarts nor
// extends it.
void SnakeController::StartMagnetRoutine() {
    if (!isMagnetic) StartRoutine("ActivateMagnet");
}

void SnakeController::StartShieldRoutine() {
    if (!isShieldActive) StartRoutine("ActivateShield");
}

// Spacing follows magnetRecieved. ActivateMagnet clears that flag, so unless it is set again, the
// icon that outlasts the other moves to the single spot.
void SnakeController::UpdatePowerupsUI() {
    LayoutIcons(GameConstants::magnetRecieved);
}

void SnakeController::ShowMagnetImage() {
    UpdatePowerupsUI();
    SetActive(MagnetImg, true);
}

void SnakeController::ShowShieldImage() {
    UpdatePowerupsUI();
    SetActive(ShieldImg, true);
}

engine::Routine SnakeController::ActivateMagnet() {
    LayoutIcons(isShieldActive);
    PlaySound(SoundKey::s_special);
    isMagnetic = true;
    GameConstants::magnetRecieved = false;
    if (MagnetParticle) {
        MagnetParticle->node().SetPosition(node().position() + Vector3(0, 1, 0));
        MagnetParticle->Play();
    }
    // Thirty passes of half a second: each takes 1/30 off the fill, so after 10 seconds (20
    // passes) the icon stands at about one third.
    float time = 15.f;
    const float steps = 30.f;
    float fill = 1.f;
    SetMagnetVolume(true);
    SetActive(MagnetImg, true);
    SetFill(*this, MagnetImg, "MagnetImg", 1.f);
    while (time > 0) {
        fill -= 1.f / steps;
        co_await engine::WaitSeconds{0.5f};
        SetFill(*this, MagnetImg, "MagnetImg", fill);
        time -= 0.5f;
    }
    SetActive(MagnetImg, false);
    SetMagnetVolume(false);
    isMagnetic = false;
    UpdatePowerupsUI();
}

engine::Routine SnakeController::ActivateShield() {
    LayoutIcons(isMagnetic);
    PlaySound(SoundKey::s_special);
    isShieldActive = true;
    GameConstants::shieldRecieved = false;
    if (MagnetParticle) {
        MagnetParticle->node().SetPosition(node().position() + Vector3(0, 1, 0));
        MagnetParticle->Play();
    }
    float time = GameConstants::shieldTime;
    // One step per half second, so a shieldTime of 10 gives 20 steps of 0.05. With a shieldTime of
    // 0 the loop is skipped and nothing is divided by zero.
    const float steps = 2.f * GameConstants::shieldTime;
    float fill = 1.f;
    SetActive(ShieldImg, true);
    SetFill(*this, ShieldImg, "ShieldImg", 1.f);
    shieldTimeLeft = time;
    while (time > 0) {
        fill -= 1.f / steps;
        co_await engine::WaitSeconds{0.5f};
        SetFill(*this, ShieldImg, "ShieldImg", fill);
        time -= 0.5f;
        // A shieldTime that is no multiple of 0.5 overshoots: 0.75 goes to 0.25, then to -0.25,
        // which is stored as 0.
        shieldTimeLeft = std::max(time, 0.f);
    }
    SetActive(ShieldImg, false);
    isShieldActive = false;
    UpdatePowerupsUI();
}

}  // namespace sugarloop
