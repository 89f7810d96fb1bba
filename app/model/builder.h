// How the reader builds containers: its scratch stack of completed items and the
// building of arrays and objects from it. For the model's own files only.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>

#include "app/model/block.h"
#include "app/model/value.h"

namespace qv::detail {

// The reader's stack of completed items, in a block laid out as the block of an array
// or object (room for the head, then the items) and taken from the same allocator, so
// that the container that fills it can take it over whole.
class Scratch {
public:
    Scratch() = default;
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch() {
        for (std::size_t k = 0; k < size_; ++k) items()[k].~Value();
        free_block(block_);
    }

    // Room for `n` items, asked once: growing would copy the stack and touch its pages
    // twice, while room reserved but never used costs no memory.
    void reserve(std::size_t n) {
        if (n > cap_) move_to(n);
    }
    std::size_t size() const noexcept { return size_; }
    std::size_t capacity() const noexcept { return cap_; }
    Value* items() const noexcept { return static_cast<Value*>(block_) + 1; }
    Value& back() noexcept { return items()[size_ - 1]; }

    void push(Value&& v) {
        if (size_ == cap_) move_to(cap_ ? 2 * cap_ : 64);
        new (items() + size_) Value(std::move(v));
        ++size_;
    }
    // Drops the items from `n` on, which have all been moved out (they are null).
    void shrink(std::size_t n) noexcept { size_ = n; }

private:
    friend class Builder;
    void* block_ = nullptr;
    std::size_t size_ = 0;
    std::size_t cap_ = 0;

    void move_to(std::size_t n) {
        void* b = new_block((n + 1) * sizeof(Value));
        if (block_) {
            std::memcpy(static_cast<void*>(static_cast<Value*>(b) + 1), static_cast<const void*>(items()),
                        size_ * sizeof(Value));
            free_block(block_);
        }
        block_ = b;
        cap_ = n;
    }
    // Hands the block over; the stack is then empty.
    void* release() noexcept {
        void* b = block_;
        block_ = nullptr;
        size_ = cap_ = 0;
        return b;
    }
};

// Builds containers at their final size: the bytes of the items move, nothing is
// copied, and the sources are left null. An object's items stand as name, value,
// name, value, each name a string value; a name that comes again keeps its first
// place and takes the later value. When memory runs out, the items not yet placed
// stay where they were and are freed with the scratch stack.
class Builder {
public:
    static Value array(Value* items, std::size_t count);
    static Value object(Value* pairs, std::size_t members);
    // The whole stack, every item of it, becomes the container's own block, so the
    // largest container is never copied.
    static Value adopt_array(Scratch& stack);
    static Value adopt_object(Scratch& stack);
};

}  // namespace qv::detail
