#include "game/donut/donut_feedback.hpp"

#include "engine/core/log.hpp"
#include "engine/render/material.hpp"

namespace sugarloop::donut_feedback {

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

}  // namespace sugarloop::donut_feedback
