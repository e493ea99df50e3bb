// Level files: a file is either refused with a LevelError or read into a plan that keeps every
// promise of the loader (finite numbers, items on the floor, the limits), and then builds.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "content/content.hpp"
#include "content/level_builder.hpp"
#include "content/level_loader.hpp"
#include "content/palette.hpp"
#include "content/templates.hpp"
#include "engine/core/world.hpp"
#include "fuzz/fuzz_check.hpp"

using namespace sugarloop::content;

namespace {

void CheckPlan(const LevelPlan& p) {
    fuzz::Finite(p.length, "length");
    fuzz::Finite(p.width, "width");
    fuzz::Check(p.length >= kMinLevelLength && p.length <= kMaxLevelLength,
                "length outside the limits");
    fuzz::Check(p.items.size() <= kMaxLevelItems, "more items than the limit");
    for (size_t i = 0; i < p.items.size(); ++i) {
        const LevelItem& it = p.items[i];
        const std::string at = "item " + std::to_string(i) + " (" + KindName(it.kind) + ")";
        for (float v : {it.x, it.z, it.width, it.moveFrom, it.moveTo, it.period, it.length, it.posX,
                        it.swingLength, it.swingSpeed})
            fuzz::Finite(v, at + ": a number");
        fuzz::Check(it.z >= 0 && it.z <= p.length, at + ": z beyond the floor");
    }
}

struct Scene {
    engine::World world;
    Palette palette;
    std::unique_ptr<TemplateLibrary> templates;
    Scene() { templates = std::make_unique<TemplateLibrary>(world, palette); }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Scene* scene = new Scene;  // templates are built once; each level is built and dropped
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    LevelPlan plan;
    try {
        plan = ParseLevel(text, "fuzz.json", SceneLevelRules());
    } catch (const LevelError&) {
        return 0;  // a clean refusal
    }
    CheckPlan(plan);
    const LevelPlan mirrored = Mirrored(plan);
    CheckPlan(mirrored);
    fuzz::Check(mirrored.items.size() == plan.items.size(), "mirroring changed the item count");
    engine::Node* level =
        BuildLevel(scene->world, *scene->templates, scene->palette, plan, nullptr);
    fuzz::Check(level != nullptr && !level->activeSelf(), "a built level is not left inactive");
    scene->world.Destroy(level);
    scene->world.Frame(1.f / 60.f);
    return 0;
}
