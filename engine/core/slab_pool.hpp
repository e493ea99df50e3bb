#pragma once
// Storage for the objects a scene is made of: nodes, the components of each class, the lifetime
// tokens that handles watch and the scheduler's routine slots, each kind in a pool of its own. A
// pool hands out the lowest free slot first, so objects made one after the other sit side by side
// in memory in creation order, and so do the objects of a scene loaded after another one has gone.
// The loop's passes walk components in creation order, and a pass over the components of one class
// then reads memory in order instead of hopping over every other allocation the scene made in
// between (the cost per active component stays flat as the scene outgrows the caches).
//
// Slots live in aligned chunks, found from a slot's address; the free slots are an IndexSet.
// Freeing never allocates; allocating allocates only when a pool grows by a chunk. Chunks are
// kept for the next scene. Each pool has a mutex, as worlds may live on other threads; it is
// held for a few instructions only: a new chunk is fetched from the system and touched before
// the lock is taken to file it, so a thread that waits for the lock never waits on the system.
//
// Every pool takes its chunks from one shared reserve of large regions that the system is asked
// to back with huge pages, so that a scene being built touches fresh memory a region at a time
// instead of faulting in every 4 KB page of every chunk on its own.
//
// A pool may give each slot a side part of its own, kept in a block for each chunk in the same
// order as the chunk's slots: what a frame writes of each object (a node's transform) then lies
// packed together, away from the rest of the object, and is found from the object's address.
//
// Under AddressSanitizer the pools pass everything to operator new and delete, so that the
// sanitizer still sees a use of a destroyed node or component.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#include "engine/core/index_set.hpp"
#include "engine/core/sanitizers.hpp"

namespace engine {

class SlabPool {
  public:
    static constexpr bool kPooling = !SL_ASAN;
    static constexpr size_t kChunkBytes = size_t{1} << 16;
    static constexpr size_t kLargest = 4096;  // bigger objects come from operator new

    // A pool made with pooling off passes everything to operator new and delete. With sideBytes,
    // every slot has a side part of that many bytes, uninitialised, packed one after the other
    // in a block per chunk that starts at the slots' alignment.
    SlabPool(size_t size, size_t align, bool pooling = kPooling, size_t sideBytes = 0);
    // Gives the chunks back; every object made in the pool must be gone.
    ~SlabPool();
    SlabPool(const SlabPool&) = delete;
    SlabPool& operator=(const SlabPool&) = delete;

    // An object of `size` bytes: a slot when `size` is the pool's, else from operator new (a class
    // derived further, with fields of its own). Free must be given the same size.
    void* Allocate(size_t size) {
        if (!Pools(size)) return ::operator new(size);
        return Take();
    }
    void Free(void* p, size_t size) noexcept {
        if (!Pools(size)) return ::operator delete(p);
        Give(p);
    }

    size_t slotSize() const { return slot_; }
    bool pooling() const { return pooling_; }

    // The side part of the pooled object at p, in a pool of objects of `size` bytes aligned to
    // `align` whose side parts take `sideBytes` each. Constants let the compiler fold it to a
    // few instructions; it reads the chunk's header, one cache line for the chunk's objects.
    static void* SideOf(const void* p, size_t size, size_t align, size_t sideBytes) noexcept {
        const uintptr_t at = reinterpret_cast<uintptr_t>(p);
        const uintptr_t chunk = at & ~(uintptr_t{kChunkBytes} - 1);
        const size_t slot = SlotBytes(size, align), first = FirstSlot(align);
        const size_t i = (at - chunk - first) / slot;
        return reinterpret_cast<const Chunk*>(chunk)->side + i * sideBytes;
    }

  private:
    struct Chunk {
        uint32_t index;  // its number in the pool
        char* side;      // the side parts of its slots, if the pool has them
    };
    static constexpr size_t Align(size_t align) {
        return align > alignof(std::max_align_t) ? align : alignof(std::max_align_t);
    }
    static constexpr size_t SlotBytes(size_t size, size_t align) {
        return (size + Align(align) - 1) / Align(align) * Align(align);
    }
    static constexpr size_t FirstSlot(size_t align) {
        return (sizeof(Chunk) + Align(align) - 1) / Align(align) * Align(align);
    }
    bool Pools(size_t size) const { return pooling_ && size == size_; }
    void* Take();
    void* TakeSlot(size_t i);
    void Give(void* p) noexcept;
    void Grow(char* chunk);
    char* CutSideBlock(char*& spare);

    std::mutex lock_;
    bool pooling_;
    size_t size_;   // the object's size
    size_t slot_;   // the size rounded up to the alignment
    size_t first_;  // offset of the first slot in a chunk
    size_t perChunk_;
    size_t sideBytes_;
    size_t sideAlign_;
    size_t sideBlock_;  // the side parts of one chunk's slots, rounded up to sideAlign_
    std::vector<char*> chunks_;
    std::vector<char*> sideChunks_;  // what side blocks are cut from
    size_t sideUsed_ = 0;            // bytes cut from the last of them
    IndexSet free_;
    size_t capacity_ = 0;
    size_t lowest_ = 0;  // no free slot below it
};

// The pool of objects of class T, made on first use and kept for the program's life (objects
// may be freed by a world that outlives every static).
template <class T>
SlabPool& PoolOf() {
    static SlabPool* pool = new SlabPool(sizeof(T), alignof(T));
    return *pool;
}

}  // namespace engine
