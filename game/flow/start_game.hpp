#pragma once
// The boot scene's only job: move on to the splash scene.
#include "engine/core/component.hpp"

namespace sugarloop {

class StartGame : public engine::Behaviour<StartGame> {
  public:
    void Start() override;
};

}  // namespace sugarloop
