#pragma once
#include "game/telemetry/events.hpp"  // expect-finding
