/*
 * Reads the line-based input script into a list of timed commands, and supplies the number and key
 * spellings that InputRecorder writes, so both sides must stay in step. ParseScript strips
 * comments, splits each line into words, resolves its time against the previous line and checks
 * the arguments of its command. The first bad line throws a ScriptError with file and line number,
 * so a caller never gets half a script.
 */
#include "app/autoplay/script.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/autoplay/seed.hpp"

namespace sim {

namespace {

// The position in this table is the value of the engine::Key, for writing and for parsing. The
// assertion below checks only the count, so a changed order in the enum has to be repeated here by
// hand.
constexpr const char* kKeyNames[] = {
    "Escape", "Return", "Space", "Backspace", "Tab", "Left", "Right", "Up", "Down", "A",  "B", "C",
    "D",      "E",      "F",     "G",         "H",   "I",    "J",     "K",  "L",    "M",  "N", "O",
    "P",      "Q",      "R",     "S",         "T",   "U",    "V",     "W",  "X",    "Y",  "Z", "0",
    "1",      "2",      "3",     "4",         "5",   "6",    "7",     "8",  "9",    "F11"};
static_assert(std::size(kKeyNames) == static_cast<size_t>(engine::Key::Count));

// The whole word must be a finite number: "12.5s" leaves characters over, "1e999" sets errno, and
// "inf" and "nan" parse but fail the last test.
bool ParseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return errno == 0 && end == s.c_str() + s.size() && std::isfinite(out);
}

}  // namespace

// A value outside the table gives "?", which ParseScript refuses as a key name.
const char* KeyName(engine::Key k) {
    const auto i = static_cast<size_t>(k);
    return i < std::size(kKeyNames) ? kKeyNames[i] : "?";
}

// For 0.1 the try with no decimals gives "0", which reads back differently, and one decimal gives
// "0.1", which matches. A tiny value such as 1e-20 matches at no length and keeps the %.17g form.
std::string FormatNumber(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    // The shortest plain decimal that reads back as the same number.
    if (std::fabs(v) < 1e15)
        for (int decimals = 0; decimals <= 17; ++decimals) {
            // Below 1e15 there are at most 15 digits, a sign, a point and 17 decimals, which fits
            // in 64 characters.
            char shorter[64];
            std::snprintf(shorter, sizeof shorter, "%.*f", decimals, v);
            if (std::strtod(shorter, nullptr) == v) return shorter;
        }
    return buf;
}

Script ParseScript(const std::string& text, const std::string& file) {
    Script script;
    script.file = file;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    double previous = 0;
    while (std::getline(in, raw)) {
        ++number;
        // The cut is made wherever the '#' stands, even inside a word, so a button name containing
        // one cannot be written in a script.
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::istringstream words(raw);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        // Always throws. The code below depends on that: it reads words by index right after a
        // check has passed, with no return after a failure.
        auto fail = [&](const std::string& why) {
            throw ScriptError(file + ":" + std::to_string(number) + ": " + why);
        };
        // A seed line has no time and leaves `previous` alone, so it may stand anywhere; a later
        // one replaces an earlier one.
        if (w[0] == "seed") {
            std::optional<uint64_t> seed;
            if (w.size() == 2) seed = ParseSeed(w[1]);
            if (!seed) fail(std::string("\"seed\" takes one whole number from 0 to 2^64 - 1"));
            script.seed = seed;
            continue;
        }
        ScriptLine line;
        line.number = number;
        const bool relative = w[0][0] == '+';
        double t = 0;
        // A lone "+" leaves an empty string, which ParseDouble refuses.
        if (!ParseDouble(relative ? w[0].substr(1) : w[0], t) || t < 0)
            fail("a line starts with a time in seconds (\"12.5\" or \"+0.5\"), not \"" + w[0] +
                 "\"");
        // After a line at 12.5, "+0.5" means 13.
        line.time = relative ? previous + t : t;
        // A huge time, or two adding up, would make a session that never ends.
        if (line.time > kLongestSession)
            fail("time " + w[0] + (relative ? " after " + FormatNumber(previous) : "") +
                 " is past the longest session, " + FormatNumber(kLongestSession) + " s");
        // Equal times pass and keep their order in the file. Recordings need this, since inputs
        // and the frame line that follows them can share one time.
        if (line.time < previous)
            fail("time " + w[0] + " goes back before the previous line's " +
                 FormatNumber(previous));
        previous = line.time;
        if (w.size() < 2) fail("a time needs a command after it");
        const std::string& verb = w[1];
        const size_t args = w.size() - 2;
        // The index counts from the start of the line, so the first argument is word 2. The number
        // of arguments must have been checked before.
        auto number_at = [&](size_t i, const char* what) {
            double v = 0;
            if (!ParseDouble(w[i], v))
                fail(std::string(what) + " must be a number, not \"" + w[i] + "\"");
            return v;
        };
        auto expect = [&](size_t n, const char* usage) {
            if (args != n) fail(std::string("usage: TIME ") + usage);
        };
        if (verb == "steer") {
            expect(1, "steer X");
            line.verb = ScriptVerb::Steer;
            line.a = number_at(2, "the steer target");
        } else if (verb == "release") {
            expect(0, "release");
            line.verb = ScriptVerb::Release;
        } else if (verb == "press") {
            // The count is tested before w[3] is read, as that word exists only with two
            // arguments. Names are split at spaces, so a button name with a space in it does not
            // fit this form.
            if (args == 0 || args > 2 || (args == 2 && w[3] != "when-visible"))
                fail("usage: TIME press NAME [when-visible]");
            line.verb = ScriptVerb::Press;
            line.text = w[2];
            line.whenVisible = args == 2;
        } else if (verb == "back" || verb == "pause" || verb == "resume" || verb == "quit" ||
                   verb == "snapshot") {
            if (args != 0) fail("\"" + verb + "\" takes nothing after it");
            line.verb = verb == "back"     ? ScriptVerb::Back
                        : verb == "pause"  ? ScriptVerb::Pause
                        : verb == "resume" ? ScriptVerb::Resume
                        : verb == "quit"   ? ScriptVerb::Quit
                                           : ScriptVerb::Snapshot;
        } else if (verb == "advance-clock") {
            expect(1, "advance-clock HOURS");
            line.verb = ScriptVerb::AdvanceClock;
            line.a = number_at(2, "the hours");
        } else if (verb == "frame") {
            expect(1, "frame SECONDS");
            line.verb = ScriptVerb::Frame;
            line.a = number_at(2, "the frame duration");
            if (line.a < kShortestFrame || line.a > 1)
                fail("a frame lasts from " + FormatNumber(kShortestFrame) + " to 1 second, not " +
                     w[2]);
        } else if (verb == "pointer") {
            expect(3, "pointer down|move|up X Y");
            if (w[2] != "down" && w[2] != "move" && w[2] != "up")
                fail("the pointer goes \"down\", \"move\" or \"up\", not \"" + w[2] + "\"");
            line.verb = ScriptVerb::Pointer;
            line.text = w[2];
            line.a = number_at(3, "x");
            line.b = number_at(4, "y");
        } else if (verb == "key") {
            expect(2, "key down|up NAME");
            if (w[2] != "down" && w[2] != "up") fail("a key goes \"down\" or \"up\"");
            line.verb = ScriptVerb::Key;
            line.down = w[2] == "down";
            // The match is exact, including upper and lower case, and the index found is the key's
            // value.
            size_t k = 0;
            while (k < std::size(kKeyNames) && w[3] != kKeyNames[k]) ++k;
            if (k == std::size(kKeyNames)) fail("no key is called \"" + w[3] + "\"");
            line.key = static_cast<engine::Key>(k);
        } else if (verb == "axis") {
            expect(1, "axis X");
            line.verb = ScriptVerb::Axis;
            line.a = number_at(2, "the axis");
            if (line.a < -1 || line.a > 1)
                fail("the steering axis goes from -1 (left) to 1 (right), not " + w[2]);
        } else if (verb == "screen") {
            expect(2, "screen WIDTH HEIGHT");
            line.verb = ScriptVerb::Screen;
            line.a = number_at(2, "the width");
            line.b = number_at(3, "the height");
            if (line.a < 1 || line.b < 1) fail("a screen is at least 1 x 1 pixels");
        } else {
            fail("unknown command \"" + verb + "\"");
        }
        // Reached only when the whole line has passed its checks.
        script.lines.push_back(std::move(line));
    }
    return script;
}

Script LoadScript(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw ScriptError(path + ": cannot be read");
    std::stringstream text;
    // An empty file gives a script without lines, not an error.
    text << in.rdbuf();
    return ParseScript(text.str(), path);
}

}  // namespace sim
