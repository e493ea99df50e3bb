#pragma once
// Marks the name-drawing panel; it has no state and no behaviour of its own.
#include "engine/core/component.hpp"

namespace sugarloop {

class DrawName : public engine::Behaviour<DrawName> {};

}  // namespace sugarloop
