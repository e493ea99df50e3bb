#pragma once
#include "game/donut/body.hpp"  // expect-finding
