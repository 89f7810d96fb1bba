// Memory for the model's blocks. Small ones (the bytes of strings, small containers)
// come in size classes carved from large chunks: a big document holds millions of
// them, and the C library's allocator spends more on each (and on its fresh pages)
// than on the rest of a read.
#pragma once

#include <cstddef>
#include <new>

namespace qv::detail {

constexpr std::size_t kPoolMax = 1024;  // larger blocks go to operator new

void* pool_alloc(std::size_t bytes);
void pool_free(void* p, std::size_t bytes) noexcept;

// Memory for a block of any size from the C library (freed with ::operator delete);
// a large one is advised for large pages.
void* new_block_memory(std::size_t bytes);

// The block's size is given again when it is freed, as every block of the model
// knows its own.
inline void* small_block(std::size_t bytes) { return bytes <= kPoolMax ? pool_alloc(bytes) : new_block_memory(bytes); }
inline void free_small_block(void* p, std::size_t bytes) noexcept {
    if (bytes <= kPoolMax)
        pool_free(p, bytes);
    else
        ::operator delete(p);
}

}  // namespace qv::detail
