#pragma once
// Floating-point numbers to and from text exactly as std::to_chars and std::from_chars do it
// (shortest text that reads back as the same number; no locale, no leading blanks), on a
// standard library that lacks their floating-point overloads too (the browser build's libc++),
// so that every build writes and reads the same texts.
#include <charconv>

namespace engine {

std::to_chars_result ShortestChars(char* first, char* last, double value);
std::to_chars_result ShortestChars(char* first, char* last, float value);
std::from_chars_result ParseChars(const char* first, const char* last, double& value);
std::from_chars_result ParseChars(const char* first, const char* last, float& value);

// The versions built on fmt and strtod that stand in for a standard library without them; every
// build has them, so that a test holds them to the standard library's.
namespace portable {
std::to_chars_result ShortestChars(char* first, char* last, double value);
std::to_chars_result ShortestChars(char* first, char* last, float value);
std::from_chars_result ParseChars(const char* first, const char* last, double& value);
std::from_chars_result ParseChars(const char* first, const char* last, float& value);
}  // namespace portable

}  // namespace engine
