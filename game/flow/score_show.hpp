#pragma once
#include <string>

namespace sugarloop {

// The short number text of every coin and price display: 999 -> "0.9k", 1550 -> "1.5k".
std::string ScoreShow(int p_coins);

}  // namespace sugarloop
