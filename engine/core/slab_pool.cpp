#include "engine/core/slab_pool.hpp"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace engine {

namespace {
constexpr size_t kChunkAlign = SlabPool::kChunkBytes;

char* ChunkOf(void* p) {
    return reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(p) & ~(uintptr_t{kChunkAlign} - 1));
}

// The chunks of every pool, carved out of regions of 2 MB (the size of a huge page) aligned to
// their size. A chunk given back is handed out again before a region is cut further; regions
// are never given back; a new region's chunks are handed out in address order. Where the system has
// no such memory, each chunk is its own allocation.
class ChunkReserve {
  public:
    static ChunkReserve& Shared() {
        static ChunkReserve* reserve = new ChunkReserve;  // pools outlive every static
        return *reserve;
    }

    // Asks the system for memory with no lock held: a region's mapping, and its first touch by
    // the caller, may take milliseconds.
    char* Take() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (char* chunk = TakeLocked()) return chunk;
        }
        char* region = MapRegion();
        if (!region)
            return static_cast<char*>(::operator new (kChunkBytes, std::align_val_t{kChunkAlign}));
        std::lock_guard<std::mutex> hold(lock_);
        regions_.push_back(region);
        // Another thread may have mapped one meanwhile: this one's chunks wait as spares.
        for (char* c = region + kRegionBytes - kChunkBytes; c > region; c -= kChunkBytes)
            spare_.push_back(c);
        return region;
    }

    void Give(char* chunk) {
        std::lock_guard<std::mutex> hold(lock_);
        if (Reserved(chunk))
            spare_.push_back(chunk);
        else
            ::operator delete (chunk, std::align_val_t{kChunkAlign});
    }

  private:
    static constexpr size_t kChunkBytes = SlabPool::kChunkBytes;
    static constexpr size_t kRegionBytes = size_t{2} << 20;

    char* TakeLocked() {
        if (spare_.empty()) return nullptr;
        char* chunk = spare_.back();
        spare_.pop_back();
        return chunk;
    }

    // A region of kRegionBytes aligned to its size, advised as huge pages; null where the system
    // has none.
    static char* MapRegion() {
#if defined(__linux__)
        // Twice the size, so that an aligned region fits; the rest is unmapped again.
        void* got = mmap(nullptr, 2 * kRegionBytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (got == MAP_FAILED) return nullptr;
        const uintptr_t base = reinterpret_cast<uintptr_t>(got);
        const uintptr_t start = (base + kRegionBytes - 1) & ~(uintptr_t{kRegionBytes} - 1);
        if (start > base) munmap(got, start - base);
        const uintptr_t tail = start + kRegionBytes;
        if (base + 2 * kRegionBytes > tail)
            munmap(reinterpret_cast<void*>(tail), base + 2 * kRegionBytes - tail);
        char* region = reinterpret_cast<char*>(start);
        madvise(region, kRegionBytes, MADV_HUGEPAGE);  // advice only: without it, small pages
        return region;
#else
        return nullptr;
#endif
    }

    bool Reserved(const char* chunk) const {
        return std::any_of(regions_.begin(), regions_.end(),
                           [&](const char* r) { return chunk >= r && chunk < r + kRegionBytes; });
    }

    std::mutex lock_;
    std::vector<char*> regions_;
    std::vector<char*> spare_;
};
}  // namespace

SlabPool::SlabPool(size_t size, size_t align, bool pooling, size_t sideBytes)
    : size_(size), sideBytes_(sideBytes), sideAlign_(Align(align)) {
    slot_ = SlotBytes(size, align);
    first_ = FirstSlot(align);
    pooling_ = pooling && slot_ <= kLargest && Align(align) <= kLargest;
    perChunk_ = pooling_ ? (kChunkBytes - first_) / slot_ : 0;
    sideBlock_ = (perChunk_ * sideBytes_ + sideAlign_ - 1) / sideAlign_ * sideAlign_;
    if (sideBlock_ > kChunkBytes)
        throw std::invalid_argument("side parts of a chunk's slots must fit in a chunk");
}

SlabPool::~SlabPool() {
    for (char* chunk : chunks_) ChunkReserve::Shared().Give(chunk);
    for (char* chunk : sideChunks_) ChunkReserve::Shared().Give(chunk);
}

void* SlabPool::Take() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        const size_t i = free_.Next(lowest_, capacity_);
        if (i < capacity_) return TakeSlot(i);
    }
    // A new chunk is fetched and touched with no lock held; the lock only files it. So is a
    // chunk to cut side blocks from, in case the one being cut is full; it goes back if not.
    char* chunk = ChunkReserve::Shared().Take();
    char* spare = sideBytes_ ? ChunkReserve::Shared().Take() : nullptr;
    std::unique_lock<std::mutex> hold(lock_);
    new (chunk) Chunk{0, sideBytes_ ? CutSideBlock(spare) : nullptr};
    Grow(chunk);
    void* p = TakeSlot(free_.Next(lowest_, capacity_));
    hold.unlock();
    if (spare) ChunkReserve::Shared().Give(spare);
    return p;
}

// Side blocks are cut one after the other from chunks of their own, so the side parts of
// chunks made in a row lie in a row as well.
char* SlabPool::CutSideBlock(char*& spare) {
    if (sideChunks_.empty() || sideUsed_ + sideBlock_ > kChunkBytes) {
        sideChunks_.push_back(std::exchange(spare, nullptr));
        sideUsed_ = 0;
    }
    char* block = sideChunks_.back() + sideUsed_;
    sideUsed_ += sideBlock_;
    return block;
}

void* SlabPool::TakeSlot(size_t i) {
    free_.Erase(i);
    lowest_ = i + 1;
    return chunks_[i / perChunk_] + first_ + (i % perChunk_) * slot_;
}

void SlabPool::Give(void* p) noexcept {
    char* chunk = ChunkOf(p);
    const size_t index = reinterpret_cast<const Chunk*>(chunk)->index;
    const size_t i =
        index * perChunk_ + static_cast<size_t>(static_cast<char*>(p) - chunk - first_) / slot_;
    std::lock_guard<std::mutex> hold(lock_);
    free_.Insert(i);
    lowest_ = std::min(lowest_, i);
}

void SlabPool::Grow(char* chunk) {
    reinterpret_cast<Chunk*>(chunk)->index = static_cast<uint32_t>(chunks_.size());
    chunks_.push_back(chunk);
    free_.Grow(capacity_ + perChunk_);
    for (size_t i = capacity_; i < capacity_ + perChunk_; ++i) free_.Insert(i);
    capacity_ += perChunk_;
}

}  // namespace engine
