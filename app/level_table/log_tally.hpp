#pragma once
// The game's warnings while the level table plays: every level boots the game without its
// services, so the same few warnings come hundreds of times. The tally prints one line per kind
// (the text with its numbers left out) with a count at the end; verbose lets each through as it
// comes.
#include <map>
#include <memory>
#include <string>

namespace sugarloop::levels {

class LogTally {
  public:
    explicit LogTally(bool verbose);
    ~LogTally();
    LogTally(const LogTally&) = delete;
    LogTally& operator=(const LogTally&) = delete;

    // One line per kind of warning or error, on stderr; then the tally starts again.
    void Report();

    struct Kind {
        std::string level, first;  // "warning" or "error"; the first line of the kind
        int count = 0;
    };
    // By kind: the level and the text with every run of digits as '#'.
    const std::map<std::string, Kind>& kinds() const;

    class Sink;

  private:
    std::shared_ptr<Sink> sink_;
    bool verbose_;
};

}  // namespace sugarloop::levels
