/*
 * Finds the camera shake and the donut materials for the feedback, asking the current DonutHost
 * first. Without a host the shake search goes on to the main camera and then the whole world,
 * while the material lookup gives null.
 */
#include "game/donut/donut_feedback.hpp"

#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "game/camera/dg_camera_shake.hpp"
#include "game/state/donut_host.hpp"

namespace sugarloop::donut_feedback {

dg_cameraShake* MainCameraShake() {
    if (DonutHost* host = DonutHost::Current.get())
        if (engine::Camera* cam = host->MainCamera())
            if (auto* s = cam->node().GetComponent<dg_cameraShake>()) return s;
    if (engine::Camera* cam = engine::Camera::main())
        if (auto* s = cam->node().GetComponent<dg_cameraShake>()) return s;
    return engine::World::Current().FindObjectOfType<dg_cameraShake>();
}

std::shared_ptr<engine::Material> DonutMaterial(int index) {
    DonutHost* host = DonutHost::Current.get();
    if (!host) return nullptr;
    const auto& materials = host->DonutMaterials();
    // With 3 materials, 0 to 2 are valid; -1 or 3 is logged and gives null, so callers must check
    // the result.
    if (index < 0 || index >= static_cast<int>(materials.size())) {
        engine::Log::Error("Donut material {} does not exist ({} donut materials)", index,
                           materials.size());
        return nullptr;
    }
    return materials[static_cast<size_t>(index)];
}

}  // namespace sugarloop::donut_feedback
