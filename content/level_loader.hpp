#pragma once
// Reads level files (JSON) into LevelPlans and rejects bad ones with a message that names the
// file, the item (index and kind) and the field.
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
