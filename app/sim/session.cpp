/*
 * Drives a simulated game from its boot scene to a final JSON object. RunSession prepares the
 * world, clock and services, then loops: the player acts, the services are pumped, one frame runs
 * and its outcome is read. A Phase value steers both halves of a turn, and one LevelReport is
 * filled across the phases until emit prints it. Preferences and scenes must be in place before
 * the services are made and a scene is loaded. RunScene shares that setup but has no player and no
 * levels.
 */
#include "session.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include "app/autoplay/bot.hpp"
#include "app/autoplay/game_report.hpp"
#include "app/autoplay/screen_player.hpp"
#include "app/autoplay/script.hpp"
#include "content/content.hpp"
#include "content/level_loader.hpp"
#include "engine/app/application.hpp"
#include "engine/app/wall_clock.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scenes.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/prefs/preferences.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/text.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/donut/snake_body.hpp"
#include "game/flow/game_manager.hpp"
#include "game/state/game_constants.hpp"
#include "memory_log.hpp"
#include "recorder.hpp"
#include "script_player.hpp"
#include "services_setup.hpp"
#include "summary.hpp"
#include "taps.hpp"
#include "watch.hpp"

namespace sim {

using engine::Node;
using engine::World;
using sugarloop::GameConstants;
using sugarloop::GameManager;
using sugarloop::SnakeController;

namespace {

// Simulated time advances by this fixed step unless a script sets its own, so a run's length in
// frames does not depend on how fast the host is.
constexpr float kFrame = 1.f / 60.f;
constexpr int64_t kMostFileSlots = 24;

// A null reference counts as not shown, and so does a node that is active itself but sits under an
// inactive parent.
bool Shown(const engine::NodeRef& n) {
    return n && n->activeInHierarchy();
}

std::unique_ptr<engine::Preferences> OpenPrefs(const SessionOptions& o) {
    if (o.saveDir) return engine::Preferences::OpenDefault(std::filesystem::path(*o.saveDir));
    return engine::Preferences::InMemory();
}

// Both entry points call this before MakeServices. The preferences are attached before "Level" is
// written or read, and the scenes are registered last because the number of file slots depends on
// that level.
void Prepare(World& world, const SessionOptions& o) {
    world.MakeCurrent();
    if (o.appVersion) world.app().version = *o.appVersion;
    if (o.offline) world.app().internetReachability = engine::NetworkReachability::NotReachable;
    if (o.memoryMb) world.app().systemMemorySize = *o.memoryMb;
    world.AttachPreferences(OpenPrefs(o));
    if (o.levelNumber) world.prefs().SetInt("Level", *o.levelNumber);
    // Asking for more levels than there are numbers is refused; a stored number at the top is
    // played as the game plays it (the level number stays there).
    const int64_t start = world.prefs().GetInt("Level", 1);
    // The sum is made in 64 bits, so it cannot wrap before the comparison. Starting at 2147483640
    // with 10 levels gives 2147483650, above the int limit of 2147483647, and is refused. A single
    // level can start at 2147483646 at most, which is the number the message names.
    if (o.levelNumber && start + o.levels > std::numeric_limits<int>::max()) {
        throw std::runtime_error("playing " + std::to_string(o.levels) + " level(s) from level " +
                                 std::to_string(start) + " goes past the largest level number " +
                                 std::to_string(std::numeric_limits<int>::max() - 1));
    }

    sugarloop::content::ContentOptions content;
    if (o.levelFile) {
        sugarloop::content::LevelPlan plan =
            sugarloop::content::LoadLevelFile(*o.levelFile, sugarloop::content::SceneLevelRules());
        // The file is played whatever the level number: every regular slot holds it. There are
        // as many slots as the levels this run reaches, and at most as many as the built-in
        // catalog has; beyond them the game's replay rule picks a slot, which holds the same file.
        const int64_t reached = std::clamp<int64_t>(start + o.levels, 1, kMostFileSlots);
        // Starting at level 1 with 3 levels makes 4 slots, the last for the level set up after the
        // third win. Starting at 30 is clamped to 24, and a stored level below zero still leaves
        // at least one slot.
        content.regular.assign(static_cast<size_t>(reached), plan);
        content.bonus = {plan};
    }
    sugarloop::content::RegisterScenes(world, std::move(content));
}

// Fires once when the simulated time reaches `at`.
struct Moment {
    std::optional<double> at;
    // An unset moment is never due. A set one is due on the first check at or after its time,
    // which may be a fraction of a frame late, and is then cleared so that later checks return
    // false.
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

// The usual path is WaitStart, Running, Finishing, AfterWin, then WaitStart again or Done. A crash
// goes from Running to FailPanel, and from there to Reviving (back to Running, or to FailPanel if
// no revive came) or to Retry, which leads to WaitStart. A phase that exceeds its own time limit
// ends in Done, even when levels remain.
enum class Phase { WaitStart, Running, FailPanel, Reviving, Finishing, AfterWin, Retry, Done };

const char* PhaseName(Phase p) {
    // Indexed by the enum's value, so the names must stay in the order of Phase: Reviving is 3 and
    // gives "reviving". A phase added in the middle needs its name at the same place.
    constexpr const char* kNames[] = {"waiting",   "running",   "fail panel", "reviving",
                                      "finishing", "after win", "retry",      "done"};
    return kNames[static_cast<int>(p)];
}

// The clock moves only when someone advances it. RunSession keeps the returned pointer and does so
// after each frame; RunScene drops it, so its clock stays at the start time.
std::shared_ptr<engine::ManualWallClock> StartClock(World& world, const SessionOptions& o) {
    auto clock = std::make_shared<engine::ManualWallClock>(o.clockStart);
    world.app().SetWallClock(clock);
    return clock;
}

}  // namespace

// Returns 0 for every outcome of the levels, timeouts and quits included. Unusable settings, or a
// result file that cannot be written, end it with an exception instead.
int RunSession(const SessionOptions& o, std::ostream& out) {
    // The game's own frames (the loop, not the bot or the summaries), by phase of the run.
    long long frameNanos[3] = {}, frameCounts[3] = {};
    std::optional<Script> script;
    if (o.script) script = LoadScript(*o.script);
    uint64_t seed = o.seed;
    // A seed given explicitly wins over the script's own. The chosen value feeds both the world
    // and the screen player, so the two must not be seeded from different sources.
    if (script && script->seed && !o.seedGiven) seed = *script->seed;
    const bool botPlays = !script || o.steerGiven;
    double scriptEnd = 0;
    // Takes the last line as the latest one, so the lines must be in time order. Snapshots can
    // extend the end: a last line at 12 s and a snapshot at 20 s keep the session going until 20
    // s.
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
        // Declared after the recorder, so it is destroyed first, also when an exception unwinds
        // the function. Without it the world could report to a recorder that is already gone.
        ~Unobserve() { w.SetObserver(nullptr); }
    } unobserve{world};
    std::unique_ptr<ScriptPlayer> scriptPlayer;
    // Snapshots alone also need a script player, which then gets an empty script while the bot
    // plays. The script's contents are moved away here, so the seed, botPlays and scriptEnd have
    // to be worked out above.
    if (script || !o.snapshotAt.empty())
        scriptPlayer = std::make_unique<ScriptPlayer>(script ? std::move(*script) : Script{},
                                                      o.snapshotAt, out);
    Prepare(world, o);
    auto clock = StartClock(world, o);
    if (scriptPlayer) scriptPlayer->UseClock(clock);
    std::unique_ptr<sugarloop::GameServices> services = MakeServices(world, o);
    // The recorder already observes the world during Prepare, but the redaction comes from the
    // services, so it can only be handed over once they exist.
    if (recorder) recorder->Redact(services->redaction());

    nlohmann::json scenes = nlohmann::json::array();
    // The load listeners are added before the boot scene is loaded, so that its load is not
    // missed.
    world.scenes().onLoaded.Add([&](int index) {
        scenes.push_back({{"time", std::round(world.time() * 1000.0) / 1000.0}, {"index", index}});
        // One entry is added per load, so removing the oldest one is enough to hold the limit. A
        // limit of 0 leaves the list empty.
        if (o.summaryKeep && scenes.size() > *o.summaryKeep) scenes.erase(scenes.begin());
    });

    int restarts = 0;  // loads of the restart scene, for the memory log
    world.scenes().onLoaded.Add(
        [&](int index) { restarts += index == sugarloop::content::kRestartScene; });

    bool bonusPending = o.bonus;
    engine::Handle<StepWatch> steps;
    world.scenes().onLoaded.Add([&](int index) {
        if (index != sugarloop::content::kGameplayScene) return;
        // The request is used up by the first gameplay scene that loads; later loads leave the
        // game's own choice of bonus levels alone.
        if (bonusPending) {
            GameConstants::bonusLevel = true;
            bonusPending = false;
        }
        // Each load of the gameplay scene gets its own watch node, and the handle moves to the new
        // one. Until the first such load it is empty, which is why its users test it.
        steps = world.CreateNode("SimStepWatch")->AddComponent<StepWatch>();
    });
    world.scenes().LoadNow(sugarloop::content::kBootScene);

    // The idle steering lets the loop call the steering without a null check when the script plays
    // alone.
    std::unique_ptr<Steering> steering =
        botPlays ? MakeSteering(o.steer) : std::make_unique<IdleSteering>();
    ScreenPlayer player(o.screens, seed);
    ChainWatch watch;
    watch.trace = o.trace;
    FinishWatch finish;
    LevelReport report;
    ChainReader chainReader;
    Phase phase = Phase::WaitStart;
    int played = 0;
    uint64_t frames = 0, levelStartFrame = 0;
    double runStart = 0, phaseStart = 0;
    // The finish feeds or stacks one donut every 0.1 s: a long chain takes its time.
    double finishLimit = 60.0;
    // The balance when the win panel appears, before the player answers it; the win's credit is
    // measured from here.
    int coinsAtWin = 0;
    // With the defaults this is (120 + 90) * 1 + 30 = 240 s. A script ending at 300 s raises it to
    // 330 s. A level count of zero or less is counted as one, so the limit cannot shrink below one
    // level's share.
    const double giveUp =
        std::max((o.maxSeconds + 90.0) * std::max(1, o.levels) + 30.0, scriptEnd + 30.0);

    std::optional<MemoryLog> memoryLog;
    if (o.memoryLog) memoryLog.emplace(*o.memoryLog);
    // The human summary's lines, one a level; --summary-keep keeps the latest N, as it does the
    // other lists, so a long soak's memory stays flat.
    std::deque<std::string> humanLines;
    int humanLinesDropped = 0;
    // Closes the current report and prints it. Call it once per run, after setting the outcome. It
    // also counts the level as played, so callers compare `played` with the level count only
    // afterwards: with two levels, the first call leaves 1 and play goes on, the second leaves 2
    // and leads to Done.
    auto emit = [&] {
        report.frames = frames - levelStartFrame;
        chainReader.CopyInto(report.chain);
        for (std::string& a : player.TakeActions()) report.afterActions.push_back(std::move(a));
        out << Dump(LevelJson(report), o.pretty) << '\n';
        if (o.humanSummary) {
            humanLines.push_back(HumanLine(report));
            if (o.summaryKeep && humanLines.size() > *o.summaryKeep) {
                humanLines.pop_front();
                ++humanLinesDropped;
            }
        }
        ++played;
        if (memoryLog) memoryLog->Level(played, world.unscaledTime(), restarts);
    };
    // A store without "Coins" reads as 100, so a fresh run reports 100 coins and not zero.
    auto coins = [&] { return world.prefs().GetInt("Coins", 100); };
    Moment back{o.backAt}, pause{o.pauseAt}, resume{o.resumeAt};
    std::vector<TapRequest> tapList;
    for (const std::string& t : o.taps) tapList.push_back(ParseTap(t));
    Taps taps(std::move(tapList));

    // With a script the session lasts until its last line, whatever the level count.
    while (phase != Phase::Done || (scriptPlayer && world.unscaledTime() < scriptEnd)) {
        if (o.beforeFrame) o.beforeFrame(world, PhaseName(phase));
        // A full-screen advert covers the game: no press reaches a button under it.
        const bool covered = services->adNetwork().onScreen() != nullptr;
        // The script's lines first: what it does this frame wins over the bot.
        const bool go = (!scriptPlayer || scriptPlayer->BeforeFrame(world, covered)) &&
                        !(o.quitAfter && world.unscaledTime() >= *o.quitAfter);
        const bool scripted = scriptPlayer && scriptPlayer->actedThisFrame();
        // The seeded player answers the screens only when the bot plays, not in a frame the
        // script acted in, and not while an advert covers them.
        const bool answers = botPlays && !scripted && !covered;
        // The script or the quit time ended the session. A run that was moving or finishing still
        // gets its level object; the other phases print none here.
        if (!go) {
            if (phase == Phase::Running || phase == Phase::Finishing) {
                report.outcome = "quit";
                report.coinsAfter = coins();
                emit();
            }
            break;
        }
        // Looked up again on every turn because a scene load can replace the game's objects;
        // pointers from an earlier frame must not be kept.
        GameManager* gm = GameManager::inst.get();
        SnakeController* snake = gm ? gm->PlayerController.get() : nullptr;
        const bool gameplay =
            world.scenes().activeIndex() == sugarloop::content::kGameplayScene && gm && snake;

        // What the player does before this frame.
        if (gameplay) {
            if (phase == Phase::FailPanel && !botPlays) {
                // The script answers the fail panel: the run is over.
                report.outcome = "obstacle";
                report.coinsAfter = coins();
                emit();
                // emit has already counted this run, so a failed level uses up one of the
                // requested levels just as a win does.
                phase = played < o.levels ? Phase::Retry : Phase::Done;
                phaseStart = world.time();
            } else if (phase == Phase::FailPanel && answers) {
                // Asked again on every turn until it decides: Wait leaves the phase as it is.
                switch (player.AnswerFail(world, *gm)) {
                    case ScreenPlayer::FailChoice::Revive:
                        // A revive continues the same run, so nothing is printed and the report is
                        // kept. A level with two revives still gives one object, with "revives" at
                        // 2.
                        ++report.revives;
                        phase = Phase::Reviving;
                        phaseStart = world.time();
                        break;
                    case ScreenPlayer::FailChoice::GiveUp:
                        report.outcome = "obstacle";
                        report.coinsAfter = coins();
                        emit();
                        phase = played < o.levels ? Phase::Retry : Phase::Done;
                        phaseStart = world.time();
                        break;
                    case ScreenPlayer::FailChoice::Wait:
                        break;
                }
            } else if (phase == Phase::Retry) {
                // Without the bot the retry press is left to the script, so the loop only goes
                // back to waiting for the start screen. With the bot, TapRetry is tried each turn
                // until it succeeds.
                if (!botPlays) {
                    player.NewStartScreen();
                    phase = Phase::WaitStart;
                } else if (answers && player.TapRetry(world, *gm)) {
                    player.NewStartScreen();
                    phase = Phase::WaitStart;
                }
            } else if ((phase == Phase::WaitStart || phase == Phase::AfterWin) && botPlays &&
                       player.Busy(*gm)) {
                // A busy screen takes up the turn even when the player may not answer now, which
                // keeps the start branch below from being reached while the screen is open.
                if (answers) player.Answer(world, *gm);
            } else if (phase == Phase::WaitStart && snake->IsWaitingForStart() &&
                       Shown(gm->ui_swipe) &&
                       (!botPlays || (answers && player.PrepareStart(world, *gm)))) {
                // The report is cleared at the start of a run and not in emit, so everything read
                // below is the state just before the run.
                report = {};
                chainReader.Clear();
                report.startActions = player.TakeActions();
                report.levelNumber = gm->m_currentLevel;
                report.levelIndex = gm->m_levelActive;
                report.bonus = gm->isBonusLevel;
                report.name = gm->activeLevel ? gm->activeLevel->name : "";
                report.background = gm->mainCam ? gm->mainCam->backgroundColor : engine::Color{};
                report.ending = snake->cakeEnding ? "cake" : "face";
                report.coinsBefore = coins();
                // Seeds the value with the present cash, which stands if the run never has a
                // moving frame.
                report.moneyRunEnd = SnakeController::m_cash;
                // The report's frame count is the difference to this: a start at frame 120 and a
                // report at frame 1320 give 1200, including the finish and the screens after it.
                levelStartFrame = frames;
                runStart = phaseStart = world.time();
                watch.Reset(world, *snake);
                if (steps) {
                    steps->snake = snake;
                    // Armed for each run and not only for each scene, because the game can set up
                    // the next level in place without loading the scene again.
                    steps->Arm();
                }
                if (!scripted) steering->StartRun(world);
                player.NewRun();
                phase = Phase::Running;
            } else if ((phase == Phase::Running || phase == Phase::Reviving) && !scripted) {
                // The steering gets seconds since the run began, not session time: with a start at
                // 12.5 s, a turn at 20 s passes 7.5. A revive does not reset this.
                steering->Steer(world, *snake, world.time() - runStart);
            }
        }
        // Keys, pauses and taps are applied before the frame runs, so that this frame can already
        // react to them.
        if (back.Due(world)) world.input().PressBack();
        if (pause.Due(world)) world.app().SetPaused(true);
        if (resume.Due(world)) world.app().SetPaused(false);
        if (!covered) taps.Press(world);

        services->Pump();
        const float frameSeconds = scriptPlayer ? scriptPlayer->frameSeconds() : kFrame;
        const auto frameStart = std::chrono::steady_clock::now();
        world.Frame(frameSeconds);
        if (o.frameTimes) {
            // The slot follows the phase the frame was started in, and its order must match the
            // names printed at the end.
            const int slot = phase == Phase::Running ? 0 : phase == Phase::Finishing ? 1 : 2;
            frameNanos[slot] += std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::steady_clock::now() - frameStart)
                                    .count();
            ++frameCounts[slot];
        }
        // Advanced by exactly the frame's length, after the frame, so the device clock keeps pace
        // with the simulated frames whatever length a script chooses.
        clock->AdvanceSeconds(frameSeconds);
        ++frames;
        if (world.app().quitRequested()) {
            if (phase == Phase::Running || phase == Phase::Finishing) {
                report.outcome = "quit";
                report.coinsAfter = coins();
                emit();
            }
            break;
        }
        // The last resort: waiting for a start, the fail panel and the retry have no time limit of
        // their own, so a session stuck there ends here.
        if (world.time() > giveUp) {
            engine::Log::Error("the simulation gave up after {} s without finishing", world.time());
            if (phase == Phase::Running || phase == Phase::Finishing) {
                report.outcome = "timeout";
                emit();
            }
            break;
        }

        // The frame may have loaded another scene, so the pointers taken before it are read again.
        // Between scenes there may be no game objects; the phase is then kept and judged after a
        // later frame.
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
                // Updated only while the player moves, so after a crash or the finish the report
                // keeps the cash, chain and time of the last moving frame.
                if (GameConstants::IsPlayerMoving) {
                    report.moneyRunEnd = SnakeController::m_cash;
                    chainReader.Read(*snake);
                    report.runSeconds = world.time() - runStart;
                }
                if (snake->finishlineCrossed) {
                    steering->EndRun(world);
                    finish.Start(*snake);
                    // Observed in the same frame as the start, because donuts are already being
                    // cashed in; waiting for the next frame would lose the first ones.
                    finish.Observe(*snake);
                    // A chain of 45 parts gets 60 + 4.5 = 64.5 s.
                    finishLimit = 60.0 + 0.1 * static_cast<double>(snake->BodyParts.size());
                    phase = Phase::Finishing;
                    phaseStart = world.time();
                } else if (Shown(gm->ui_levelFail) &&
                           !taps.Pending(world, gm->ui_levelFail.get())) {
                    // While a tap is still pending for the panel, the phase stays Running, so the
                    // screen player does not answer the panel ahead of it.
                    steering->EndRun(world);
                    phase = Phase::FailPanel;
                    phaseStart = world.time();
                } else if (world.time() - runStart > o.maxSeconds) {
                    // The limit counts from the start of the run, and time spent reviving counts
                    // too because runStart is not moved.
                    steering->EndRun(world);
                    report.outcome = "timeout";
                    report.coinsAfter = coins();
                    emit();
                    phase = Phase::Done;
                }
                break;
            }
            case Phase::Reviving:
                // The revive advert's reward puts the head back into the run; a refused or closed
                // advert brings the fail panel back.
                if (Shown(gm->ui_levelFail) && world.time() - phaseStart > 0.1) {
                    // The panel is ignored for the first 0.1 s, since it can still be up from the
                    // crash itself. With a revive chosen at 40.0 s, a panel seen at 40.05 s is
                    // passed over and one at 40.12 s counts as a failed revive.
                    phase = Phase::FailPanel;
                } else if (GameConstants::IsPlayerMoving) {
                    phase = Phase::Running;
                } else if (world.time() - phaseStart > 30.0) {
                    report.outcome = "timeout";
                    report.coinsAfter = coins();
                    emit();
                    phase = Phase::Done;
                }
                break;
            case Phase::Finishing:
                finish.Observe(*snake);
                if (Shown(gm->ui_winMultiplier)) {
                    // The win is noted here but not printed yet: the coins, the choice and the
                    // unlock bar are only settled once the win screens are gone.
                    report.outcome = "finish";
                    report.moneyAfterFinish = SnakeController::m_cash;
                    report.moneyBeforeFinish = steps ? steps->moneyAtFinish() : std::nullopt;
                    report.scored = finish.scored();
                    report.blocks = finish.blocks(*snake);
                    coinsAtWin = coins();
                    phase = Phase::AfterWin;
                    phaseStart = world.time();
                } else if (world.time() - phaseStart > finishLimit) {
                    report.outcome = "timeout";
                    report.coinsAfter = coins();
                    emit();
                    phase = Phase::Done;
                }
                break;
            case Phase::AfterWin:
                // The level is over once the game has set the next one up (in place or through the
                // restart scene) after the win and unlock screens.
                if (world.scenes().activeIndex() == sugarloop::content::kGameplayScene &&
                    snake->IsWaitingForStart() && Shown(gm->ui_swipe) &&
                    !Shown(gm->ui_winMultiplier) && !Shown(gm->ui_unlockShape)) {
                    report.coinsAfter = coins();
                    report.winChoice = player.winChoice();
                    // With 150 coins when the panel appeared and 210 now, the win credited 60.
                    report.winCredited = report.coinsAfter - coinsAtWin;
                    // "Render" runs down from 1 as the shape is unlocked: 0.75 gives 25 percent,
                    // and a missing entry gives 0. Rounding keeps a float such as 0.7 from ending
                    // up one percent short.
                    report.unlockPercent = static_cast<int>(
                        std::lround(100.0 - world.prefs().GetFloat("Render", 1.f) * 100.0));
                    emit();
                    player.NewStartScreen();
                    phase = played < o.levels ? Phase::WaitStart : Phase::Done;
                } else if (world.time() - phaseStart > 60.0) {
                    // The level was won even if the next one never appears, so the outcome stays
                    // "finish"; only the win choice, credit and unlock percentage are left unset.
                    report.coinsAfter = coins();
                    emit();
                    phase = Phase::Done;
                }
                break;
            // The remaining phases change only in the player's half of the turn, before the frame.
            default:
                break;
        }
    }

    if (scriptPlayer) scriptPlayer->Finish(world);
    if (o.frameTimes) {
        const char* names[] = {"running", "finishing", "other"};
        // Nanoseconds become microseconds per frame: 3,000,000 ns over 2 frames print as 1500.0. A
        // slot without frames prints 0.0 instead of dividing by zero.
        for (int i = 0; i < 3; ++i)
            std::fprintf(stderr, "frame times: %s %lld frames, %.1f us per frame\n", names[i],
                         frameCounts[i],
                         frameCounts[i] ? frameNanos[i] / 1e3 / frameCounts[i] : 0.0);
    }
    nlohmann::json final =
        FinalJson(world.prefs(), services->redaction(), frames, world.time(), played);
    AddServices(final, *services);
    final["scenes"] = std::move(scenes);
    out << Dump(final, o.pretty) << '\n';
    // Flushed before the lines for people go to stderr, so that they follow the JSON when both
    // streams share a terminal.
    out.flush();
    if (o.humanSummary) {
        // After the log, where a person looks: what each level did, in one line each.
        if (humanLinesDropped > 0)
            std::fprintf(stderr, "(%d earlier level%s not shown: --summary-keep)\n",
                         humanLinesDropped, humanLinesDropped == 1 ? "" : "s");
        for (const std::string& line : humanLines) std::fprintf(stderr, "%s\n", line.c_str());
        std::fprintf(stderr,
                     "%d level%s played in %.1f s of simulated time, seed %llu; the JSON "
                     "summaries are on stdout (--pretty indents them, --quiet drops these lines)\n",
                     played, played == 1 ? "" : "s", world.unscaledTime(),
                     static_cast<unsigned long long>(seed));
        if (!o.saveDir)
            std::fprintf(stderr,
                         "the saved progress was a throwaway store in memory (--save DIR keeps "
                         "it)\n");
    }
    if (o.result) {
        std::ofstream file(*o.result);
        file << JsonLine(ResultJson(world)) << '\n';
        // One check covers both failures, since a file that did not open leaves the stream failed
        // through the write.
        if (!file) throw std::runtime_error(*o.result + ": cannot be written");
    }
    return 0;
}

// Loads the given scene directly instead of going through the boot scene, and ignores the script,
// steering and tap options. The final object therefore reports 0 levels played.
int RunScene(const SessionOptions& o, int scene, int frameCount, std::ostream& out) {
    World world(engine::WorldConfig{.seed = o.seed});
    Prepare(world, o);
    StartClock(world, o);
    std::unique_ptr<sugarloop::GameServices> services = MakeServices(world, o);
    world.scenes().LoadNow(scene);
    for (int i = 0; i < frameCount; ++i) {
        services->Pump();
        world.Frame(kFrame);
    }
    nlohmann::json final = FinalJson(world.prefs(), services->redaction(),
                                     static_cast<uint64_t>(frameCount), world.time(), 0);
    AddServices(final, *services);
    out << Dump(final, o.pretty) << '\n';
    return 0;
}

}  // namespace sim
