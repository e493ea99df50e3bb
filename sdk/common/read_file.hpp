#pragma once
// The whole of a configuration file as text, or the reason it cannot be had.
#include <filesystem>
#include <optional>
#include <string>

namespace sdk {

struct FileText {
    std::optional<std::string> text;
    std::string problem;  // "is a directory", "cannot be read (Permission denied)"
};

// Reads `file` whole. A directory, a missing or unreadable file or a failing read is a problem,
// never an exception.
FileText ReadWholeFile(const std::filesystem::path& file);

}  // namespace sdk
