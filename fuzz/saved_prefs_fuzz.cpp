// Saved preference values: the game starts from a store holding whatever the input says, sets up
// a level, and a seeded player goes through the start screen (daily prize, store, boosts, magnet),
// plays a short level to its end and answers the screens after it. Every key the game reads on
// those paths meets the fuzzed values; only real faults count (sanitizers, uncaught exceptions).
//
// Input: one value a line, "int KEY N", "float KEY X" or "string KEY TEXT" (TEXT is the rest of
// the line), and optionally "seed N" for the player. Other lines are ignored.
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "app/autoplay/finger.hpp"
#include "app/autoplay/screen_player.hpp"
#include "content/content.hpp"
#include "content/level_loader.hpp"
#include "engine/app/application.hpp"
#include "engine/app/wall_clock.hpp"
#include "engine/core/scenes.hpp"
#include "engine/core/world.hpp"
#include "engine/prefs/preferences.hpp"
#include "fuzz/fuzz_check.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/flow/game_manager.hpp"

using namespace sugarloop;

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr int kFrames = 1200;  // 20 simulated seconds: set-up, start screen, a short run, screens

// The shortest level the loader takes: the run reaches the finish within seconds.
const content::LevelPlan& ShortLevel() {
    static const content::LevelPlan plan = content::ParseLevel(
        R"({"name": "Short", "length": 80, "items": [
              {"kind": "donut", "x": 0, "z": 12}, {"kind": "cash", "x": 0, "z": 16},
              {"kind": "gate", "type": "fry", "x": 0, "z": 20},
              {"kind": "endline", "z": 40}, {"kind": "face", "character": "Squid", "z": 60}]})",
        "short.json", content::SceneLevelRules());
    return plan;
}

uint64_t Fill(engine::Preferences& prefs, const std::string& text) {
    uint64_t seed = 1;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string type, key;
        if (!(words >> type)) continue;
        if (type == "seed") {
            words >> seed;
            continue;
        }
        if (!(words >> key)) continue;
        std::string value;
        std::getline(words, value);
        if (!value.empty() && value[0] == ' ') value.erase(0, 1);
        char* end = nullptr;
        if (type == "int") {
            const long long v = std::strtoll(value.c_str(), &end, 10);
            if (end != value.c_str() && v >= INT_MIN && v <= INT_MAX)
                prefs.SetInt(key, static_cast<int>(v));
        } else if (type == "float") {
            const float v = std::strtof(value.c_str(), &end);  // "nan" and "inf" too
            if (end != value.c_str()) prefs.SetFloat(key, v);
        } else if (type == "string") {
            prefs.SetString(key, value);
        }
    }
    prefs.Commit();
    return seed;
}

bool Shown(const engine::NodeRef& n) {
    return n && n->activeInHierarchy();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogs();
    (void)ShortLevel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto prefs = engine::Preferences::InMemory();
    const uint64_t seed = Fill(*prefs, text);

    engine::World world(engine::WorldConfig{.seed = seed});
    world.MakeCurrent();
    world.AttachPreferences(std::move(prefs));
    using namespace std::chrono;
    auto clock =
        std::make_shared<engine::ManualWallClock>(sys_days{year{2024} / January / 15} + hours{9});
    world.app().SetWallClock(clock);
    content::ContentOptions levels;
    levels.regular.assign(3, ShortLevel());
    levels.bonus = {ShortLevel()};
    content::RegisterScenes(world, std::move(levels));
    world.scenes().LoadNow(content::kGameplayScene);

    sim::ScreenPlayer player(sim::ScreenPolicy::Player, seed);
    sim::Finger finger;
    bool running = false;
    for (int frame = 0; frame < kFrames && !world.app().quitRequested(); ++frame) {
        GameManager* gm = GameManager::inst.get();
        SnakeController* snake = gm ? gm->PlayerController.get() : nullptr;
        if (gm && snake) {
            if (player.Busy(*gm)) {
                if (finger.down()) finger.Lift(world);
                running = false;
                player.Answer(world, *gm);
            } else if (!running && snake->IsWaitingForStart() && Shown(gm->ui_swipe) &&
                       player.PrepareStart(world, *gm)) {
                finger.Press(world, {0.5f, 0.4f});  // the first press starts the run
                player.NewRun();
                running = true;
            } else if (running && Shown(gm->ui_levelFail)) {
                finger.Lift(world);
                player.AnswerFail(world, *gm);
            }
        }
        world.Frame(kFrame);
        clock->AdvanceSeconds(kFrame);
    }
    return 0;
}
