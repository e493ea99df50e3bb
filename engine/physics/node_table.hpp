#pragma once
// A map from nodes to small indices for the physics world's lookups (the volumes on a node, the
// first body on a node). Open addressing with linear probing: a lookup is a hash and a short
// probe, and nothing is allocated except when the table grows.
#include <cstdint>
#include <limits>
#include <vector>

namespace engine {

class Node;

class NodeTable {
  public:
    static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

    uint32_t Find(const Node* key) const {
        if (entries_.empty()) return kNone;
        for (size_t i = Home(key);; i = (i + 1) & mask()) {
            const Entry& e = entries_[i];
            if (e.key == key) return e.value;
            if (!e.key) return kNone;
        }
    }

    void Set(const Node* key, uint32_t value) {
        if ((count_ + 1) * 2 > entries_.size()) Grow();
        for (size_t i = Home(key);; i = (i + 1) & mask()) {
            Entry& e = entries_[i];
            if (e.key == key) {
                e.value = value;
                return;
            }
            if (!e.key) {
                e = {key, value};
                ++count_;
                return;
            }
        }
    }

    void Erase(const Node* key) {
        if (entries_.empty()) return;
        size_t i = Home(key);
        while (entries_[i].key != key) {
            if (!entries_[i].key) return;
            i = (i + 1) & mask();
        }
        // Shift later entries of the run back so that no probe stops early.
        for (size_t j = (i + 1) & mask(); entries_[j].key; j = (j + 1) & mask()) {
            size_t home = Home(entries_[j].key);
            if (((j - home) & mask()) >= ((j - i) & mask())) {
                entries_[i] = entries_[j];
                i = j;
            }
        }
        entries_[i] = {};
        --count_;
    }

    void Clear() {
        for (Entry& e : entries_) e = {};
        count_ = 0;
    }

  private:
    struct Entry {
        const Node* key = nullptr;
        uint32_t value = kNone;
    };

    size_t mask() const { return entries_.size() - 1; }
    size_t Home(const Node* key) const {
        auto h = reinterpret_cast<uintptr_t>(key) >> 4;
        return static_cast<size_t>((h * 0x9E3779B97F4A7C15ull) >> 32) & mask();
    }
    void Grow() {
        std::vector<Entry> old = std::move(entries_);
        entries_.assign(old.empty() ? 64 : old.size() * 2, Entry{});
        count_ = 0;
        for (const Entry& e : old)
            if (e.key) Set(e.key, e.value);
    }

    std::vector<Entry> entries_;  // a power of two in size, at most half full
    size_t count_ = 0;
};

}  // namespace engine
