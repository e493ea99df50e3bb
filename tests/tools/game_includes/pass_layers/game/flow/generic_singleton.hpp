#pragma once
// The singleton base: every folder may include it.
#include "game/flow/game_constants.hpp"
