#pragma once
// SL_ASAN is 1 in a build with AddressSanitizer (gcc or clang), 0 otherwise: code that measures
// the heap asks the sanitizer's allocator instead of replacing operator new there.
#if defined(__SANITIZE_ADDRESS__)
#define SL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SL_ASAN 1
#endif
#endif
#ifndef SL_ASAN
#define SL_ASAN 0
#endif
