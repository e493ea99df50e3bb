#pragma once
#include "game/chain/head.hpp"
#include "game/services/services.hpp"  // expect-finding
