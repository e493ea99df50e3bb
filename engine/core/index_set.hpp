#pragma once
// A set of small indices kept as a two-level bitmap. Each bit of the upper level says whether a
// word of the lower level has any member, so finding the next member skips 4096 absent indices
// per upper word: walking a sparse set costs about what is in it. Inserting and erasing never
// allocate; only Grow does.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class IndexSet {
  public:
    // Makes room for indices below n; members stay.
    void Grow(size_t n) {
        size_t words = (n + 63) / 64;
        if (words > words_.size()) {
            words_.resize(words);
            summary_.resize((words + 63) / 64);
        }
    }
    size_t capacity() const { return words_.size() * 64; }

    void Insert(size_t i) {
        words_[i >> 6] |= Bit(i);
        summary_[i >> 12] |= Bit(i >> 6);
    }
    void Erase(size_t i) {
        uint64_t& w = words_[i >> 6];
        w &= ~Bit(i);
        if (!w) summary_[i >> 12] &= ~Bit(i >> 6);
    }
    void Assign(size_t i, bool member) {
        if (member)
            Insert(i);
        else
            Erase(i);
    }
    bool Contains(size_t i) const { return (words_[i >> 6] & Bit(i)) != 0; }

    // The first member at or after i and before end, else end. end must not pass capacity().
    size_t Next(size_t i, size_t end) const {
        if (i >= end) return end;
        size_t w = i >> 6;
        if (uint64_t bits = words_[w] & (~uint64_t{0} << (i & 63)))
            return Clip((w << 6) + Low(bits), end);
        const size_t lastWord = (end - 1) >> 6;
        for (size_t next = w + 1; next <= lastWord;) {
            size_t s = next >> 6;
            if (uint64_t upper = summary_[s] & (~uint64_t{0} << (next & 63))) {
                size_t found = (s << 6) + Low(upper);
                if (found > lastWord) return end;
                return Clip((found << 6) + Low(words_[found]), end);
            }
            next = (s + 1) << 6;
        }
        return end;
    }

    void Clear() {
        std::fill(words_.begin(), words_.end(), 0);
        std::fill(summary_.begin(), summary_.end(), 0);
    }

  private:
    static uint64_t Bit(size_t i) { return uint64_t{1} << (i & 63); }
    static size_t Low(uint64_t bits) { return static_cast<size_t>(std::countr_zero(bits)); }
    static size_t Clip(size_t i, size_t end) { return i < end ? i : end; }

    std::vector<uint64_t> words_;
    std::vector<uint64_t> summary_;
};

}  // namespace engine
