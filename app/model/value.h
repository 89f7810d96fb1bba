// The document model: one JSON value tree. No dependency on the GUI toolkit.
//
// Memory is the model's main cost on large documents, so every value is 16 bytes, a
// string of up to 14 bytes lives inside its value, a longer one (and an integer beyond
// 64 bits) takes one block of exactly its size, and an array or an object is one block
// of elements or members held inside its value, with no allocation at all while it is
// empty.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace qv {

enum class Kind : std::uint8_t { Null, False, True, Integer, Float, String, Array, Object };

class Value;
class Object;
class Name;
struct Member;

// Raised by the model's operations (a missing member, an index outside an array,
// a step into a scalar, a wrong kind).
class ModelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {
// The head of an array's or object's block, the size of one value: the block of the
// reader's scratch stack can become the block of the document's main container.
struct Block {
    std::uint32_t size;
    std::uint32_t capacity;
    void* index;  // an object's hash index, when it has one
};
}  // namespace detail

// Elements in order, a sequence like a vector's.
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
    template <typename It, typename = std::enable_if_t<!std::is_integral_v<It>>>
    Array(It first, It last);
    Array(const Array& other);  // deep copy
    Array(Array&& other) noexcept : rep_(other.rep_) { other.rep_ = nullptr; }
    Array& operator=(const Array& other);
    Array& operator=(Array&& other) noexcept;
    ~Array();

    std::size_t size() const noexcept { return rep_ ? rep_->size : 0; }
    bool empty() const noexcept { return size() == 0; }
    std::size_t capacity() const noexcept { return rep_ ? rep_->capacity : 0; }
    void reserve(std::size_t n);
    void clear() noexcept;

    Value* data() noexcept { return reinterpret_cast<Value*>(rep_ ? rep_ + 1 : nullptr); }
    const Value* data() const noexcept { return reinterpret_cast<const Value*>(rep_ ? rep_ + 1 : nullptr); }
    iterator begin() noexcept { return data(); }
    iterator end() noexcept;
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept;
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }
    reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
    reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

    Value& operator[](std::size_t i) noexcept;
    const Value& operator[](std::size_t i) const noexcept;
    Value& front() noexcept { return *data(); }
    const Value& front() const noexcept { return *data(); }
    Value& back() noexcept { return (*this)[size() - 1]; }
    const Value& back() const noexcept { return (*this)[size() - 1]; }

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
    friend class Value;
    friend class Builder;
    detail::Block* rep_ = nullptr;
    void grow(std::size_t capacity);
};

// An object's members in insertion order. Small objects are searched member by
// member (never more than kIndexFrom - 1 of them); larger ones keep a hash index, so a
// lookup by name never walks a long object and reading one is never quadratic. The
// index is made at the first lookup by name after a read, a copy, a growth or an
// erase, so an object that is only read and shown never pays for it. A lookup may
// thus change the object's own memory: like every use of the model, lookups belong
// to one thread.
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
        std::conditional_t<Const, const Value&, Value&> value() const;
        const Name& key() const;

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

    iterator begin() noexcept;
    iterator end() noexcept;
    const_iterator begin() const noexcept;
    const_iterator end() const noexcept;
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }

    iterator find(std::string_view name);
    const_iterator find(std::string_view name) const;
    std::size_t count(std::string_view name) const { return find(name) != end() ? 1 : 0; }
    // Throws std::out_of_range when there is no such member.
    Value& at(std::string_view name);
    const Value& at(std::string_view name) const;

    // A new name is added last; an existing one takes the value in its place.
    std::pair<iterator, bool> insert_or_assign(std::string_view name, Value value);
    // Adds the member last unless the name is already there (then nothing changes).
    std::pair<iterator, bool> insert(std::pair<std::string, Value> member);
    // Removes the member, closing the gap (linear: never erase in a loop). Returns 0 or 1.
    std::size_t erase(std::string_view name);

private:
    friend class Value;
    friend class Builder;
    detail::Block* rep_ = nullptr;

    Member* members() const noexcept;
    std::ptrdiff_t position(std::string_view name, std::uint32_t hash) const;
    bool wants_index() const noexcept { return size() >= kIndexFrom; }
    // The hash a lookup of `name` needs: none where the object is searched member by member.
    std::uint32_t lookup_hash(std::string_view name) const noexcept;
    // Appends a member whose name is known to be new, growing as needed.
    Member& append(Value&& name, Value&& value, std::uint32_t hash);
    void grow(std::size_t capacity);
    // An index with room for `members` members, or none for a small object.
    void rebuild_index(std::size_t members);
    void drop_index() noexcept;
};

// Moves of values are moves of their 16 bytes: nothing in a value points at itself.
class Value {
public:
    Value() noexcept { set_kind(Kind::Null); }  // null
    Value(const Value& other);  // deep copy
    Value(Value&& other) noexcept {
        std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof(Value));
        other.set_kind(Kind::Null);
    }
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value() {
        if (kind() >= Kind::String || (kind() == Kind::Integer && w_.aux)) release();
    }

    static Value null();
    static Value boolean(bool b);
    static Value integer(std::int64_t i);
    // Decimal digits with an optional leading '-', any length; kept exact.
    // Throws ModelError when the text is not such a number.
    static Value integer_text(std::string_view digits);
    static Value floating(double d);
    static Value string(std::string_view utf8);
    static Value array();
    static Value array(Array elements);
    static Value object();
    static Value object(Object members);

    Kind kind() const noexcept { return w_.kind; }
    bool is_null() const noexcept { return kind() == Kind::Null; }
    bool is_bool() const noexcept { return kind() == Kind::True || kind() == Kind::False; }
    bool is_integer() const noexcept { return kind() == Kind::Integer; }
    bool is_float() const noexcept { return kind() == Kind::Float; }
    bool is_number() const noexcept { return is_integer() || is_float(); }
    bool is_string() const noexcept { return kind() == Kind::String; }
    bool is_array() const noexcept { return kind() == Kind::Array; }
    bool is_object() const noexcept { return kind() == Kind::Object; }
    bool is_container() const noexcept { return is_array() || is_object(); }
    bool is_scalar() const noexcept { return !is_container(); }

    // Accessors throw ModelError on the wrong kind.
    bool as_bool() const;
    bool int_fits64() const;          // an integer that fits in int64_t
    std::int64_t as_int64() const;    // throws ModelError when it does not fit
    std::string int_text() const;     // decimal text of any integer
    double as_double() const;         // an integer or a float as a double
    // The string's bytes: a view into the value (valid while it is unchanged), or a copy.
    std::string_view str() const;
    std::string as_string() const { return std::string(str()); }
    const Array& as_array() const;
    Array& as_array();
    const Object& as_object() const;
    Object& as_object();

    // Number of elements or members of a container; throws for a scalar.
    std::size_t size() const;

    // Equality of document values: numbers by value across integers and floats,
    // true/false equal to 1/0, null only to null, arrays element-wise in order,
    // objects by names and values in any order; a text never equals a number.
    friend bool operator==(const Value& a, const Value& b);
    friend bool operator!=(const Value& a, const Value& b) { return !(a == b); }

    // Same kind and same content throughout (true is not 1, 1 is not 1.0), members in
    // the same order, floats bit for bit (0.0 is not -0.0).
    bool identical(const Value& other) const;

private:
    friend class Array;
    friend class Object;
    friend class Builder;
    friend class Name;
    static constexpr std::size_t kInline = 14;  // longest string held in the value itself
    static constexpr std::uint8_t kLong = 0xFF;  // Short::size of a string held in a block

    // Every form begins with the kind and one byte more (a common initial sequence).
    struct Short {  // a String of up to kInline bytes
        Kind kind;
        std::uint8_t size;
        char text[kInline];
    };
    struct Word {
        Kind kind;
        std::uint8_t aux;  // String: kLong; Integer: 1 when held as decimal text
        // The size of a block's bytes, so the block holds nothing else: the many
        // names and strings a little longer than kInline take the smallest blocks.
        std::uint8_t block_size[6];
        union {
            std::int64_t i;
            double d;
            char* block;  // a long String, or the digits of a big Integer: block_size bytes
            alignas(void*) unsigned char container[sizeof(void*)];  // an Array or Object, built in place
        };
    };
    union {
        Short s_;
        Word w_;
    };

    void set_kind(Kind k) noexcept {
        w_.kind = k;
        w_.aux = 0;
    }
    void set_text(std::string_view bytes);  // the String or big-Integer payload
    std::string_view text() const noexcept;
    Array& array_ref() noexcept;
    const Array& array_ref() const noexcept;
    Object& object_ref() noexcept;
    const Object& object_ref() const noexcept;
    void release() noexcept;
};

static_assert(sizeof(Value) == 16, "a value is 16 bytes");

// A member name: a string held as a string value is (in place up to 14 bytes).
class Name {
public:
    Name() : v_(Value::string({})) {}
    explicit Name(std::string_view s) : v_(Value::string(s)) {}
    std::string_view view() const noexcept { return v_.text(); }
    operator std::string_view() const noexcept { return view(); }
    operator std::string() const { return std::string(view()); }
    std::size_t size() const noexcept { return view().size(); }
    const char* data() const noexcept { return view().data(); }
    bool empty() const noexcept { return view().empty(); }

    friend bool operator==(const Name& a, const Name& b) noexcept { return a.view() == b.view(); }
    friend bool operator!=(const Name& a, const Name& b) noexcept { return a.view() != b.view(); }
    friend bool operator==(const Name& a, std::string_view b) noexcept { return a.view() == b; }
    friend bool operator!=(const Name& a, std::string_view b) noexcept { return a.view() != b; }
    friend bool operator==(std::string_view a, const Name& b) noexcept { return a == b.view(); }
    friend bool operator!=(std::string_view a, const Name& b) noexcept { return a != b.view(); }

private:
    friend class Value;
    friend class Object;
    friend class Builder;
    explicit Name(Value&& v) noexcept : v_(std::move(v)) {}
    Value v_;
};

struct Member {
    Name first;
    Value second;
};
static_assert(sizeof(Member) == 2 * sizeof(Value), "a member is a name value and a value side by side");

template <bool Const>
std::conditional_t<Const, const Value&, Value&> Object::basic_iterator<Const>::value() const {
    return p_->second;
}

template <bool Const>
const Name& Object::basic_iterator<Const>::key() const {
    return p_->first;
}

inline Array::iterator Array::end() noexcept { return data() + size(); }
inline Array::const_iterator Array::end() const noexcept { return data() + size(); }
inline Value& Array::operator[](std::size_t i) noexcept { return data()[i]; }
inline const Value& Array::operator[](std::size_t i) const noexcept { return data()[i]; }

template <typename It, typename>
Array::Array(It first, It last) {
    if constexpr (std::is_base_of_v<std::random_access_iterator_tag,
                                    typename std::iterator_traits<It>::iterator_category>) {
        reserve(static_cast<std::size_t>(last - first));
    }
    for (; first != last; ++first) emplace_back(*first);
}

template <typename... Args>
Value& Array::emplace_back(Args&&... args) {
    Value v(std::forward<Args>(args)...);
    push_back(std::move(v));
    return back();
}

// Builds containers at their final size from the reader's scratch stack: the bytes of
// the items move, nothing is copied, and the sources are left null. An object's items
// stand as name, value, name, value, each name a string value; a name that comes again
// keeps its first place and takes the later value.
class Builder {
public:
    static Value array(Value* items, std::size_t count);
    static Value object(Value* pairs, std::size_t members);
    // A whole scratch block (from ::operator new: one value's room for the block's
    // head, then `slots` values' room, the first `count` of them the items) becomes
    // the container's own block, so the largest container is never copied.
    static Value adopt_array(void* block, std::size_t count, std::size_t slots) noexcept;
    static Value adopt_object(void* block, std::size_t members, std::size_t slots);
};

}  // namespace qv
