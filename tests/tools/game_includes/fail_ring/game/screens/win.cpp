// Above the ring: screens reach into it, nothing of it reaches screens.
#include "game/flow/data.hpp"
#include "game/telemetry/events.hpp"
