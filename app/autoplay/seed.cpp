/*
 * Parses a seed strictly, giving nullopt for whatever is not one.
 */
#include "app/autoplay/seed.hpp"

#include <algorithm>
#include <charconv>

namespace sim {

std::optional<uint64_t> ParseSeed(std::string_view text) {
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    uint64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Digits alone can still exceed 64 bits; from_chars then reports result_out_of_range instead
    // of wrapping.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

}  // namespace sim
