// The simulator's script of a player's session (--script): either refused with a ScriptError
// naming the file and line, or read into lines with times in order up to the longest session
// and frames no shorter than the shortest, whose times survive
// being written back (the recorder writes scripts the same way).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/autoplay/script.hpp"
#include "fuzz/fuzz_check.hpp"

using namespace sim;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Script s;
    try {
        s = ParseScript(text, "fuzz.script");
    } catch (const ScriptError& e) {
        fuzz::Check(std::string(e.what()).rfind("fuzz.script:", 0) == 0,
                    "a refusal that does not name the file");
        return 0;
    }
    double previous = 0;
    int number = 0;
    for (const ScriptLine& l : s.lines) {
        fuzz::Finite(l.time, "a line's time");
        fuzz::Finite(l.a, "a line's first number");
        fuzz::Finite(l.b, "a line's second number");
        fuzz::Check(l.time >= previous, "times out of order");
        fuzz::Check(l.time <= kLongestSession, "a time past the longest session");
        fuzz::Check(l.number > number, "line numbers out of order");
        previous = l.time;
        number = l.number;
        const std::string written = FormatNumber(l.time);
        fuzz::Check(std::strtod(written.c_str(), nullptr) == l.time,
                    "time " + written + " does not read back");
        if (l.verb == ScriptVerb::Frame)
            fuzz::Check(l.a >= kShortestFrame && l.a <= 1, "a frame out of range");
        if (l.verb == ScriptVerb::Key)
            fuzz::Check(std::string(KeyName(l.key)) != "?", "no such key");
    }
    // A script written back line by line reads the same (times as the recorder writes them).
    std::string again;
    for (const ScriptLine& l : s.lines) again += FormatNumber(l.time) + " snapshot\n";
    const Script reread = ParseScript(again, "again.script");
    fuzz::Check(reread.lines.size() == s.lines.size(), "written times do not read back");
    for (size_t i = 0; i < s.lines.size(); ++i)
        fuzz::Check(reread.lines[i].time == s.lines[i].time, "a written time reads back different");
    return 0;
}
