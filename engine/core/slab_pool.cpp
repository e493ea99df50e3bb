#include "engine/core/slab_pool.hpp"

#include <algorithm>

namespace engine {

namespace {
constexpr size_t kChunkAlign = SlabPool::kChunkBytes;

char* ChunkOf(void* p) {
    return reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(p) & ~(uintptr_t{kChunkAlign} - 1));
}
}  // namespace

SlabPool::SlabPool(size_t size, size_t align, bool pooling) : size_(size) {
    align = std::max(align, alignof(std::max_align_t));
    slot_ = (size + align - 1) / align * align;
    first_ = (sizeof(Chunk) + align - 1) / align * align;
    pooling_ = pooling && slot_ <= kLargest && align <= kLargest;
    perChunk_ = pooling_ ? (kChunkBytes - first_) / slot_ : 0;
}

SlabPool::~SlabPool() {
    for (char* chunk : chunks_) ::operator delete(chunk, std::align_val_t{kChunkAlign});
}

void* SlabPool::Take() {
    std::lock_guard<std::mutex> hold(lock_);
    size_t i = free_.Next(lowest_, capacity_);
    if (i == capacity_) {
        Grow();
        i = free_.Next(lowest_, capacity_);
    }
    free_.Erase(i);
    lowest_ = i + 1;
    return chunks_[i / perChunk_] + first_ + (i % perChunk_) * slot_;
}

void SlabPool::Give(void* p) noexcept {
    char* chunk = ChunkOf(p);
    const size_t index = reinterpret_cast<const Chunk*>(chunk)->index;
    const size_t i = index * perChunk_ + static_cast<size_t>(static_cast<char*>(p) - chunk - first_) / slot_;
    std::lock_guard<std::mutex> hold(lock_);
    free_.Insert(i);
    lowest_ = std::min(lowest_, i);
}

void SlabPool::Grow() {
    char* chunk = static_cast<char*>(::operator new(kChunkBytes, std::align_val_t{kChunkAlign}));
    new (chunk) Chunk{static_cast<uint32_t>(chunks_.size())};
    chunks_.push_back(chunk);
    free_.Grow(capacity_ + perChunk_);
    for (size_t i = capacity_; i < capacity_ + perChunk_; ++i) free_.Insert(i);
    capacity_ += perChunk_;
}

}  // namespace engine
