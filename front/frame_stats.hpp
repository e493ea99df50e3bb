#pragma once
// Frame times of a run, for the summary printed at exit.
#include <string>
#include <vector>

namespace front {

class FrameStats {
  public:
    // Room for twenty minutes of frames is made at once, so that frames do not allocate.
    void Add(double milliseconds) {
        if (samples_.capacity() == 0) samples_.reserve(1 << 16);
        samples_.push_back(milliseconds);
    }
    size_t count() const { return samples_.size(); }
    // The value below which `p` (0 … 1) of the samples lie (nearest rank); 0 without samples.
    double Percentile(double p) const;
    double Median() const { return Percentile(0.5); }
    std::string Summary() const;

  private:
    std::vector<double> samples_;
};

}  // namespace front
