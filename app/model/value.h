// The document model: one JSON value tree. No dependency on the GUI toolkit.
//
// Memory is the model's main cost on large documents, so every value is 16 bytes, a
// string of up to 14 bytes lives inside its value, a longer one (and an integer beyond
// 64 bits) takes a block of its own, and an array or an object is one block
// of elements or members held inside its value, with no allocation at all while it is
// empty. The model starts no thread; a document belongs to one thread at a time, and
// may be handed to another and destroyed there.
//
// A failed allocation reaches the caller as std::bad_alloc: a read, a copy or an edit
// that fails so leaves every value it touched valid, and the edits of a container
// leave it as it was. Destroying a value allocates nothing.
//
// This header brings the whole model: the value here, the array (array.h) and the
// object with its index (object.h).
#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace qv {

enum class Kind : std::uint8_t { Null, False, True, Integer, Float, String, Array, Object };

class Value;
class Array;
class Object;
class Name;
struct Member;

namespace detail {
struct Block;
class Builder;
}  // namespace detail

// Raised by the model's operations (a missing member, an index outside an array,
// a step into a scalar, a wrong kind).
class ModelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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
    static Value array(Array elements) noexcept;
    static Value object();
    static Value object(Object members) noexcept;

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
    friend class Name;
    friend class detail::Builder;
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
        // The size of a block's bytes, so the block holds nothing else.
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
    friend class detail::Builder;
    explicit Name(Value&& v) noexcept : v_(std::move(v)) {}
    Value v_;
};

struct Member {
    Name first;
    Value second;
};
static_assert(sizeof(Member) == 2 * sizeof(Value), "a member is a name value and a value side by side");

// Memory the C library holds free after a large document was destroyed (or anything
// else was freed) goes back to the system. Destroying a large value does this by
// itself; a caller that has just freed much of its own memory may ask for it too.
void give_back_memory() noexcept;

}  // namespace qv

#include "app/model/array.h"
#include "app/model/object.h"
