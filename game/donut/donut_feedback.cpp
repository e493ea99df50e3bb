#include "game/donut/donut_feedback.hpp"

#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "game/camera/dg_camera_shake.hpp"
#include "game/flow/sound_manager.hpp"

namespace sugarloop::donut_feedback {

void PlaySound(SoundClip GameManager::*clip) {
    GameManager* gm = GameManager::inst.get();
    SoundManager* sound = SoundManager::Instance.get();
    if (gm && sound) sound->Play(gm->*clip);
}

std::shared_ptr<engine::Material> DonutMaterial(int index) {
    GameManager* gm = GameManager::inst.get();
    if (!gm) return nullptr;
    if (index < 0 || index >= static_cast<int>(gm->donutMaterials.size())) {
        engine::Log::Error("Donut material {} does not exist ({} donut materials)", index,
                           gm->donutMaterials.size());
        return nullptr;
    }
    return gm->donutMaterials[static_cast<size_t>(index)];
}

dg_cameraShake* MainCameraShake() {
    if (GameManager* gm = GameManager::inst.get(); gm && gm->mainCam)
        if (auto* s = gm->mainCam->node().GetComponent<dg_cameraShake>()) return s;
    if (engine::Camera* cam = engine::Camera::main())
        if (auto* s = cam->node().GetComponent<dg_cameraShake>()) return s;
    return nullptr;
}

}  // namespace sugarloop::donut_feedback
