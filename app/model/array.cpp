// The model's array. No dependency on the GUI toolkit.
#include <new>

#include "app/model/block.h"
#include "app/model/value.h"

namespace qv {

using detail::relocate;

// Elements start right after the block head (see data()), so the head must take exactly one
// value's room.
static_assert(sizeof(detail::Block) == sizeof(Value), "a block's head takes one value's room");
static_assert(sizeof(Array) == sizeof(void*) && alignof(Array) <= alignof(void*), "an array is held inside its value");

// Each constructor delegates to the empty one first, so that a copy that runs out of
// memory half-way is destroyed, and nothing is left behind.
Array::Array(std::initializer_list<Value> values) : Array() {
    reserve(values.size());
    for (const Value& v : values) push_back(v);
}

// Reserving first means the loop never grows more than once. If a push_back throws, the delegated
// empty constructor has already finished, so the destructor frees whatever was copied.
Array::Array(const Array& other) : Array() {
    reserve(other.size());
    for (const Value& v : other) push_back(v);
}

Array& Array::operator=(const Array& other) {
    if (this != &other) {
        // The copy is made before anything of *this changes, so a copy that fails leaves *this as
        // it was.
        Array tmp(other);
        *this = std::move(tmp);
    }
    return *this;
}

Array& Array::operator=(Array&& other) noexcept {
    if (this != &other) {
        Array tmp(std::move(other));
        // After the swap, tmp holds the old block, which is destroyed and freed when tmp goes out
        // of scope.
        std::swap(rep_, tmp.rep_);
    }
    return *this;
}

Array::~Array() {
    // The elements are destroyed before their block is freed, since free_block does not run their
    // destructors.
    clear();
    detail::free_block(rep_);
}

std::size_t Array::size() const noexcept { return rep_ ? rep_->size : 0; }
std::size_t Array::capacity() const noexcept { return rep_ ? rep_->capacity : 0; }
Value* Array::data() noexcept { return rep_ ? reinterpret_cast<Value*>(rep_ + 1) : nullptr; }
const Value* Array::data() const noexcept { return rep_ ? reinterpret_cast<const Value*>(rep_ + 1) : nullptr; }

// Capacity is checked against kMaxItems before being cast to uint32. The elements are moved
// bitwise with memcpy, so the old block is freed without running any destructors.
void Array::grow(std::size_t capacity) {
    if (capacity > detail::kMaxItems) throw std::length_error("too many items in one container");
    auto* rep = static_cast<detail::Block*>(detail::new_block(sizeof(detail::Block) + capacity * sizeof(Value)));
    rep->size = 0;
    rep->capacity = static_cast<std::uint32_t>(capacity);
    rep->index = nullptr;
    if (rep_) {
        rep->size = rep_->size;
        std::memcpy(static_cast<void*>(rep + 1), static_cast<const void*>(data()), rep_->size * sizeof(Value));
        detail::free_block(rep_);
    }
    rep_ = rep;
}

void Array::reserve(std::size_t n) {
    if (n > capacity()) grow(n);
}

void Array::clear() noexcept {
    if (!rep_) return;
    Value* v = data();
    for (std::uint32_t k = 0; k < rep_->size; ++k) v[k].~Value();
    rep_->size = 0;
}

void Array::push_back(const Value& v) {
    Value copy(v);  // before any growth: `v` may be one of the elements
    push_back(std::move(copy));
}

void Array::push_back(Value&& v) {
    if (size() == capacity()) {
        // grow frees the old block, which may hold v, so v is moved out first; if growing fails, v
        // gets its value back.
        Value keep(std::move(v));  // `v` may be one of the elements
        try {
            // Capacity goes 0, 4, 8, 16 and so on: it starts at 4 and doubles.
            grow(capacity() ? 2 * capacity() : 4);
        } catch (...) {
            v = std::move(keep);
            throw;
        }
        relocate(data() + rep_->size, &keep, 1);
    } else {
        relocate(data() + rep_->size, &v, 1);
    }
    ++rep_->size;
}

void Array::pop_back() noexcept {
    // The array must not be empty: rep_ is used unchecked.
    data()[rep_->size - 1].~Value();
    --rep_->size;
}

Array::iterator Array::insert(const_iterator pos, Value v) {
    // The index is taken before grow, which would leave pos pointing into the freed block.
    const std::size_t at = static_cast<std::size_t>(pos - begin());
    if (size() == capacity()) grow(capacity() ? 2 * capacity() : 4);
    Value* d = data();
    std::memmove(static_cast<void*>(d + at + 1), static_cast<const void*>(d + at), (rep_->size - at) * sizeof(Value));
    relocate(d + at, &v, 1);
    ++rep_->size;
    return d + at;
}

Array::iterator Array::erase(const_iterator first, const_iterator last) {
    // An empty range returns at once, without touching rep_, which may be null.
    if (first == last) return const_cast<iterator>(first);
    Value* d = data();
    const std::size_t from = static_cast<std::size_t>(first - d), to = static_cast<std::size_t>(last - d);
    for (std::size_t k = from; k < to; ++k) d[k].~Value();
    std::memmove(static_cast<void*>(d + from), static_cast<const void*>(d + to), (rep_->size - to) * sizeof(Value));
    rep_->size -= static_cast<std::uint32_t>(to - from);
    return d + from;
}

Array::iterator Array::erase(const_iterator pos) { return erase(pos, pos + 1); }

}  // namespace qv
