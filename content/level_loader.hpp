#pragma once
// Reads level files (JSON) into LevelPlans and rejects bad ones with a message that names the
// file, the item (index and kind) and the field. No file, however large or odd, gets past the
// limits below: a rejected file costs at most its first kMaxLevelFileBytes bytes.
#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "content/level_plan.hpp"

namespace sugarloop::content {

class LevelError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Limits that keep every level buildable: the gameplay scene turns each item, and each repeated
// copy, into scene nodes, and one scene may build every regular level of the catalog in turn.
inline constexpr size_t kMaxLevelFileBytes = 256 * 1024;  // a level file or the catalog
inline constexpr size_t kMaxLevelItems = 1000;            // items of a level, after repeats
inline constexpr int kMaxRepeatCount = 200;
inline constexpr double kMinLevelLength = 80, kMaxLevelLength = 2000;  // 100 s at full speed
inline constexpr int kMaxJsonDepth = 8;            // lists and objects inside each other
inline constexpr size_t kMaxCatalogEntries = 64;   // regular levels, and bonus levels
inline constexpr size_t kMaxCatalogItems = 20000;  // items of all catalog levels together

// What a level may refer to.
struct LevelRules {
    int donutMaterials =
        10;  // size of GameManager.donutMaterials: the valid juice materialIndex values
    int donutTemplates = 8;  // size of SnakeController.changePrefab
};

// `sourceName` is used in messages (usually the file name).
LevelPlan ParseLevel(std::string_view jsonText, const std::string& sourceName,
                     const LevelRules& rules = {});
LevelPlan LoadLevelFile(const std::filesystem::path& file, const LevelRules& rules = {});

// The same level with left and right swapped.
LevelPlan Mirrored(const LevelPlan& level);

// The built-in level list: content/levels/catalog.json names the regular levels in order and
// the bonus levels; an entry is a file name or {"file": …, "mirror": true, "name": …}.
struct LevelCatalog {
    std::vector<LevelPlan> regular;
    std::vector<LevelPlan> bonus;
};
LevelCatalog LoadCatalog(const std::filesystem::path& catalogFile, const LevelRules& rules = {});
std::filesystem::path BuiltInLevelDirectory();

}  // namespace sugarloop::content
