#pragma once
// One JSON object written as a compact line into a buffer that is kept from line to line, so
// that writing an event allocates nothing once the buffer has grown. The text is the same, byte
// for byte, as nlohmann's dump(-1, ' ', false, replace) of the same object: numbers in its
// shortest form, strings escaped as it escapes them, a text that is not UTF-8 written with
// U+FFFD in place of its bad bytes.
#include <cstdint>
#include <string>
#include <string_view>

namespace sdk {

class JsonLine {
  public:
    // Starts a new line holding one object (the last line is forgotten, its buffer kept).
    void Begin();
    // Closes the object and adds the line's newline.
    void End();

    // A member's name, then exactly one value.
    void Key(std::string_view key);
    void String(std::string_view value);
    void Int(int64_t value);
    void Uint(uint64_t value);
    // As nlohmann writes a double: shortest round trip, "null" when not finite.
    void Double(double value);
    void Bool(bool value);
    // Nested values: an object of members, an array of values.
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();

    // The object with its newline, once End() has been called.
    const std::string& text() const { return text_; }

  private:
    static constexpr int kDepth = 8;
    void BeforeValue();
    void Open(char bracket);
    void Close(char bracket);
    void Escaped(std::string_view s);

    std::string text_;
    bool comma_[kDepth] = {};  // whether the next member or element needs a comma, by depth
    int depth_ = 0;
    bool afterKey_ = false;
};

// Whether `s` is well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool IsUtf8(std::string_view s);

}  // namespace sdk
