/*
 * Works out nearest-rank percentiles from a sorted copy of the samples and formats them as one
 * line.
 */
#include "front/frame_stats.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace front {

double FrameStats::Percentile(double p) const {
    if (samples_.empty()) return 0;
    std::vector<double> s = samples_;
    std::sort(s.begin(), s.end());
    // With 10 samples, p 0.95 gives rank 10 and index 9; p 0 gives rank 0 and index 0.
    double rank = std::ceil(std::clamp(p, 0.0, 1.0) * static_cast<double>(s.size()));
    size_t i = rank < 1 ? 0 : static_cast<size_t>(rank) - 1;
    return s[std::min(i, s.size() - 1)];
}

std::string FrameStats::Summary() const {
    char buf[160];
    std::snprintf(buf, sizeof buf, "frame time: median %.2f ms, p95 %.2f ms over %zu frames",
                  Median(), Percentile(0.95), count());
    return buf;
}

}  // namespace front
