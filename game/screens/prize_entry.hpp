#pragma once
// One entry of the daily prize list: day n shows entry n - 1.
#include <string>

#include "engine/ui/sprite.hpp"

namespace sugarloop {

struct PrizeEntry {
    std::string unit;
    int reward = 0;  // coins
    engine::Sprite sprite;
};

}  // namespace sugarloop
