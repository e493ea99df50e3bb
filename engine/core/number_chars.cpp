#include "engine/core/number_chars.hpp"

#include <fmt/format.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace engine {

namespace {

// The shortest digits that read back as `value` (fmt's Dragonbox), laid out as to_chars lays
// them: plain or scientific notation, whichever is shorter, plain on a tie; a whole number in
// plain notation is exact.
template <class T>
std::to_chars_result Shortest(char* first, char* last, T value) {
    std::string out;
    if (std::signbit(value)) out += '-';
    if (std::isnan(value)) {
        out += "nan";
    } else if (std::isinf(value)) {
        out += "inf";
    } else if (value == 0) {
        out += '0';
    } else {
        const auto d = fmt::detail::dragonbox::to_decimal(std::fabs(value));
        const std::string digits = std::to_string(d.significand);
        const int n = static_cast<int>(digits.size()), e = d.exponent;
        std::string plain;
        if (e >= 0) {
            // A whole number in plain notation is written exactly, not as its shortest digits.
            plain = fmt::format("{:.0f}", std::fabs(value));
        } else if (n + e > 0) {
            plain = digits.substr(0, static_cast<size_t>(n + e)) + '.' +
                    digits.substr(static_cast<size_t>(n + e));
        } else {
            plain = "0." + std::string(static_cast<size_t>(-(n + e)), '0') + digits;
        }
        std::string sci = digits.substr(0, 1);
        if (n > 1) sci += '.' + digits.substr(1);
        const int exp10 = n - 1 + e;
        sci += exp10 < 0 ? "e-" : "e+";
        const std::string expDigits = std::to_string(exp10 < 0 ? -exp10 : exp10);
        if (expDigits.size() < 2) sci += '0';
        sci += expDigits;
        out += plain.size() <= sci.size() ? plain : sci;
    }
    if (static_cast<size_t>(last - first) < out.size()) return {last, std::errc::value_too_large};
    std::memcpy(first, out.data(), out.size());
    return {first + out.size(), std::errc()};
}

template <class T>
std::from_chars_result Parse(const char* first, const char* last, T& value) {
    // from_chars takes no blanks, no '+' and no hexadecimal prefix: strtod would.
    std::string text(first, last);
    const size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() == sign ||
        !(std::isdigit(static_cast<unsigned char>(text[sign])) || text[sign] == '.' ||
          std::isalpha(static_cast<unsigned char>(text[sign])))) {
        return {first, std::errc::invalid_argument};
    }
    if (text.size() > sign + 1 && text[sign] == '0' &&
        (text[sign + 1] == 'x' || text[sign + 1] == 'X'))
        text.resize(sign + 1);
    errno = 0;
    char* end = nullptr;
    const T v = sizeof(T) == sizeof(float) ? static_cast<T>(std::strtof(text.c_str(), &end))
                                           : static_cast<T>(std::strtod(text.c_str(), &end));
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    // Out of range is an overflow to infinity or an underflow to zero; a subnormal is kept.
    if (errno == ERANGE && (std::isinf(v) || v == 0)) return {stop, std::errc::result_out_of_range};
    value = v;
    return {stop, std::errc()};
}

}  // namespace

namespace portable {

std::to_chars_result ShortestChars(char* first, char* last, double value) {
    return Shortest(first, last, value);
}
std::to_chars_result ShortestChars(char* first, char* last, float value) {
    return Shortest(first, last, value);
}
std::from_chars_result ParseChars(const char* first, const char* last, double& value) {
    return Parse(first, last, value);
}
std::from_chars_result ParseChars(const char* first, const char* last, float& value) {
    return Parse(first, last, value);
}

}  // namespace portable

// The standard library's where it has them (libstdc++), ours otherwise (the browser's libc++).
#if defined(__cpp_lib_to_chars)

std::to_chars_result ShortestChars(char* first, char* last, double value) {
    return std::to_chars(first, last, value);
}
std::to_chars_result ShortestChars(char* first, char* last, float value) {
    return std::to_chars(first, last, value);
}
std::from_chars_result ParseChars(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}
std::from_chars_result ParseChars(const char* first, const char* last, float& value) {
    return std::from_chars(first, last, value);
}

#else
std::to_chars_result ShortestChars(char* first, char* last, double value) {
    return portable::ShortestChars(first, last, value);
}
std::to_chars_result ShortestChars(char* first, char* last, float value) {
    return portable::ShortestChars(first, last, value);
}
std::from_chars_result ParseChars(const char* first, const char* last, double& value) {
    return portable::ParseChars(first, last, value);
}
std::from_chars_result ParseChars(const char* first, const char* last, float& value) {
    return portable::ParseChars(first, last, value);
}
#endif

}  // namespace engine
