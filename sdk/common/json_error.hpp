#pragma once
// A JSON parser error as a reader can use it: where it went wrong and why, without the text the
// parser last read (which could be a secret).
#include <nlohmann/json.hpp>
#include <string>

namespace sdk {

inline std::string DescribeParseError(const nlohmann::json::exception& e) {
    std::string m = e.what();
    if (auto b = m.find("] "); m.rfind("[json.exception", 0) == 0 && b != std::string::npos)
        m = m.substr(b + 2);
    if (auto cut = m.find("; last read"); cut != std::string::npos) m.resize(cut);
    return m;
}

}  // namespace sdk
