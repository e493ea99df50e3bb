#pragma once
// Calls into a panel by the name of an operation: the level controller opens a screen's panel
// and talks to the screen only through the named operations the screen declares, so nothing in
// the game flow has to know a screen's class.
#include <string_view>

#include "engine/core/node.hpp"

namespace sugarloop::panels {

// Whether a component on the panel answers to the named operation.
bool Answers(const engine::NodeRef& panel, std::string_view operation);
// Runs the named operation on every component of the panel that answers to it.
void Call(const engine::NodeRef& panel, std::string_view operation);

}  // namespace sugarloop::panels
