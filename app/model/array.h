// The model's array: elements in order, a sequence like a vector's, in one block.
// No dependency on the GUI toolkit. Included by value.h.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <type_traits>
#include <utility>

#include "app/model/value.h"

namespace qv {

// An array's storage is one detail::Block head followed by its items, reached through rep_. A
// default-constructed array and a moved-from one both have a null rep_, so null is the empty
// state.
class Array {
public:
    using value_type = Value;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = Value&;
    using const_reference = const Value&;
    using pointer = Value*;
    using const_pointer = const Value*;
    using iterator = Value*;
    using const_iterator = const Value*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    Array() noexcept = default;
    Array(std::initializer_list<Value> values);
    // Integral iterator types are excluded so that two integers never match this template as an
    // iterator pair.
    template <typename It, typename = std::enable_if_t<!std::is_integral_v<It>>>
    Array(It first, It last);
    Array(const Array& other);  // deep copy
    // The block itself is taken over, so no element moves. Being noexcept lets standard containers
    // holding arrays move them rather than copy them.
    Array(Array&& other) noexcept : rep_(other.rep_) { other.rep_ = nullptr; }
    Array& operator=(const Array& other);
    Array& operator=(Array&& other) noexcept;
    ~Array();

    std::size_t size() const noexcept;
    bool empty() const noexcept { return size() == 0; }
    std::size_t capacity() const noexcept;
    void reserve(std::size_t n);
    void clear() noexcept;

    Value* data() noexcept;
    const Value* data() const noexcept;
    iterator begin() noexcept { return data(); }
    iterator end() noexcept { return data() + size(); }
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept { return data() + size(); }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }
    reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
    reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

    // Neither operator[], front() nor back() checks bounds: i must be below size(), and the array
    // must not be empty.
    Value& operator[](std::size_t i) noexcept { return data()[i]; }
    const Value& operator[](std::size_t i) const noexcept { return data()[i]; }
    Value& front() noexcept { return *data(); }
    const Value& front() const noexcept { return *data(); }
    // On an empty array, size() - 1 wraps around to the largest size_t.
    Value& back() noexcept { return (*this)[size() - 1]; }
    const Value& back() const noexcept { return (*this)[size() - 1]; }

    // A failed growth leaves the array as it was.
    void push_back(const Value& v);
    void push_back(Value&& v);
    template <typename... Args>
    Value& emplace_back(Args&&... args);
    void pop_back() noexcept;
    // Inserts before `pos` (end() appends); later elements move up one place.
    iterator insert(const_iterator pos, Value v);
    // Removes, closing the gap; returns the place after the removed ones.
    iterator erase(const_iterator pos);
    iterator erase(const_iterator first, const_iterator last);

    // Element by element, by the document's equality of values.
    friend bool operator==(const Array& a, const Array& b);
    friend bool operator!=(const Array& a, const Array& b) { return !(a == b); }

private:
    // Builder writes rep_ directly. Builder::array calls grow(count) on an empty array, relocates
    // the items into data(), then sets rep_->size itself.
    friend class Value;
    friend class detail::Builder;
    detail::Block* rep_ = nullptr;
    void grow(std::size_t capacity);
};

template <typename It, typename>
Array::Array(It first, It last) : Array() {
    // Only random-access iterators give the distance in one step, so only they reserve up front. A
    // range of 1000 pointers reserves once; a list's range grows as it is appended.
    if constexpr (std::is_base_of_v<std::random_access_iterator_tag,
                                    typename std::iterator_traits<It>::iterator_category>) {
        // The range must have first no later than last, or the difference is negative and the cast
        // makes it huge.
        reserve(static_cast<std::size_t>(last - first));
    }
    for (; first != last; ++first) emplace_back(*first);
}

template <typename... Args>
Value& Array::emplace_back(Args&&... args) {
    // The new value is complete before push_back can grow the block. An argument that refers to
    // one of this array's own elements is therefore read before any growth moves the elements.
    Value v(std::forward<Args>(args)...);
    push_back(std::move(v));
    return back();
}

}  // namespace qv
