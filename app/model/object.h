// The model's object: members in insertion order in one block. No dependency on the
// GUI toolkit. Included by value.h.
//
// Small objects are searched member by member (never more than kIndexFrom - 1 of
// them); an object with room for more keeps a hash index of its names in step with
// its members, so a lookup by name never walks a long object and reading one is
// never quadratic. Lookups only read.
#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "app/model/value.h"

namespace qv {

class Object {
public:
    static constexpr std::size_t kIndexFrom = 17;

    // Iterators name members in order; like a map's, they give the name read-only
    // (`->first`) and the value through `value()`.
    template <bool Const>
    class basic_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Member;
        using difference_type = std::ptrdiff_t;
        using pointer = const Member*;
        using reference = const Member&;
        using MemberPtr = std::conditional_t<Const, const Member*, Member*>;

        basic_iterator() = default;
        explicit basic_iterator(MemberPtr p) : p_(p) {}
        template <bool C = Const, typename = std::enable_if_t<C>>
        basic_iterator(const basic_iterator<false>& o) : p_(o.p_) {}

        reference operator*() const { return *p_; }
        pointer operator->() const { return p_; }
        reference operator[](difference_type n) const { return p_[n]; }
        std::conditional_t<Const, const Value&, Value&> value() const { return p_->second; }
        const Name& key() const { return p_->first; }

        basic_iterator& operator++() { ++p_; return *this; }
        basic_iterator operator++(int) { auto t = *this; ++p_; return t; }
        basic_iterator& operator--() { --p_; return *this; }
        basic_iterator operator--(int) { auto t = *this; --p_; return t; }
        basic_iterator& operator+=(difference_type n) { p_ += n; return *this; }
        basic_iterator& operator-=(difference_type n) { p_ -= n; return *this; }
        friend basic_iterator operator+(basic_iterator a, difference_type n) { return a += n; }
        friend basic_iterator operator+(difference_type n, basic_iterator a) { return a += n; }
        friend basic_iterator operator-(basic_iterator a, difference_type n) { return a -= n; }
        friend difference_type operator-(const basic_iterator& a, const basic_iterator& b) { return a.p_ - b.p_; }
        friend bool operator==(const basic_iterator& a, const basic_iterator& b) { return a.p_ == b.p_; }
        friend bool operator!=(const basic_iterator& a, const basic_iterator& b) { return a.p_ != b.p_; }
        friend bool operator<(const basic_iterator& a, const basic_iterator& b) { return a.p_ < b.p_; }

    private:
        template <bool>
        friend class basic_iterator;
        friend class Object;
        MemberPtr p_ = nullptr;
    };
    using iterator = basic_iterator<false>;
    using const_iterator = basic_iterator<true>;
    using value_type = Member;
    using size_type = std::size_t;

    Object() noexcept = default;
    Object(const Object& other);  // deep copy
    Object(Object&& other) noexcept : rep_(other.rep_) { other.rep_ = nullptr; }
    Object& operator=(const Object& other);
    Object& operator=(Object&& other) noexcept;
    ~Object();

    std::size_t size() const noexcept;
    bool empty() const noexcept { return size() == 0; }
    void reserve(std::size_t n);

    iterator begin() noexcept { return iterator(members()); }
    iterator end() noexcept { return iterator(members() + size()); }
    const_iterator begin() const noexcept { return const_iterator(members()); }
    const_iterator end() const noexcept { return const_iterator(members() + size()); }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }

    iterator find(std::string_view name) noexcept;
    const_iterator find(std::string_view name) const noexcept;
    std::size_t count(std::string_view name) const noexcept { return find(name) != end() ? 1 : 0; }
    // Throws std::out_of_range when there is no such member.
    Value& at(std::string_view name);
    const Value& at(std::string_view name) const;

    // A new name is added last; an existing one takes the value in its place.
    std::pair<iterator, bool> insert_or_assign(std::string_view name, Value value);
    // Adds the member last unless the name is already there (then nothing changes).
    std::pair<iterator, bool> insert(std::pair<std::string, Value> member);
    // Removes the member, closing the gap (linear: never erase in a loop). Returns 0 or 1.
    std::size_t erase(std::string_view name);

    // Edits in place: each touches the members concerned and the index, never copies
    // the other names, and when it throws the object is as it was.

    // Exchanges the members at `pos` and `pos + 1`, which must both exist.
    void swap_neighbours(std::size_t pos) noexcept;
    // Gives the member at `pos` the name `name`, which no other member may have.
    void rename(std::size_t pos, std::string_view name);
    // Puts the member `name` with `value` before position `at` (0 to size(); beyond is
    // the end); the members from there on move up one place. A name that already was
    // a member stands once, at the first of its two places, with the new value.
    // Returns the member's former position, if it had one.
    std::optional<std::size_t> put(std::size_t at, std::string_view name, Value value);

private:
    friend class Value;
    friend class detail::Builder;
    detail::Block* rep_ = nullptr;

    Member* members() const noexcept;
    std::size_t capacity() const noexcept;
    std::ptrdiff_t position(std::string_view name) const noexcept;
    // Makes room for `capacity` members: a new block and, from kIndexFrom on, a new
    // index; when either cannot be had, the object stays as it was.
    void grow(std::size_t capacity);
    // Appends a member whose name is not yet there; the room must be there.
    void append_new(Value&& name, Value&& value) noexcept;
};

}  // namespace qv
