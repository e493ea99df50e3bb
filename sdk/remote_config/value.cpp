/*
 * Converts a stored configuration value to the type the caller asks for, whatever type the
 * document gave it. Conversions never fail: what has no sensible reading becomes 0, false or an
 * empty text.
 */
#include "sdk/remote_config/value.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace sdk::remote_config {

int64_t Value::AsInt64() const {
    switch (kind_) {
        case Kind::Integer:
        case Kind::Boolean:
            return integer_;
        // Whole numbers convert and fractions are not rounded: 3.0 gives 3, 3.5 gives 0.
        case Kind::Real:
            // 2^63 is the first double past the range.
            if (std::isfinite(real_) && std::trunc(real_) == real_ &&
                real_ >= -9223372036854775808.0 && real_ < 9223372036854775808.0)
                return static_cast<int64_t>(real_);
            return 0;
        case Kind::Text: {
            int64_t v = 0;
            const char* b = text_.data();
            const char* e = b + text_.size();
            auto [p, ec] = std::from_chars(b, e, v);
            // The entire text must be a number in range: "42" gives 42, while "42 ", "+42" and
            // "4.2" give 0.
            return ec == std::errc() && p == e && !text_.empty() ? v : 0;
        }
        case Kind::Missing:
            return 0;
    }
    return 0;
}

bool Value::AsBool() const {
    switch (kind_) {
        case Kind::Integer:
        case Kind::Boolean:
            return integer_ != 0;
        case Kind::Real:
            return real_ != 0;
        // Case is ignored but spaces are not, and other numbers do not count: "YES" is true, "2"
        // is false although the integer 2 is true.
        case Kind::Text: {
            std::string t = text_;
            std::transform(t.begin(), t.end(), t.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            return t == "true" || t == "1" || t == "yes" || t == "on";
        }
        case Kind::Missing:
            return false;
    }
    return false;
}

std::string Value::AsText() const {
    switch (kind_) {
        case Kind::Text:
            return text_;
        case Kind::Integer:
            return std::to_string(integer_);
        case Kind::Boolean:
            return integer_ ? "true" : "false";
        case Kind::Real:
            // The JSON writer gives a short form that reads back as the same double, such as 0.5,
            // where std::to_string would give 0.500000.
            return nlohmann::json(real_).dump();
        case Kind::Missing:
            return {};
    }
    return {};
}

}  // namespace sdk::remote_config
