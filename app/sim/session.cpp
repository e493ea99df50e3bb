#include "session.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include "app/autoplay/bot.hpp"
#include "app/autoplay/game_report.hpp"
#include "app/autoplay/script.hpp"
#include "content/content.hpp"
#include "content/level_loader.hpp"
#include "engine/app/application.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scenes.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/prefs/preferences.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/rect_position.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_query.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/donut/snake_body.hpp"
#include "game/flow/game_constants.hpp"
#include "game/flow/game_manager.hpp"
#include "recorder.hpp"
#include "script_player.hpp"
#include "summary.hpp"
#include "watch.hpp"

namespace sim {

using engine::Node;
using engine::World;
using sugarloop::GameConstants;
using sugarloop::GameManager;
using sugarloop::SnakeController;

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr int64_t kMostFileSlots = 24;

bool Shown(const engine::NodeRef& n) {
    return n && n->activeInHierarchy();
}

std::unique_ptr<engine::Preferences> OpenPrefs(const SessionOptions& o) {
    if (o.saveDir) return engine::Preferences::OpenDefault(std::filesystem::path(*o.saveDir));
    return engine::Preferences::InMemory();
}

void Prepare(World& world, const SessionOptions& o) {
    world.MakeCurrent();
    if (o.appVersion) world.app().version = *o.appVersion;
    if (o.offline) world.app().internetReachability = engine::NetworkReachability::NotReachable;
    if (o.memoryMb) world.app().systemMemorySize = *o.memoryMb;
    world.AttachPreferences(OpenPrefs(o));
    if (o.levelNumber) world.prefs().SetInt("Level", *o.levelNumber);
    // The game saves the next level number after each level: it must stay a number.
    const int64_t start = world.prefs().GetInt("Level", 1);
    if (start + o.levels > std::numeric_limits<int>::max()) {
        throw std::runtime_error("playing " + std::to_string(o.levels) + " level(s) from level " +
                                 std::to_string(start) + " goes past the largest level number " +
                                 std::to_string(std::numeric_limits<int>::max() - 1));
    }

    sugarloop::content::ContentOptions content;
    if (o.levelFile) {
        sugarloop::content::LevelPlan plan =
            sugarloop::content::LoadLevelFile(*o.levelFile, sugarloop::content::SceneLevelRules());
        // The file is played whatever the level number: every regular slot holds it. The scene
        // builds every slot at each load, so there are as many as the levels this run reaches,
        // and at most as many as the built-in catalog has; beyond them the game's replay rule
        // picks a slot, which holds the same file.
        const int64_t reached = std::clamp<int64_t>(start + o.levels, 1, kMostFileSlots);
        content.regular.assign(static_cast<size_t>(reached), plan);
        content.bonus = {plan};
    }
    sugarloop::content::RegisterScenes(world, std::move(content));
}

// A player's tap on a button of a panel.
bool Tap(World& world, Node* button) {
    if (!button) return false;
    auto* rect = button->GetComponent<engine::RectPosition>();
    if (!rect) return false;
    return engine::ui::Press(world, rect->ScreenRect().center());
}

// Fires once when the simulated time reaches `at`.
struct Moment {
    std::optional<double> at;
    bool Due(const World& world) {
        if (!at || world.time() < *at) return false;
        at.reset();
        return true;
    }
};

// Leaves the finger to the script.
class IdleSteering : public Steering {
  public:
    void StartRun(World&) override {}
    void Steer(World&, SnakeController&, double) override {}
    void EndRun(World&) override {}
};

enum class Phase { WaitStart, Running, Finishing, AfterWin, Retry, Done };

}  // namespace

int RunSession(const SessionOptions& o, std::ostream& out) {
    std::optional<Script> script;
    if (o.script) script = LoadScript(*o.script);
    uint64_t seed = o.seed;
    if (script && script->seed && !o.seedGiven) seed = *script->seed;
    const bool botPlays = !script || o.steerGiven;
    double scriptEnd = 0;
    if (script && !script->lines.empty()) scriptEnd = script->lines.back().time;
    for (double t : o.snapshotAt) scriptEnd = std::max(scriptEnd, t);

    World world(engine::WorldConfig{.seed = seed});
    std::unique_ptr<Recorder> recorder;
    if (o.record) {
        recorder = std::make_unique<Recorder>(*o.record, world);
        world.SetObserver(recorder.get());
    }
    // The world outlives the recorder: it must stop reporting first.
    struct Unobserve {
        World& w;
        ~Unobserve() { w.SetObserver(nullptr); }
    } unobserve{world};
    std::unique_ptr<ScriptPlayer> player;
    if (script || !o.snapshotAt.empty())
        player = std::make_unique<ScriptPlayer>(script ? std::move(*script) : Script{},
                                                o.snapshotAt, out);
    Prepare(world, o);

    bool bonusPending = o.bonus;
    engine::Handle<StepWatch> steps;
    world.scenes().onLoaded.push_back([&](int index) {
        if (index != sugarloop::content::kGameplayScene) return;
        if (bonusPending) {
            GameConstants::bonusLevel = true;
            bonusPending = false;
        }
        steps = world.CreateNode("SimStepWatch")->AddComponent<StepWatch>();
    });
    world.scenes().LoadNow(sugarloop::content::kBootScene);

    std::unique_ptr<Steering> steering =
        botPlays ? MakeSteering(o.steer) : std::make_unique<IdleSteering>();
    ChainWatch watch;
    watch.trace = o.trace;
    FinishWatch finish;
    LevelReport report;
    Phase phase = Phase::WaitStart;
    int played = 0;
    uint64_t frames = 0, levelStartFrame = 0;
    double runStart = 0, phaseStart = 0;
    const double giveUp =
        std::max((o.maxSeconds + 90.0) * std::max(1, o.levels) + 30.0, scriptEnd + 30.0);

    auto emit = [&] {
        report.frames = frames - levelStartFrame;
        out << Dump(LevelJson(report)) << '\n';
        ++played;
    };
    auto coins = [&] { return world.prefs().GetInt("Coins", 100); };
    Moment back{o.backAt}, pause{o.pauseAt}, resume{o.resumeAt};

    // With a script the session lasts until its last line, whatever the level count.
    while (phase != Phase::Done || (player && world.unscaledTime() < scriptEnd)) {
        // The script's lines first: what it does this frame wins over the bot.
        const bool go = !player || player->BeforeFrame(world);
        const bool scripted = player && player->actedThisFrame();
        if (!go) {
            if (phase == Phase::Running || phase == Phase::Finishing) {
                report.outcome = "quit";
                report.coinsAfter = coins();
                emit();
            }
            break;
        }
        GameManager* gm = GameManager::inst.get();
        SnakeController* snake = gm ? gm->PlayerController.get() : nullptr;
        const bool gameplay =
            world.scenes().activeIndex() == sugarloop::content::kGameplayScene && gm && snake;

        // What the player does before this frame.
        if (phase == Phase::WaitStart && gameplay && snake->IsWaitingForStart() &&
            Shown(gm->ui_swipe)) {
            report = {};
            report.levelNumber = gm->m_currentLevel;
            report.levelIndex = gm->m_levelActive;
            report.bonus = gm->isBonusLevel;
            report.name = gm->activeLevel ? gm->activeLevel->name : "";
            report.background = gm->mainCam ? gm->mainCam->backgroundColor : engine::Color{};
            report.ending = snake->cakeEnding ? "cake" : "face";
            report.coinsBefore = coins();
            report.moneyRunEnd = SnakeController::m_cash;
            levelStartFrame = frames;
            runStart = phaseStart = world.time();
            watch.Reset(world, *snake);
            if (steps) {
                steps->snake = snake;
                steps->Arm();
            }
            if (!scripted) steering->StartRun(world);
            phase = Phase::Running;
        } else if (phase == Phase::Running && gameplay && !scripted) {
            steering->Steer(world, *snake, world.time() - runStart);
        }
        if (back.Due(world)) world.input().PressBack();
        if (pause.Due(world)) world.app().SetPaused(true);
        if (resume.Due(world)) world.app().SetPaused(false);

        world.Frame(player ? player->frameSeconds() : kFrame);
        ++frames;
        if (world.app().quitRequested()) {
            if (phase == Phase::Running || phase == Phase::Finishing) {
                report.outcome = "quit";
                report.coinsAfter = coins();
                emit();
            }
            break;
        }
        if (world.time() > giveUp) {
            engine::Log::Error("the simulation gave up after {} s without finishing", world.time());
            if (phase == Phase::Running || phase == Phase::Finishing) {
                report.outcome = "timeout";
                emit();
            }
            break;
        }

        gm = GameManager::inst.get();
        snake = gm ? gm->PlayerController.get() : nullptr;
        if (!gm || !snake) continue;

        // What the player sees after it.
        switch (phase) {
            case Phase::Running: {
                // The frame in which the finish starts already cashes donuts in: the run's
                // counts stop at the frame before.
                if (!snake->finishlineCrossed) watch.Observe(world, *snake);
                report.counts = watch.counts();
                if (GameConstants::IsPlayerMoving) {
                    report.moneyRunEnd = SnakeController::m_cash;
                    report.chain = ChainOf(*snake);
                    report.runSeconds = world.time() - runStart;
                }
                if (snake->finishlineCrossed) {
                    steering->EndRun(world);
                    finish.Start(*snake);
                    finish.Observe(*snake);
                    phase = Phase::Finishing;
                    phaseStart = world.time();
                } else if (Shown(gm->ui_levelFail)) {
                    steering->EndRun(world);
                    report.outcome = "obstacle";
                    report.coinsAfter = coins();
                    emit();
                    phase = played < o.levels ? Phase::Retry : Phase::Done;
                    phaseStart = world.time();
                } else if (world.time() - runStart > o.maxSeconds) {
                    steering->EndRun(world);
                    report.outcome = "timeout";
                    report.coinsAfter = coins();
                    emit();
                    phase = Phase::Done;
                }
                break;
            }
            case Phase::Finishing:
                finish.Observe(*snake);
                if (Shown(gm->ui_winMultiplier)) {
                    report.outcome = "finish";
                    report.moneyAfterFinish = SnakeController::m_cash;
                    report.moneyBeforeFinish = steps ? steps->moneyAtFinish() : std::nullopt;
                    report.scored = finish.scored();
                    report.blocks = finish.blocks(*snake);
                    phase = Phase::AfterWin;
                    phaseStart = world.time();
                } else if (world.time() - phaseStart > 60.0) {
                    report.outcome = "timeout";
                    report.coinsAfter = coins();
                    emit();
                    phase = Phase::Done;
                }
                break;
            case Phase::AfterWin:
                // The level is over once the game has set the next one up (in place or through the
                // restart scene) and credited the earnings.
                if (world.scenes().activeIndex() == sugarloop::content::kGameplayScene &&
                    snake->IsWaitingForStart() && Shown(gm->ui_swipe) &&
                    !Shown(gm->ui_winMultiplier)) {
                    report.coinsAfter = coins();
                    emit();
                    phase = played < o.levels ? Phase::WaitStart : Phase::Done;
                } else if (world.time() - phaseStart > 60.0) {
                    report.coinsAfter = coins();
                    emit();
                    phase = Phase::Done;
                }
                break;
            case Phase::Retry:
                if (Shown(gm->ui_levelFail)) {
                    if (botPlays && !scripted) Tap(world, gm->ui_levelFail->Find("Retry"));
                    phase = Phase::WaitStart;
                }
                break;
            default:
                break;
        }
    }

    if (player) player->Finish(world);
    out << Dump(FinalJson(world.prefs(), frames, world.time(), played)) << '\n';
    if (o.result) {
        std::ofstream file(*o.result);
        file << JsonLine(ResultJson(world)) << '\n';
        if (!file) throw std::runtime_error(*o.result + ": cannot be written");
    }
    return 0;
}

int RunScene(const SessionOptions& o, int scene, int frameCount, std::ostream& out) {
    World world(engine::WorldConfig{.seed = o.seed});
    Prepare(world, o);
    world.scenes().LoadNow(scene);
    for (int i = 0; i < frameCount; ++i) world.Frame(kFrame);
    out << Dump(FinalJson(world.prefs(), static_cast<uint64_t>(frameCount), world.time(), 0))
        << '\n';
    return 0;
}

}  // namespace sim
