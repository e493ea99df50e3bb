#pragma once
// What the donuts and the small track pieces ask of the level controller (GameManager is the
// one implementation): the kitchen's materials, the main camera and the unicorn's hit.
#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "game/state/game_constants.hpp"

namespace engine {
class Camera;
class Material;
}  // namespace engine

namespace sugarloop {

class DonutHost : public engine::Component {
  public:
    // The juice and frying materials by index; index 1 is the fried look.
    virtual const std::vector<std::shared_ptr<engine::Material>>& DonutMaterials() const = 0;
    virtual engine::Camera* MainCamera() const = 0;
    virtual void UnicornHit(engine::Vector3 pos) = 0;

    // The current level controller (GameManager::inst registers under this key).
    static inline InstanceOf<DonutHost> Current;
};

}  // namespace sugarloop
