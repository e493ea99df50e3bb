#include "game/donut/rotate_model.hpp"

#include "engine/core/node.hpp"
#include "engine/core/world.hpp"

namespace sugarloop {

void RotateModel::Update() {
    node().Rotate(rotaionAngles * speed * engine::Time::deltaTime());
}

}  // namespace sugarloop
