#pragma once
// Below the ring: flow reaches chain, chain reaches nothing of the ring.
#include <vector>
