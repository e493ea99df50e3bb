// The pools that nodes, components and lifetime tokens are made in: lowest free slot first, so
// what is made in a row sits in a row, and again after a scene has gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/slab_pool.hpp"
#include "engine/core/world.hpp"

using namespace engine;

namespace {

constexpr size_t kSize = 40;

std::vector<char*> TakeMany(SlabPool& pool, size_t n) {
    std::vector<char*> out;
    for (size_t i = 0; i < n; ++i) out.push_back(static_cast<char*>(pool.Allocate(kSize)));
    return out;
}

}  // namespace

TEST(CoreSlabPool, HandsOutSlotsInARowAndTheLowestFreeOneFirst) {
    SlabPool pool(kSize, 8, true);
    ASSERT_TRUE(pool.pooling());
    ASSERT_EQ(pool.slotSize(), 48u) << "rounded up to the allocator's alignment";
    const size_t perChunk = SlabPool::kChunkBytes / pool.slotSize() - 1;
    // Several chunks' worth: inside a chunk each slot follows the one before.
    std::vector<char*> made = TakeMany(pool, 3 * perChunk);
    size_t inARow = 0;
    for (size_t i = 1; i < made.size(); ++i) {
        EXPECT_NE(made[i], made[i - 1]);
        if (made[i] - made[i - 1] == static_cast<ptrdiff_t>(pool.slotSize())) ++inARow;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(made[i]) % alignof(std::max_align_t), 0u);
    }
    EXPECT_GE(inARow, made.size() - 4) << "only a new chunk breaks the row";

    // Freed slots are taken again lowest first, whatever order they were freed in.
    for (size_t i : {size_t{700}, size_t{5}, size_t{300}}) pool.Free(made[i], kSize);
    EXPECT_EQ(pool.Allocate(kSize), made[5]);
    EXPECT_EQ(pool.Allocate(kSize), made[300]);
    EXPECT_EQ(pool.Allocate(kSize), made[700]);

    // Everything freed, newest first, then made again: the same slots in the same order.
    for (size_t i = made.size(); i-- > 0;) pool.Free(made[i], kSize);
    EXPECT_EQ(TakeMany(pool, made.size()), made);
    for (char* p : made) pool.Free(p, kSize);
}

// A freed slot is found again from its address alone, for slots of every width a pool takes:
// each of two chunks' slots, freed in an order of their own, comes back lowest first.
TEST(CoreSlabPool, EveryWidthOfSlotIsFoundAgainFromItsAddress) {
    for (size_t size : {size_t{1}, size_t{16}, size_t{40}, size_t{72}, size_t{200}, size_t{1000},
                        size_t{4000}, SlabPool::kLargest}) {
        SCOPED_TRACE(size);
        SlabPool pool(size, 8, true);
        ASSERT_TRUE(pool.pooling());
        const size_t n = 2 * ((SlabPool::kChunkBytes - 16) / pool.slotSize());
        std::vector<void*> made;
        for (size_t i = 0; i < n; ++i) made.push_back(pool.Allocate(size));
        for (size_t i = 0; i < n; i += 2) pool.Free(made[i], size);  // the even ones, then the odd
        for (size_t i = 1; i < n; i += 2) pool.Free(made[n - i], size);
        std::vector<void*> again;
        for (size_t i = 0; i < n; ++i) again.push_back(pool.Allocate(size));
        EXPECT_EQ(again, made);
        for (void* p : again) pool.Free(p, size);
    }
}

TEST(CoreSlabPool, OtherSizesAndAPoolWithPoolingOffGoToOperatorNew) {
    SlabPool pool(kSize, 8, true);
    char* first = static_cast<char*>(pool.Allocate(kSize));
    // A class derived further, with fields of its own, asks for more than the pool's size.
    void* bigger = pool.Allocate(kSize + 16);
    pool.Free(bigger, kSize + 16);
    char* second = static_cast<char*>(pool.Allocate(kSize));
    EXPECT_EQ(second, first + pool.slotSize()) << "the other size took no slot";
    pool.Free(first, kSize);
    pool.Free(second, kSize);

    SlabPool off(kSize, 8, false);
    EXPECT_FALSE(off.pooling());
    void* p = off.Allocate(kSize);
    off.Free(p, kSize);
    SlabPool huge(SlabPool::kLargest + 8, 8, true);
    EXPECT_FALSE(huge.pooling()) << "too big for a chunk to be worth it";
}

// Each slot's side part is found from the slot's address alone, is its own, and lies right after
// the side part of the slot before it; over several chunks, and again after slots were freed.
TEST(CoreSlabPool, EachSlotsSidePartIsItsOwnAndFollowsThePreviousOne) {
    struct Case {
        size_t size, align, side;
    };
    for (Case k : {Case{40, 8, 32}, Case{216, 8, 32}, Case{200, 64, 8}, Case{24, 16, 16}}) {
        SCOPED_TRACE(k.size);
        SlabPool pool(k.size, k.align, true, k.side);
        ASSERT_TRUE(pool.pooling());
        const size_t n = 3 * (SlabPool::kChunkBytes / pool.slotSize());
        std::vector<char*> made, sides;
        for (size_t i = 0; i < n; ++i) {
            made.push_back(static_cast<char*>(pool.Allocate(k.size)));
            sides.push_back(static_cast<char*>(SlabPool::SideOf(made[i], k.size, k.align, k.side)));
            std::fill(sides[i], sides[i] + k.side, static_cast<char>(i % 97 + 1));
        }
        size_t follows = 0;
        for (size_t i = 0; i < n; ++i) {
            EXPECT_EQ(std::count(sides[i], sides[i] + k.side, static_cast<char>(i % 97 + 1)),
                      static_cast<long>(k.side))
                << "slot " << i << " shares its side part";
            if (i > 0 && sides[i] == sides[i - 1] + k.side) ++follows;
        }
        EXPECT_GE(follows, n - 4) << "only a new chunk starts a new block";
        pool.Free(made[7], k.size);
        EXPECT_EQ(SlabPool::SideOf(pool.Allocate(k.size), k.size, k.align, k.side), sides[7]);
        for (char* p : made) pool.Free(p, k.size);
    }
    EXPECT_THROW(SlabPool(24, 16, true, 48), std::invalid_argument)
        << "a chunk's side parts must fit in a chunk";
}

namespace {
uintptr_t ChunkAt(const void* p) {
    return reinterpret_cast<uintptr_t>(p) & ~uintptr_t{SlabPool::kChunkBytes - 1};
}
}  // namespace

// The chunks of a pool that has gone serve the next pool, of whatever size, before new memory.
TEST(CoreSlabPool, AGonePoolsChunksServeTheNextPool) {
    std::set<uintptr_t> before;
    {
        SlabPool pool(kSize, 8, true);
        const size_t perChunk = SlabPool::kChunkBytes / pool.slotSize() - 1;
        std::vector<char*> made = TakeMany(pool, 3 * perChunk);
        for (char* p : made) before.insert(ChunkAt(p));
        for (char* p : made) pool.Free(p, kSize);
    }
    ASSERT_EQ(before.size(), 3u);
    SlabPool other(200, 16, true);
    std::set<uintptr_t> after;
    std::vector<void*> made;
    for (size_t i = 0; i < 3 * (SlabPool::kChunkBytes / 208 - 1); ++i) {
        made.push_back(other.Allocate(200));
        after.insert(ChunkAt(made.back()));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(made.back()) % 16, 0u);
    }
    EXPECT_EQ(after, before);
    for (void* p : made) other.Free(p, 200);
}

// Worlds on other threads share the pools: slots taken and given at once by several threads are
// never handed to two of them.
TEST(CoreSlabPool, ThreadsSharingAPoolNeverGetTheSameSlot) {
    SlabPool pool(kSize, 8, true);
    constexpr int kThreads = 4, kRounds = 200, kHeld = 64;
    std::vector<int> spoilt(kThreads, 0);
    std::vector<std::vector<char*>> kept(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                std::vector<char*> held = TakeMany(pool, kHeld);
                for (char* p : held) std::fill(p, p + kSize, static_cast<char>(t + 1));
                for (char* p : held)
                    if (std::count(p, p + kSize, static_cast<char>(t + 1)) != kSize) ++spoilt[t];
                const size_t keep = round % 2 ? 1 : 0;  // some slots stay taken, so rows get holes
                for (size_t i = keep; i < held.size(); ++i) pool.Free(held[i], kSize);
                if (keep) kept[t].push_back(held[0]);
            }
        });
    for (std::thread& t : threads) t.join();
    std::set<char*> all;
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(spoilt[t], 0) << "thread " << t << " found its slots written by another";
        for (char* p : kept[t]) {
            EXPECT_TRUE(all.insert(p).second) << "a slot held twice";
            EXPECT_EQ(std::count(p, p + kSize, static_cast<char>(t + 1)), static_cast<long>(kSize));
            pool.Free(p, kSize);
        }
    }
}

namespace {
struct Marker : Behaviour<Marker> {
    int value = 0;
};
struct Wider : Marker {
    double extra[4] = {};
};
}  // namespace

// Components of one class made one after another sit one after another; a class derived further
// without Behaviour of its own still works (it is not pooled).
TEST(CoreSlabPool, ComponentsOfAClassSitInCreationOrder) {
    if (!PoolOf<Marker>().pooling()) GTEST_SKIP() << "no pools under AddressSanitizer";
    World w;
    std::vector<Marker*> made;
    for (int i = 0; i < 50; ++i) {
        Node* n = w.CreateNode("item");
        made.push_back(n->AddComponent<Marker>());
        n->AddComponent<Wider>()->extra[3] = 1;
    }
    const size_t slot = PoolOf<Marker>().slotSize();
    size_t inARow = 0;
    for (size_t i = 1; i < made.size(); ++i)
        if (reinterpret_cast<char*>(made[i]) - reinterpret_cast<char*>(made[i - 1]) ==
            static_cast<ptrdiff_t>(slot))
            ++inARow;
    EXPECT_GE(inARow, made.size() - 2);

    // After the scene goes, the next one's components take the same slots in the same order.
    std::vector<Marker*> again;
    for (Node* n : w.Roots()) w.Destroy(n);
    w.Frame(1.f / 60.f);
    for (int i = 0; i < 50; ++i) again.push_back(w.CreateNode("item")->AddComponent<Marker>());
    EXPECT_EQ(again, made);
}
