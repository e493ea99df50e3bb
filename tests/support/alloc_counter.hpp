#pragma once
// Counts heap allocations while `counting` is set, on any thread. Under AddressSanitizer its
// allocator hooks see every malloc and operator new; elsewhere operator new is replaced. Include
// it in one source file of a test program only: it defines the program's operator new.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "engine/core/sanitizers.hpp"

namespace alloc_counter {
inline std::atomic<bool> counting{false};
inline std::atomic<uint64_t> allocations{0};
inline void Count() {
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace alloc_counter

#if SL_ASAN
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
namespace alloc_counter {
inline void OnMalloc(const volatile void*, size_t) {
    Count();
}
inline void OnFree(const volatile void*) {}
// Whether the counter sees allocations at all.
inline const bool hooked = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
}  // namespace alloc_counter
#else
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    alloc_counter::Count();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop
namespace alloc_counter {
inline const bool hooked = true;
}  // namespace alloc_counter
#endif
