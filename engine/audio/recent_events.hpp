#pragma once
// The most recent events a recording backend heard, oldest first. Older ones are forgotten, so a
// session of any length keeps a fixed amount of memory; the slots are reused once the window is
// full.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

namespace engine {

template <class T>
class RecentEvents {
  public:
    static constexpr size_t kDefaultCapacity = 1024;

    explicit RecentEvents(size_t capacity = kDefaultCapacity)
        : capacity_(capacity > 0 ? capacity : 1) {
        // Room for all of them at once, so that pushing never allocates.
        slots_.reserve(capacity_);
    }

    void Push(T event) {
        ++total_;
        if (slots_.size() < capacity_) {
            slots_.push_back(std::move(event));
            return;
        }
        slots_[oldest_] = std::move(event);
        oldest_ = (oldest_ + 1) % capacity_;
    }
    void Clear() {
        slots_.clear();
        oldest_ = 0;
        total_ = 0;
    }

    size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }
    size_t capacity() const { return capacity_; }
    // Every event since the last Clear, the forgotten ones included.
    uint64_t total() const { return total_; }

    // 0 is the oldest event kept.
    const T& operator[](size_t i) const { return slots_[(oldest_ + i) % capacity_]; }
    const T& front() const { return (*this)[0]; }
    const T& back() const { return (*this)[size() - 1]; }

    class const_iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;
        const_iterator() = default;
        const_iterator(const RecentEvents* owner, size_t i) : owner_(owner), i_(i) {}
        reference operator*() const { return (*owner_)[i_]; }
        pointer operator->() const { return &(*owner_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++i_;
            return was;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.owner_ == b.owner_ && a.i_ == b.i_;
        }

      private:
        const RecentEvents* owner_ = nullptr;
        size_t i_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

  private:
    std::vector<T> slots_;
    size_t capacity_;
    size_t oldest_ = 0;
    uint64_t total_ = 0;
};

}  // namespace engine
