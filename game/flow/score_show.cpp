/*
 * Shortens a number to at most one decimal and a suffix, cutting and never rounding up.
 */
#include "game/flow/score_show.hpp"

#include <cmath>
#include <cstdio>

namespace sugarloop {

std::string ScoreShow(int p_coins) {
    static const char* const kSuffix[] = {"", "k", "M", "B", "T"};
    float v = static_cast<float>(p_coins);
    int step = 0;
    if (p_coins >= 999) {
        // Each step divides by 1000 and cuts down to one decimal digit.
        do {
            ++step;
            // For 1999999 the first pass gives 1999.9 and the second 1.9, so the text is "1.9M".
            v = std::floor(v / 100.f) / 10.f;
        } while (step < 5 && v >= 999.f);
    }
    char buf[32];
    // Whole values lose the decimal: 2000 becomes "2k".
    if (v == std::floor(v))
        std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(v));
    else
        std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
    return std::string(buf) + kSuffix[step < 5 ? step : 4];
}

}  // namespace sugarloop
