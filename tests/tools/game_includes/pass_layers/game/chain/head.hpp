#pragma once
// Below flow: only the two shared headers of flow, and folders further down.
#include "game/camera/follow.hpp"
#include "game/state/game_constants.hpp"
#include "game/state/generic_singleton.hpp"
#include "head_parts.hpp"
// #include "game/flow/manager.hpp" is no include: it sits in a comment
/*
#include "game/flow/manager.hpp"
*/
const char* kName = "/* not a comment";
#include "game/telemetry/keys.hpp"
