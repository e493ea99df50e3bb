// The command line both game programs share: the same flags, the other program's own flags
// refused with what to do, and numbers checked against the bounds the messages print.
#include "app/cli/flags.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

using cli::Program;
using ::testing::HasSubstr;
using ::testing::Not;

// What one parse leaves behind. It is returned by value, so a test can still read the flags after
// the CLI::App and the command line bound to them are gone.
struct Parsed {
    cli::SharedFlags flags;
    std::string error;  // empty when the line was taken
};

// Builds a new app and new flags on each call, so nothing carries over from one case to the next.
// A refusal comes back as text in error instead of as an exception, which lets the tests compare
// messages.
Parsed Parse(Program program, std::vector<std::string> args) {
    Parsed p;
    CLI::App app{"test"};
    cli::SharedCommandLine line(app, program, p.flags);
    std::reverse(args.begin(), args.end());  // CLI11 takes them last first
    try {
        app.parse(args);
        // Finish is reached only when the parse did not throw. It stands inside the try so that a
        // CLI::ParseError it raises is recorded like one from the parse itself.
        line.Finish();
    } catch (const CLI::ParseError& e) {
        // In CLI11 a request for the version is a ParseError too and would be recorded here as an
        // error, so the version test below parses for itself.
        p.error = e.what();
    }
    return p;
}

TEST(SharedFlags, BothProgramsTakeTheSameFlags) {
    for (Program program : {Program::Window, Program::Simulator}) {
        // The seed is 2^64 - 1 and the level number 2147483646, the upper bounds that the refusal
        // messages in the next test print, so both edges are shown to be inside the range.
        const Parsed p = Parse(program, {"--autoplay", "--quit-after", "10", "--seed",
                                         "18446744073709551615", "--level-number", "2147483646",
                                         "--screens", "player", "--memory", "--tap", "Revive@3"});
        ASSERT_EQ(p.error, "") << cli::ProgramName(program);
        EXPECT_TRUE(p.flags.autoplay);
        EXPECT_EQ(p.flags.quitAfter, 10.0);
        EXPECT_EQ(p.flags.seed, std::numeric_limits<uint64_t>::max()) << "every bit of the seed";
        EXPECT_TRUE(p.flags.seedGiven);
        EXPECT_EQ(p.flags.levelNumber, 2147483646);
        EXPECT_EQ(p.flags.screens, "player");
        EXPECT_TRUE(p.flags.memory);
        EXPECT_EQ(p.flags.taps, std::vector<std::string>{"Revive@3"});
    }
    // An empty line must leave seedGiven false: this is how a caller tells a typed seed from none
    // at all.
    EXPECT_FALSE(Parse(Program::Simulator, {}).flags.seedGiven);
}

TEST(SharedFlags, BadValuesAreRefusedWithTheFlagsRealBounds) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Most numbers sit just outside an edge: 0 and 2147483647 for a range of 1 to 2147483646, 2^64
    // for the seed, 86400.5 for the seconds. Others are not whole or not finite, such as 2.5, 1e3
    // and nan.
    const Case cases[] = {
        {{"--level-number", "0"},
         "--level-number: must be a whole number from 1 to 2147483646, not \"0\""},
        {{"--level-number", "-5"}, "from 1 to 2147483646, not \"-5\""},
        {{"--level-number", ""}, "from 1 to 2147483646, not \"\""},
        {{"--level-number", "2147483647"}, "from 1 to 2147483646"},
        {{"--level-number", "2.5"}, "from 1 to 2147483646"},
        {{"--seed", "-1"}, "--seed: must be a whole number from 0 to 2^64 - 1, not \"-1\""},
        {{"--seed", "18446744073709551616"}, "from 0 to 2^64 - 1"},
        {{"--seed", "1e3"}, "from 0 to 2^64 - 1"},
        {{"--quit-after", "nan"},
         "--quit-after: must be a finite number of seconds from 0 to 86400, not \"nan\""},
        {{"--quit-after", "inf"}, "from 0 to 86400"},
        {{"--quit-after", "86400.5"}, "from 0 to 86400"},
        {{"--quit-after", "-1"}, "from 0 to 86400"},
        {{"--screens", "lazy"}, "--screens: must be plain or player, not \"lazy\""},
        {{"--save", "d", "--memory"}, "excludes"},
    };
    for (Program program : {Program::Window, Program::Simulator})
        for (const Case& c : cases) {
            const std::string error = Parse(program, c.args).error;
            // Printing args[1] needs at least two arguments in each case of this table.
            EXPECT_THAT(error, HasSubstr(c.message)) << c.args[0] << " " << c.args[1];
            // The adjacent literals join into one long run of digits, which must not turn up in a
            // message of either program.
            EXPECT_THAT(error,
                        Not(HasSubstr("179769313486231570814527423731704356798070567525844996598917"
                                      "476803157260780028538760589558632766878171540458953514382464"
                                      "234321326889464182768467546703537516986")));
        }
}

TEST(SharedFlags, EachProgramRefusesTheOthersOwnFlagsWithWhatToDo) {
    struct Case {
        Program program;
        std::vector<std::string> args;
        const char* message;
    };
    // The fragments say which program has the flag and often what to use instead. --script takes a
    // FILE but comes without one here: it must be refused as the other program's flag, not for its
    // missing value.
    const Case cases[] = {
        {Program::Simulator,
         {"--screenshot", "shot.png"},
         "--screenshot is only in the window (sugarloop): the simulator draws nothing"},
        {Program::Simulator,
         {"--stats"},
         "--stats is only in the window (sugarloop): --frame-times"},
        {Program::Simulator, {"--no-sound"}, "only in the window"},
        {Program::Simulator, {"--record-input", "f"}, "--script FILE replays a recorded input"},
        {Program::Window,
         {"--levels", "3"},
         "--levels is only in the simulator (sugarloop-sim): the window plays on from level to "
         "level; --level-number K picks the first"},
        {Program::Window, {"--steer", "straight"}, "--autoplay lets the bot steer"},
        {Program::Window, {"--max-seconds", "5"}, "--quit-after SECONDS"},
        {Program::Window, {"--quiet"}, "only in the simulator"},
        {Program::Window, {"--script"}, "only in the simulator"},
    };
    // Only args[0] is printed, since some cases hold a single argument.
    for (const Case& c : cases)
        EXPECT_THAT(Parse(c.program, c.args).error, HasSubstr(c.message)) << c.args[0];
}

TEST(SharedFlags, VersionNamesTheProgram) {
    for (Program program : {Program::Window, Program::Simulator}) {
        cli::SharedFlags flags;
        CLI::App app{"test"};
        cli::SharedCommandLine line(app, program, flags);
        try {
            app.parse(std::vector<std::string>{"--version"});
            // Reached only if the parse returns; asking for the version has to end it with
            // CLI::CallForVersion.
            ADD_FAILURE() << "--version goes on";
        } catch (const CLI::CallForVersion& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string(cli::ProgramName(program)) + " " + cli::Version());
        }
    }
}

}  // namespace
