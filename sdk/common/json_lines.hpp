#pragma once
// Appends JSON lines to a file. A failure to create, open or write the file is a log line (one
// per run of failures), never an exception; the next line tries again. What the events say is
// the player's own: a file is created readable by its owner only (0600), and so is every folder
// created for it (0700), whatever the umask lets others have.
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace sdk {

// $XDG_STATE_HOME/sugarloop/analytics, else ~/.local/state/sugarloop/analytics; empty when
// neither variable gives an absolute directory.
std::filesystem::path AnalyticsDirectory();

class JsonLinesFile {
  public:
    // An empty path writes nothing.
    explicit JsonLinesFile(std::filesystem::path file);
    ~JsonLinesFile();
    JsonLinesFile(const JsonLinesFile&) = delete;
    JsonLinesFile& operator=(const JsonLinesFile&) = delete;

    // Writes one line (a newline is added) and flushes it. False when it could not be written.
    bool Append(std::string_view line);
    // The same for a line that ends with its newline already: one write, no copy.
    bool AppendLine(std::string_view lineWithNewline);
    const std::filesystem::path& path() const { return path_; }

  private:
    bool Open();
    void Failed(const std::string& what);

    std::filesystem::path path_;
    int fd_ = -1;
    bool failing_ = false;
};

}  // namespace sdk
