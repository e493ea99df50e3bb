/*
 * Builds one JSON object as text in a single string, with a flag for each depth that says whether
 * a comma is due. Begin resets the state and opens the outer object, Key and the value calls fill
 * it, and End closes it and adds the newline. Values settle their comma in BeforeValue, and keys
 * and strings go through Escaped, which checks their UTF-8 first. The order of calls is the
 * caller's duty: one value after each key, one closing for each opening.
 */
#include "sdk/common/json_line.hpp"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace sdk {

// The lead byte fixes the length of a sequence and the range of its second byte; later bytes need
// only be 80 to BF. E2 82 AC passes as one step of three bytes, while C0 80 fails at once because
// C0 is no accepted lead. Empty text is valid.
bool IsUtf8(std::string_view s) {
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t more = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            if (c == 0xE0) lo = 0xA0;  // no overlong form
            if (c == 0xED) hi = 0x9F;  // no surrogate
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0) lo = 0x90;  // no overlong form
            if (c == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
        } else {
            return false;
        }
        // The whole sequence must fit in what is left. If the text ends in E2 82, n - i is 2 and
        // more is 2, so it is refused before a third byte is read.
        if (n - i <= more) return false;
        const auto second = static_cast<unsigned char>(s[i + 1]);
        if (second < lo || second > hi) return false;
        for (size_t k = 2; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(s[i + k]);
            if (next < 0x80 || next > 0xBF) return false;
        }
        i += more + 1;
    }
    return true;
}

void JsonLine::Begin() {
    text_.clear();
    depth_ = 0;
    afterKey_ = false;
    // The flag is still true from the last line, and Open would put a comma before the brace.
    comma_[0] = false;
    Open('{');
}

void JsonLine::End() {
    Close('}');
    text_ += '\n';
}

// A value after a key takes no comma, since Key has dealt with it. In [1,2] the first element
// finds the flag false and sets it, so the second writes the comma.
void JsonLine::BeforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    // An element of an array (or the line's own object).
    if (comma_[depth_]) text_ += ',';
    comma_[depth_] = true;
}

void JsonLine::Open(char bracket) {
    BeforeValue();
    text_ += bracket;
    // The depth stops at 7, so comma_ is not indexed past its end. The line's own object sits at
    // depth 1, which leaves six nested levels with a flag of their own.
    if (depth_ + 1 < kDepth) ++depth_;
    comma_[depth_] = false;
}

// The outer level's flag was set when this bracket was opened, so the next member or element there
// gets its comma.
void JsonLine::Close(char bracket) {
    text_ += bracket;
    if (depth_ > 0) --depth_;
}

void JsonLine::Key(std::string_view key) {
    if (comma_[depth_]) text_ += ',';
    comma_[depth_] = true;
    Escaped(key);
    text_ += ':';
    afterKey_ = true;
}

void JsonLine::String(std::string_view value) {
    BeforeValue();
    Escaped(value);
}

void JsonLine::Int(int64_t value) {
    BeforeValue();
    // The longest int64_t takes 20 characters with its sign, so to_chars has room enough. It
    // writes no terminator, hence the append up to r.ptr.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    text_.append(buf, r.ptr);
}

void JsonLine::Uint(uint64_t value) {
    BeforeValue();
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    text_.append(buf, r.ptr);
}

void JsonLine::Double(double value) {
    BeforeValue();
    // JSON has no form for infinity or NaN, and the library's to_chars expects a finite number.
    if (!std::isfinite(value)) {
        text_ += "null";
        return;
    }
    char buf[64];
    char* end = nlohmann::detail::to_chars(buf, buf + sizeof buf, value);
    text_.append(buf, end);
}

void JsonLine::Bool(bool value) {
    BeforeValue();
    text_ += value ? "true" : "false";
}

void JsonLine::BeginObject() {
    Open('{');
}
void JsonLine::EndObject() {
    Close('}');
}
void JsonLine::BeginArray() {
    Open('[');
}
void JsonLine::EndArray() {
    Close(']');
}

void JsonLine::Escaped(std::string_view s) {
    if (!IsUtf8(s)) {
        // Rare (a stored text with bad bytes): the library's own replacement, which allocates.
        text_ += nlohmann::json(std::string(s))
                     .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        // dump has written the quotes as well, so none are added here.
        return;
    }
    text_ += '"';
    for (const char ch : s) {
        switch (ch) {
            case '"':
                text_ += "\\\"";
                break;
            case '\\':
                text_ += "\\\\";
                break;
            case '\b':
                text_ += "\\b";
                break;
            case '\f':
                text_ += "\\f";
                break;
            case '\n':
                text_ += "\\n";
                break;
            case '\r':
                text_ += "\\r";
                break;
            case '\t':
                text_ += "\\t";
                break;
            default:
                // Where char is signed, a byte such as E2 is negative and would pass for a control
                // character without the cast. Byte 1F is written with the digits 001f, the last
                // two from its high and low half.
                if (static_cast<unsigned char>(ch) < 0x20) {
                    static constexpr char kHex[] = "0123456789abcdef";
                    const auto c = static_cast<unsigned char>(ch);
                    text_ += "\\u00";
                    text_ += kHex[c >> 4];
                    text_ += kHex[c & 0xF];
                } else {
                    text_ += ch;
                }
        }
    }
    text_ += '"';
}

}  // namespace sdk
