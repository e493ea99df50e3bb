#pragma once
// The singleton base: every folder may include it.
#include "game/state/game_constants.hpp"
