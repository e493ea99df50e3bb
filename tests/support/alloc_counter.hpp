#pragma once
// Counts heap allocations, for the tests and benches that prove a path allocates nothing.
// It defines the program's operator new: in a program of several files that include it, every
// file but one defines ALLOC_COUNTER_ELSEWHERE first.
//
//   alloc_counter::Counting all(alloc_counter::Threads::All);   // every thread
//   alloc_counter::Counting here(alloc_counter::Threads::This); // only the calling thread
//   ... alloc_counter::allocations ...
//
// Under AddressSanitizer the sanitizer's allocator hooks see every malloc and operator new;
// elsewhere operator new (plain and aligned) is replaced, which sees only C++ allocations.
// With `ownCodeOnly` set, an allocation under AddressSanitizer is counted only when the first
// caller outside the sanitizer and the C++ runtime is this program, so that a library's own
// mallocs (the GL driver's) are told apart; without the sanitizer that is what operator new sees
// anyway, as long as the library is written in C.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "engine/core/sanitizers.hpp"

namespace alloc_counter {

inline std::atomic<bool> counting{false};       // on every thread
inline thread_local bool countingHere = false;  // on this thread
inline std::atomic<uint64_t> allocations{0};
inline std::atomic<bool> ownCodeOnly{false};
// Called for every allocation counted (to find where they come from); may allocate.
inline void (*onCounted)() = nullptr;

inline void Count() {
    if (countingHere || counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
        if (onCounted) onCounted();
    }
}
inline bool Active() {
    return countingHere || counting.load(std::memory_order_relaxed);
}

enum class Threads { All, This };

// Counts from its making to its end; allocations keeps its total afterwards.
class Counting {
  public:
    explicit Counting(Threads threads = Threads::All) : threads_(threads) {
        allocations = 0;
        if (threads_ == Threads::All)
            counting = true;
        else
            countingHere = true;
    }
    ~Counting() { Stop(); }
    Counting(const Counting&) = delete;
    Counting& operator=(const Counting&) = delete;
    uint64_t Stop() {
        if (threads_ == Threads::All)
            counting = false;
        else
            countingHere = false;
        return allocations.load();
    }

  private:
    Threads threads_;
};

}  // namespace alloc_counter

#if SL_ASAN
#include <dlfcn.h>
#include <execinfo.h>

#include <exception>

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
namespace alloc_counter {
inline const void* Base(const void* address) {
    Dl_info info{};
    return dladdr(address, &info) ? info.dli_fbase : nullptr;
}
// Whether the first caller past the sanitizer and the C++ runtime is this program.
inline bool FromOwnCode() {
    static const void* self = Base(reinterpret_cast<const void*>(&Count));
    static const void* sanitizer =
        Base(reinterpret_cast<const void*>(&__sanitizer_install_malloc_and_free_hooks));
    static const void* runtime = Base(reinterpret_cast<const void*>(&std::terminate));
    void* frames[24];
    int n = backtrace(frames, 24);
    // This hook (its frames), then the sanitizer's allocator, then who asked for the memory.
    int i = 0;
    while (i < n && Base(frames[i]) != self) ++i;
    while (i < n && Base(frames[i]) == self) ++i;
    while (i < n && (Base(frames[i]) == sanitizer || Base(frames[i]) == runtime)) ++i;
    return i < n && Base(frames[i]) == self;
}
inline thread_local bool inHook = false;
inline void OnMalloc(const volatile void*, size_t) {
    if (!Active() || inHook) return;
    inHook = true;
    if (!ownCodeOnly.load(std::memory_order_relaxed) || FromOwnCode()) Count();
    inHook = false;
}
inline void OnFree(const volatile void*) {}
// Loads the unwinder before anything is counted.
inline void Prepare() {
    void* warm[4];
    backtrace(warm, 4);
}
// Whether the counter sees allocations at all.
inline const bool hooked = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
}  // namespace alloc_counter
#else
namespace alloc_counter {
inline const bool hooked = true;
inline void Prepare() {}
}  // namespace alloc_counter
#ifndef ALLOC_COUNTER_ELSEWHERE
// The replacements pair malloc with free; GCC cannot see that once they are inlined.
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
void* operator new(std::size_t n, std::align_val_t a) {
    alloc_counter::Count();
    const auto align = static_cast<std::size_t>(a);
    if (void* p = std::aligned_alloc(align, ((n ? n : 1) + align - 1) / align * align)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop
#endif
#endif
