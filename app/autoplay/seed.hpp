#pragma once
// A seed as the command lines and the script files write it: a whole number from 0 to 2^64 - 1
// in plain decimal digits. Anything else ("-1", "1e3", a number of 2^64 or more) is refused
// rather than wrapped or rounded into another seed.
#include <cstdint>
#include <optional>
#include <string_view>

namespace sim {

inline constexpr const char* kSeedRange = "a whole number from 0 to 2^64 - 1";

std::optional<uint64_t> ParseSeed(std::string_view text);

}  // namespace sim
