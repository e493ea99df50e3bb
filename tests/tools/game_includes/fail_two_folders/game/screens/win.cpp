#include "game/flow/game_constants.hpp"
#include "game/flow/game_manager.hpp"  // expect-finding
#include "game/screens/screen_calls.hpp"
