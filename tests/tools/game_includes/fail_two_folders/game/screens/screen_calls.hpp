#pragma once
#include "game/state/game_constants.hpp"
