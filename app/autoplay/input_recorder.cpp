/*
 * Turns the observer's reports into lines of a script, written to a file that stays open for the
 * recorder's lifetime. The constructor writes the header and the seed, Report adds a timed line
 * for the inputs it knows, and EndOfFrame adds a frame line when the duration changes. Finish ends
 * the script, after which finished_ keeps further lines out.
 */
#include "app/autoplay/input_recorder.hpp"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "app/autoplay/game_report.hpp"
#include "app/autoplay/script.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/ui_watch.hpp"

namespace sim {

namespace {

// A value counts only if it is stored as exactly T. A missing key or another type gives T{}, so an
// int64_t asked for as a double reads as 0.
template <class T>
T Field(std::initializer_list<engine::ObservedField> fields, std::string_view key) {
    for (const auto& f : fields)
        if (f.key == key)
            if (const T* v = std::get_if<T>(&f.value)) return *v;
    return T{};
}

}  // namespace

InputRecorder::InputRecorder(const std::string& path, uint64_t seed, const engine::World& world)
    : world_(world), file_(std::fopen(path.c_str(), "w")) {
    if (!file_)
        throw std::runtime_error(path + ": cannot be written (" + std::strerror(errno) + ")");
    std::fprintf(file_,
                 "# Sugarloop input, recorded in the window; replay with sugarloop-sim --script\n");
    std::fprintf(file_, "seed %llu\n", static_cast<unsigned long long>(seed));
}

InputRecorder::~InputRecorder() {
    if (file_) std::fclose(file_);
}

void InputRecorder::Line(const std::string& text) {
    if (!file_ || finished_) return;
    std::fprintf(file_, "%s %s\n", FormatNumber(world_.unscaledTime()).c_str(), text.c_str());
}

void InputRecorder::Report(std::string_view kind, const engine::Node* node,
                           std::initializer_list<engine::ObservedField> fields) {
    // Inside a frame it is the game acting, not the player.
    if (world_.phase() != engine::LoopPhase::Idle) return;
    if (kind == "input.pointer") {
        Line("pointer " + Field<std::string>(fields, "action") + " " +
             FormatNumber(Field<double>(fields, "x")) + " " +
             FormatNumber(Field<double>(fields, "y")));
    } else if (kind == "input.key") {
        const auto key = static_cast<engine::Key>(Field<int64_t>(fields, "key"));
        Line(std::string("key ") + (Field<bool>(fields, "down") ? "down " : "up ") + KeyName(key));
    } else if (kind == "input.axis") {
        Line("axis " + FormatNumber(Field<double>(fields, "x")));
    } else if (kind == "input.screen") {
        Line("screen " + FormatNumber(Field<double>(fields, "w")) + " " +
             FormatNumber(Field<double>(fields, "h")));
    } else if (kind == "press") {
        // The whole path: several buttons may share a name.
        Line("press " + (node ? engine::NodePath(*node) : Field<std::string>(fields, "button")));
    } else if (kind == "app.pause") {
        Line(Field<bool>(fields, "paused") ? "pause" : "resume");
    }
}

void InputRecorder::EndOfFrame(const engine::World& world) {
    // The frame just run started where the previous one ended: its line goes at that time.
    const double seconds = world.unscaledFrameDuration();
    // frameSeconds_ starts at -1, so the first frame gets a line. Frames of 0.02, 0.02 and 0.05
    // seconds then write two lines, not three.
    if (seconds != frameSeconds_ && file_ && !finished_) {
        std::fprintf(file_, "%s frame %s\n", FormatNumber(frameStart_).c_str(),
                     FormatNumber(seconds).c_str());
        frameSeconds_ = seconds;
    }
    frameStart_ = world.unscaledTime();
}

void InputRecorder::Finish(engine::World& world) {
    if (!file_ || finished_) return;
    // Line drops everything once finished_ is set, so the quit has to go out first. The result
    // follows a '#', which ParseScript cuts off as a comment.
    Line("quit");
    std::fprintf(file_, "# result %s\n", JsonLine(ResultJson(world)).c_str());
    finished_ = true;
    std::fflush(file_);
}

}  // namespace sim
