#pragma once
#include "../chain/host.hpp"  // expect-finding
