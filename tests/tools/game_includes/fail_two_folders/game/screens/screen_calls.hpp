#pragma once
#include "game/flow/game_constants.hpp"
