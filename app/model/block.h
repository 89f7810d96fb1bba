// The memory of the model's containers and long texts, for the model's own files only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "app/model/value.h"

namespace qv::detail {

// The head of an array's or object's block, the size of one value, followed by its
// items: the reader's scratch stack has the same layout, so the document's main
// container can take that block over.
struct Block {
    std::uint32_t size;
    std::uint32_t capacity;
    void* index;  // an object's hash index, when it has one
};

// The most items one container holds: its size fits the head with a bit to spare.
constexpr std::size_t kMaxItems = 0xFFFFFFFFu / 2;

// Moves the bytes of `n` values from `from` to `to` and leaves the sources null: a
// value holds nothing that points at itself.
inline void relocate(Value* to, Value* from, std::size_t n) noexcept {
    std::memcpy(static_cast<void*>(to), static_cast<const void*>(from), n * sizeof(Value));
    for (std::size_t k = 0; k < n; ++k) new (from + k) Value();
}

// A block for `bytes` bytes, aligned for values. It comes from the C++ allocator,
// except while a large text is read (see ReadArena). Throws std::bad_alloc.
void* new_block(std::size_t bytes);
// Gives back a block of either source, on any thread.
void free_block(void* p) noexcept;

// While one lives, the small blocks its thread asks for come from 2 MB chunks of the
// model's own, one after the other, with no list of free blocks: where the system
// backs a chunk with one large page, a large document's millions of small blocks cost
// a fault per 2 MB instead of one per 4 KB page, which is most of what a read from the
// C library's heap costs. Each chunk counts the blocks it holds and goes back to the
// system when the last of them is freed, on whatever thread; until then a freed
// block's room stays unused, so a document that stays never holds more than its read
// took. Under the sanitizers there are no chunks: every block comes from the C++
// allocator, so they see every block.
class ReadArena {
public:
    ReadArena() noexcept;
    ~ReadArena();
    ReadArena(const ReadArena&) = delete;
    ReadArena& operator=(const ReadArena&) = delete;

    // A block from the current chunk or a fresh one; nullptr for a large block, or
    // when no chunk can be had.
    void* allocate(std::size_t bytes) noexcept;

private:
    ReadArena* outer_;
    char* chunk_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
    std::uint64_t placed_ = 0;  // blocks placed in the current chunk
    void leave() noexcept;
};

}  // namespace qv::detail
