#pragma once
// Lays out the children of its node in a column, one above the other: the multiplier blocks of
// the finish pile up as they are made.
#include "engine/core/component.hpp"

namespace sugarloop::content {

class BlockStack : public engine::Behaviour<BlockStack> {
  public:
    float spacing = 1.f;  // local height per child

    void LateUpdate() override;
};

}  // namespace sugarloop::content
