/*
 * Carries out a timed script against the running world. BeforeFrame first retries presses that
 * wait for their button, then runs the lines that have come due, then moves the finger towards the
 * current steer target. Presses go through WhyNotPressable, which finds a button a player could
 * reach or says why there is none. Those that fail are either queued in waiting_ or refused, and
 * Finish refuses what is still queued at the end. The script's lines have to be sorted by time,
 * since next_ moves through them in one direction.
 */
#include "script_player.hpp"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "app/autoplay/game_report.hpp"
#include "engine/app/application.hpp"
#include "engine/core/node.hpp"
#include "engine/core/observer.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_position.hpp"
#include "engine/ui/ui_query.hpp"
#include "engine/ui/ui_watch.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/flow/game_manager.hpp"

namespace sim {

namespace {

// Script times run on the unscaled clock, so a game that slows time down does not hold a script up.
constexpr double kSlack = 1e-9;

// Null while there is no game manager or it has no player controller, so callers have to check.
sugarloop::SnakeController* Head() {
    sugarloop::GameManager* gm = sugarloop::GameManager::inst.get();
    return gm ? gm->PlayerController.get() : nullptr;
}

// A plain name matches the node's name; one with slashes matches the end of its path.
bool Named(const engine::Node& n, const std::string& name) {
    if (name.find('/') == std::string::npos) return n.name == name;
    const std::string path = engine::NodePath(n);
    // The character before the match has to be a slash: "Canvas/Play" matches "UI/Canvas/Play" but
    // not "UI/MyCanvas/Play".
    return path == name || (path.size() > name.size() && path.ends_with(name) &&
                            path[path.size() - name.size() - 1] == '/');
}

// What lies over a screen button so that a press at its middle would land there instead (a
// panel's backdrop, another screen): null when the press reaches the button, its own parts, or
// the button it sits on.
const engine::Node* CoveredBy(const engine::World& w, const engine::Button& b) {
    const engine::Node& n = b.node();
    auto* rect = n.GetComponent<engine::RectPosition>();
    if (!rect) return nullptr;
    bool onScreen = false;
    // Climbs to the nearest screen-space canvas. A button without one, or without a rectangle,
    // counts as uncovered because the screen test below does not apply to it.
    for (const engine::Node* p = &n; p && !onScreen; p = p->parent())
        if (auto* c = p->GetComponent<engine::Canvas>()) onScreen = c->isScreenSpace();
    if (!onScreen) return nullptr;
    const engine::Node* top = engine::ui::WidgetAt(w, rect->ScreenRect().center());
    if (!top || top == &n || top->IsChildOf(&n) || n.IsChildOf(top)) return nullptr;
    return top;
}

}  // namespace

// Several nodes may share a name, so the search goes on past unusable ones and takes the first
// that is interactable and uncovered. `first` and `covered` are remembered just to explain a
// failure.
std::string WhyNotPressable(const engine::World& w, const std::string& name,
                            engine::Button** button) {
    *button = nullptr;
    engine::Button* first = nullptr;
    const engine::Node* cover = nullptr;
    engine::Button* covered = nullptr;
    for (engine::Node* n : w.liveNodes()) {
        if (!Named(*n, name)) continue;
        auto* b = n->GetComponent<engine::Button>();
        if (!b) continue;
        if (b->IsInteractable() && !n->pendingDestroy()) {
            // A player cannot reach a button that a screen lies over.
            if (const engine::Node* over = CoveredBy(w, *b)) {
                if (!covered) covered = b, cover = over;
                continue;
            }
            *button = b;
            return {};
        }
        if (!first) first = b;
    }
    // Reported ahead of the other reasons: this button would work if nothing lay over it, which
    // says more than a hidden namesake does.
    if (covered)
        return "button \"" + name + "\" is covered by \"" + engine::NodePath(*cover) + "\"";
    if (!first) {
        // Tells a misspelt name from a node that exists but carries no button.
        const bool named = std::any_of(w.liveNodes().begin(), w.liveNodes().end(),
                                       [&](const engine::Node* n) { return Named(*n, name); });
        return named ? "\"" + name + "\" is not a button" : "there is no button \"" + name + "\"";
    }
    const engine::Node& n = first->node();
    if (!n.activeInHierarchy()) {
        // The walk runs from the button to the root and overwrites `off`, so it ends with the
        // outermost inactive node. If both the button and its panel are inactive, the panel is
        // named.
        const engine::Node* off = &n;
        for (const engine::Node* p = &n; p; p = p->parent())
            if (!p->activeSelf()) off = p;
        return "button \"" + name + "\" is hidden (" +
               (off == &n ? std::string("it is inactive")
                          : "\"" + engine::NodePath(*off) + "\" is inactive") +
               ")";
    }
    if (!first->enabled()) return "button \"" + name + "\" is disabled";
    return "button \"" + name + "\" is not interactable";
}

ScriptPlayer::ScriptPlayer(Script script, const std::vector<double>& snapshotsAt, std::ostream& out)
    : script_(std::move(script)),
      out_(out),
      clock_(std::make_shared<engine::ManualWallClock>(
          std::chrono::sys_days{std::chrono::year{2026} / 1 / 1})) {
    // upper_bound finds the first line later than t: with lines at 1, 2, 2 and 3, a snapshot at 2
    // goes in before the 3. The line's number is left unset, which Where reads as coming from
    // --snapshot-at.
    for (double t : snapshotsAt) {
        ScriptLine line;
        line.time = t;
        line.verb = ScriptVerb::Snapshot;
        // After the script's own lines of the same time.
        auto at = std::upper_bound(script_.lines.begin(), script_.lines.end(), t,
                                   [](double v, const ScriptLine& l) { return v < l.time; });
        script_.lines.insert(at, line);
    }
}

std::string ScriptPlayer::Where(const ScriptLine& line) const {
    if (line.number == 0) return "--snapshot-at";
    return script_.file + ":" + std::to_string(line.number);
}

// A refusal goes to stderr, to the observer if there is one, and into refusals_. The session goes
// on.
void ScriptPlayer::Refuse(engine::World& w, const ScriptLine& line, const std::string& why) {
    char at[32];
    std::snprintf(at, sizeof at, "%.3f", w.unscaledTime());
    std::string message = Where(line) + ": press refused at " + at + " s: " + why;
    std::fprintf(stderr, "sugarloop-sim: %s\n", message.c_str());
    if (engine::Observer* o = w.observer())
        o->Report("press.refused", nullptr, {{"button", line.text}, {"reason", why}});
    refusals_.push_back(std::move(message));
}

void ScriptPlayer::Run(engine::World& w, const ScriptLine& line, bool covered) {
    engine::Input& in = w.input();
    switch (line.verb) {
        case ScriptVerb::Steer:
            // Just stores the target; BeforeFrame does the dragging, in this frame and the
            // following ones.
            target_ = static_cast<float>(line.a);
            break;
        case ScriptVerb::Release:
            // The target has to be cleared too, or BeforeFrame would put the finger down again in
            // this same frame.
            target_.reset();
            finger_.EndRun(w);
            acted_ = true;
            break;
        case ScriptVerb::Press: {
            engine::Button* b = nullptr;
            // Under an advert the search is skipped and `b` stays null, so the press is queued or
            // refused like one whose button cannot be reached.
            const std::string why = covered ? "a full-screen advert covers the screen"
                                            : WhyNotPressable(w, line.text, &b);
            if (b) {
                b->Click();
                acted_ = true;
            } else if (line.whenVisible) {
                waiting_.push_back(line);
            } else {
                Refuse(w, line, why);
            }
            break;
        }
        case ScriptVerb::Back:
            in.PressBack();
            break;
        case ScriptVerb::Pause:
            w.app().SetPaused(true);
            break;
        case ScriptVerb::Resume:
            w.app().SetPaused(false);
            break;
        case ScriptVerb::AdvanceClock:
            // The script gives hours: 1.5 moves the clock by 5400 seconds.
            clock_->AdvanceSeconds(line.a * 3600.0);
            if (engine::Observer* o = w.observer())
                o->Report("clock.advance", nullptr, {{"hours", line.a}});
            break;
        case ScriptVerb::Snapshot:
            out_ << JsonLine(SnapshotJson(w)) << '\n';
            break;
        case ScriptVerb::Frame:
            // Stays in force until another such line changes it.
            frameSeconds_ = static_cast<float>(line.a);
            break;
        case ScriptVerb::Pointer: {
            const engine::Vector2 p{static_cast<float>(line.a), static_cast<float>(line.b)};
            // A text other than "down" or "move" lifts the pointer.
            if (line.text == "down")
                in.PointerDown(p);
            else if (line.text == "move")
                in.PointerMove(p);
            else
                in.PointerUp(p);
            acted_ = true;
            break;
        }
        case ScriptVerb::Key:
            if (line.down)
                in.KeyDown(line.key);
            else
                in.KeyUp(line.key);
            break;
        case ScriptVerb::Axis:
            in.SetAxis(static_cast<float>(line.a));
            break;
        case ScriptVerb::Screen:
            in.SetScreenSize({static_cast<float>(line.a), static_cast<float>(line.b)});
            break;
        // BeforeFrame acts on Quit before calling Run, so there is nothing left to do here.
        case ScriptVerb::Quit:
            break;
    }
}

bool ScriptPlayer::BeforeFrame(engine::World& w, bool covered) {
    acted_ = false;
    // Presses waiting for their button, oldest first.
    for (auto it = waiting_.begin(); !covered && it != waiting_.end();) {
        engine::Button* b = nullptr;
        // The reason is ignored, as a failed try just means waiting on; `b` alone decides.
        WhyNotPressable(w, it->text, &b);
        if (!b) {
            ++it;
            continue;
        }
        b->Click();
        acted_ = true;
        // erase returns the next entry, so the iterator is advanced by hand only when an entry
        // stays.
        it = waiting_.erase(it);
    }
    // Several lines can fall due in one frame and run in script order. The slack lets a line at
    // 1.0 run when summed frame times have reached 0.9999999999 instead of slipping a frame.
    while (next_ < script_.lines.size() && script_.lines[next_].time <= w.unscaledTime() + kSlack) {
        const ScriptLine& line = script_.lines[next_++];
        // Leaves at once: later lines of the same time are not run and the finger is not moved.
        if (line.verb == ScriptVerb::Quit) return false;
        Run(w, line, covered);
    }
    // The target survives while there is no snake, for instance between levels, and dragging
    // resumes when one exists. The first call puts the finger down, the next ones drag it.
    if (target_)
        if (sugarloop::SnakeController* head = Head()) {
            finger_.Towards(w, *head, *target_);
            acted_ = true;
        }
    return true;
}

void ScriptPlayer::Finish(engine::World& w) {
    for (const ScriptLine& line : waiting_)
        Refuse(w, line, "still waiting for button \"" + line.text + "\" when the session ended");
    waiting_.clear();
}

}  // namespace sim
