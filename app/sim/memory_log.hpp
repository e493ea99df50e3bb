#pragma once
// --memory-log: one JSON line per finished level with the process's resident set and the bytes
// the heap holds, so a long session shows whether memory stays flat, and how often the game has
// gone through the restart scene (the first pass settles the heap once at a higher level).
// Writing it changes nothing the game sees.
#include <cstddef>
#include <fstream>
#include <string>

namespace sim {

struct MemoryUse {
    size_t residentKb = 0;
    // Bytes allocated and not yet freed (the sanitizer allocator's count under ASan).
    size_t heapBytes = 0;
};

MemoryUse CurrentMemoryUse();

class MemoryLog {
  public:
    // Throws std::runtime_error when the file cannot be written.
    explicit MemoryLog(const std::string& path);
    void Level(int played, double simulatedSeconds, int restarts);

  private:
    std::string path_;
    std::ofstream out_;
};

}  // namespace sim
