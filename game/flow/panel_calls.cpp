/*
 * Searches a panel's components for a named operation: Answers stops at the first match, Call runs
 * every match, and an empty panel gives false or does nothing.
 */
#include "game/flow/panel_calls.hpp"

#include "engine/core/component.hpp"

namespace sugarloop::panels {

bool Answers(const engine::NodeRef& panel, std::string_view operation) {
    if (!panel) return false;
    for (const auto& c : panel->components())
        if (c->HasOperation(operation)) return true;
    return false;
}

void Call(const engine::NodeRef& panel, std::string_view operation) {
    if (!panel) return;
    for (const auto& c : panel->components())
        if (c->HasOperation(operation)) c->SendOperation(operation);
}

}  // namespace sugarloop::panels
