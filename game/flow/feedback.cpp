/*
 * Looks up the shared sound and camera-shake components afresh on each call, so callers need not
 * hold handles to them.
 */
#include "game/flow/feedback.hpp"

#include "engine/render/camera.hpp"
#include "game/camera/dg_camera_shake.hpp"
#include "game/flow/sound_manager.hpp"

namespace sugarloop::feedback {

// The member pointer picks the clip from the current GameManager; without both instances nothing
// plays.
void PlaySound(SoundClip GameManager::*clip) {
    GameManager* gm = GameManager::inst.get();
    SoundManager* sound = SoundManager::Instance.get();
    if (gm && sound) sound->Play(gm->*clip);
}

dg_cameraShake* MainCameraShake() {
    if (GameManager* gm = GameManager::inst.get(); gm && gm->mainCam)
        if (auto* s = gm->mainCam->node().GetComponent<dg_cameraShake>()) return s;
    if (engine::Camera* cam = engine::Camera::main())
        if (auto* s = cam->node().GetComponent<dg_cameraShake>()) return s;
    // Last resort when neither camera's node carries a shake.
    return engine::World::Current().FindObjectOfType<dg_cameraShake>();
}

}  // namespace sugarloop::feedback
