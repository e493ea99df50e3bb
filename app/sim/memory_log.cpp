/*
 * Reads the process's memory use from Linux and the allocator, and appends it to a log as one JSON
 * line per call. The log is opened once and truncated, then flushed and checked after each line.
 */
#include "memory_log.hpp"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "engine/core/sanitizers.hpp"
#if SL_ASAN
// The sanitizer runtime's count of the bytes its allocator has handed out and not got back.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace sim {

MemoryUse CurrentMemoryUse() {
    MemoryUse m;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        unsigned long size = 0, resident = 0;
        // statm counts pages: 2560 resident pages of 4096 bytes give 10240 KB. If the read fails,
        // residentKb stays 0.
        if (std::fscanf(f, "%lu %lu", &size, &resident) == 2)
            m.residentKb = resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) / 1024;
        std::fclose(f);
    }
#if SL_ASAN
    m.heapBytes = __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
    m.heapBytes = mallinfo2().uordblks;
#else
    m.heapBytes = static_cast<size_t>(mallinfo().uordblks);
#endif
    return m;
}

MemoryLog::MemoryLog(const std::string& path) : path_(path), out_(path, std::ios::trunc) {
    if (!out_) throw std::runtime_error(path + ": cannot be written");
}

void MemoryLog::Level(int played, double simulatedSeconds, int restarts) {
    const MemoryUse m = CurrentMemoryUse();
    out_ << "{\"level\":" << played << ",\"t\":" << simulatedSeconds
         << ",\"rss_kb\":" << m.residentKb << ",\"heap_bytes\":" << m.heapBytes
         << ",\"restarts\":" << restarts << "}\n";
    // Flushing first brings a full disk to light in the check below, and keeps finished lines if
    // the process dies later.
    out_.flush();
    if (!out_) throw std::runtime_error(path_ + ": cannot be written");
}

}  // namespace sim
