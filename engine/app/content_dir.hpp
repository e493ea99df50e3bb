#pragma once
// Where the game's data lives: the level files and the bundled configuration documents. An
// installed game keeps them in share/sugarloop beside its bin/ (../share/sugarloop from the
// program); a build tree has the same layout (build/<preset>/share/sugarloop links to content/),
// so a checkout that moves keeps working. SUGARLOOP_CONTENT_DIR, when set, wins over both.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace engine {

inline constexpr const char* kContentDirVariable = "SUGARLOOP_CONTENT_DIR";

class ContentDirError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The content directory for this process: looked up once (the environment variable, then
// relative to the running program); throws ContentDirError naming every place it looked.
const std::filesystem::path& ContentDirectory();

// The lookup itself. `fromEnvironment` is the variable's value (unset or empty: not given);
// `program` is the running executable's path (empty when unknown).
std::filesystem::path FindContentDirectory(const std::optional<std::string>& fromEnvironment,
                                           const std::filesystem::path& program);

// Whether `dir` holds the game's data (its level catalog).
bool IsContentDirectory(const std::filesystem::path& dir);

}  // namespace engine
