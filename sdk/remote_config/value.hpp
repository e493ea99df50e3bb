#pragma once
// One remote configuration value and its typed readings. A key the service does not hold gives
// the empty value: 0, false and empty text. A value that cannot be read as the asked type gives
// that type's empty value too (a text "abc" as an integer is 0).
#include <cstdint>
#include <string>

namespace sdk::remote_config {

class Value {
  public:
    enum class Kind { Missing, Text, Integer, Boolean, Real };

    Value() = default;
    static Value Text(std::string text) { return Value(Kind::Text, std::move(text), 0, 0); }
    static Value Integer(int64_t v) { return Value(Kind::Integer, {}, v, 0); }
    static Value Boolean(bool v) { return Value(Kind::Boolean, {}, v ? 1 : 0, 0); }
    static Value Real(double v) { return Value(Kind::Real, {}, 0, v); }

    Kind kind() const { return kind_; }
    bool exists() const { return kind_ != Kind::Missing; }

    // Integers as they are; booleans as 1 and 0; whole reals; texts that are a decimal integer.
    int64_t AsInt64() const;
    // Booleans as they are; numbers other than 0; the texts "true", "1", "yes", "on" (any case).
    bool AsBool() const;
    // Texts as they are; numbers in decimal; booleans as "true" and "false".
    std::string AsText() const;

    bool operator==(const Value&) const = default;

  private:
    Value(Kind k, std::string t, int64_t i, double r)
        : kind_(k), text_(std::move(t)), integer_(i), real_(r) {}

    Kind kind_ = Kind::Missing;
    std::string text_;
    int64_t integer_ = 0;
    double real_ = 0;
};

}  // namespace sdk::remote_config
