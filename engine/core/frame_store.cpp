#include "engine/core/frame_store.hpp"

#include <new>

#include "engine/core/sanitizers.hpp"

namespace engine::frame_store {

namespace {
constexpr size_t kStep = 64;
constexpr size_t kClasses = 64;  // frames up to 4 KB are kept; larger ones are not

struct FreeBlock {
    FreeBlock* next;
};

// Never emptied: a frame may be freed while the thread's other locals are being destroyed.
struct Lists {
    FreeBlock* heads[kClasses] = {};
};
thread_local constinit Lists t_lists;

size_t ClassOf(size_t size) {
    return (size + kStep - 1) / kStep - 1;
}
}  // namespace

void* Allocate(size_t size) {
    const size_t c = ClassOf(size);
    if (SL_ASAN || c >= kClasses) return ::operator new(size);
    if (FreeBlock* b = t_lists.heads[c]) {
        t_lists.heads[c] = b->next;
        return b;
    }
    return ::operator new((c + 1) * kStep);
}

void Free(void* p, size_t size) noexcept {
    const size_t c = ClassOf(size);
    if (SL_ASAN || c >= kClasses) return ::operator delete(p);
    auto* b = static_cast<FreeBlock*>(p);
    b->next = t_lists.heads[c];
    t_lists.heads[c] = b;
}

}  // namespace engine::frame_store
