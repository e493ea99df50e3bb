// The top layer reaches everything below it.
#include <game/chain/head.hpp>

#include "engine/core/world.hpp"
#include "game/camera/follow.hpp"
#include "game/chain/head.hpp"
#include "game/state/game_constants.hpp"
#include "game/telemetry/keys.hpp"
