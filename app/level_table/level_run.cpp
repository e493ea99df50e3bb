/*
 * Plays one level in a world of its own, frame by frame, and condenses what happened into a
 * LevelRun. The loop in PlayLevel moves through three phases, waiting for the start, running and
 * finishing, and leaves as soon as an outcome is known. In each pass the steering acts first, then
 * the world advances one frame, then the result is read, so the figures describe the state after
 * the frame.
 */
#include "app/level_table/level_run.hpp"

#include <algorithm>
#include <memory>

#include "app/autoplay/bot.hpp"
#include "app/sim/watch.hpp"
#include "content/content.hpp"
#include "engine/core/scenes.hpp"
#include "engine/core/world.hpp"
#include "engine/prefs/preferences.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/flow/game_manager.hpp"
#include "game/state/game_constants.hpp"

namespace sugarloop::levels {

namespace {

// The step is fixed and not measured, so the speed of the machine does not enter into game time.
constexpr float kFrame = 1.f / 60.f;
constexpr double kFinishSeconds = 60;  // the longest finish sequence waited for

bool Shown(const engine::NodeRef& n) {
    return n && n->activeInHierarchy();
}

}  // namespace

LevelRun PlayLevel(const content::LevelPlan& level, std::uint64_t seed, const std::string& steering,
                   double maxSeconds) {
    const std::unique_ptr<sim::Steering> steer = sim::MakeSteering(steering);
    engine::World world(engine::WorldConfig{.seed = seed});
    world.MakeCurrent();
    world.AttachPreferences(engine::Preferences::InMemory());
    content::ContentOptions options;
    options.regular = {level, level};  // the slot played and the one the game sets up after it
    options.bonus = {level};
    content::RegisterScenes(world, std::move(options));
    world.scenes().LoadNow(content::kBootScene);

    sim::ChainWatch watch;
    LevelRun run;
    enum class Phase { WaitStart, Running, Finishing } phase = Phase::WaitStart;
    double runStart = 0, finishStart = 0;
    // The overall limit in world time: with the default 120 s it is 120 + 60 + 60 = 240 s, which
    // leaves 60 s for booting and for the start prompt to appear.
    const double giveUp = maxSeconds + kFinishSeconds + 60;

    while (world.time() < giveUp) {
        GameManager* gm = GameManager::inst.get();
        SnakeController* snake = gm ? gm->PlayerController.get() : nullptr;
        const bool gameplay =
            world.scenes().activeIndex() == content::kGameplayScene && gm && snake;
        // Steering begins one pass after the start press, because the two branches exclude each
        // other. The run's clock starts here, so boot time is not counted.
        if (phase == Phase::WaitStart && gameplay && snake->IsWaitingForStart() &&
            Shown(gm->ui_swipe)) {
            runStart = world.time();
            watch.Reset(world, *snake);
            steer->StartRun(world);
            phase = Phase::Running;
        } else if (phase == Phase::Running && gameplay) {
            steer->Steer(world, *snake, world.time() - runStart);
        }

        world.Frame(kFrame);

        // Both pointers are fetched again because the frame just played may have changed scenes or
        // objects; the ones read before it must not be used here.
        gm = GameManager::inst.get();
        snake = gm ? gm->PlayerController.get() : nullptr;
        if (!gm || !snake) continue;
        if (phase == Phase::Running) {
            if (!snake->finishlineCrossed) watch.Observe(world, *snake);
            // Overwritten on every moving frame, so the values of the last one remain. The price
            // restarts from 0 each time, so a dear donut lost earlier in the run does not count.
            if (GameConstants::IsPlayerMoving) {
                run.runSeconds = world.time() - runStart;
                run.bestPrice = 0;
                for (const sim::Segment& s : sim::ChainOf(*snake))
                    run.bestPrice = std::max(run.bestPrice, s.price);
            }
            // Tested before the fail panel and the time limit, so a run that crosses the line on
            // its last allowed frame still goes on to the finish.
            if (snake->finishlineCrossed) {
                steer->EndRun(world);
                phase = Phase::Finishing;
                finishStart = world.time();
            } else if (Shown(gm->ui_levelFail)) {
                run.outcome = "obstacle";
                break;
            } else if (world.time() - runStart > maxSeconds) {
                run.outcome = "timeout";
                break;
            }
        } else if (phase == Phase::Finishing) {
            if (Shown(gm->ui_winMultiplier)) {
                run.outcome = "finish";
                run.moneyAtFinish = SnakeController::m_cash;
                break;
            }
            if (world.time() - finishStart > kFinishSeconds) {
                run.outcome = "timeout";
                break;
            }
        }
    }
    // Reached without an outcome when the overall limit ended the loop, for instance because the
    // start prompt never showed.
    if (run.outcome.empty()) run.outcome = "timeout";
    const sim::ChainCounts& c = watch.counts();
    run.collected = c.collected;
    run.cut = c.cut;
    run.stolen = c.stolen;
    run.sold = c.sold;
    run.passed = c.passed;
    return run;
}

}  // namespace sugarloop::levels
