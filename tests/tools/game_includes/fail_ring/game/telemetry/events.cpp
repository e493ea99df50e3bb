// Three folders in a ring: telemetry -> flow -> services -> telemetry.
#include "game/telemetry/events.hpp"

#include "game/flow/data.hpp"  // expect-finding
