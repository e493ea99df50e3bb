#pragma once
// Shared state: every folder may include it.
#include "game/telemetry/keys.hpp"
