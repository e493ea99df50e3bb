#pragma once
// screens/: the screens between levels and the offers around them (win multiplier, unlock
// progress, store, fail and bonus offers, daily prize). Each screen is a component on its panel
// node; the level controller opens the panel and talks to the screen only through the named
// operations the screen declares, so a screen arrives as one small component and nothing in the
// game flow has to know its class.
#include <string_view>

#include "engine/core/node.hpp"

namespace sugarloop::screens {

// Whether a component on the panel answers to the named operation.
bool Answers(const engine::NodeRef& panel, std::string_view operation);
// Runs the named operation on every component of the panel that answers to it.
void Call(const engine::NodeRef& panel, std::string_view operation);

}  // namespace sugarloop::screens
