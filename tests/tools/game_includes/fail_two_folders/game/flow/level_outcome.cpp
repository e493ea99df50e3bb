#include "game/flow/game_manager.hpp"
#include "game/screens/screen_calls.hpp"  // expect-finding
