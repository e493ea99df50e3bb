#pragma once
// Memory for the frames of timed routines. A routine started every second (a popup put away
// after a delay) would otherwise cost a heap allocation each time: frames are kept by size, in
// steps of 64 bytes, on a free list of the thread that frees them, and handed out again. The
// memory is never given back. Under AddressSanitizer every frame comes from operator
// new, so that a use of a finished routine's frame is still caught.
#include <cstddef>

namespace engine::frame_store {

void* Allocate(size_t size);
void Free(void* p, size_t size) noexcept;

}  // namespace engine::frame_store
