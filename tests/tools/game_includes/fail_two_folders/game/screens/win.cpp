#include "game/flow/game_manager.hpp"  // expect-finding
#include "game/screens/screen_calls.hpp"
#include "game/state/game_constants.hpp"
