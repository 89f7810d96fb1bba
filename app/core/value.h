// The document model: one JSON value tree. No dependency on the GUI toolkit.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <tsl/ordered_map.h>

namespace qv {

enum class Kind { Null, False, True, Integer, Float, String, Array, Object };

class Value;

using Array = std::vector<Value>;
// Members in insertion order with a hash index: lookup by name never walks the members.
using Object = tsl::ordered_map<std::string, Value, std::hash<std::string>, std::equal_to<std::string>,
                                std::allocator<std::pair<std::string, Value>>,
                                std::vector<std::pair<std::string, Value>>>;

// Raised by the model's operations (a missing member, an index outside an array,
// a step into a scalar, a wrong kind).
class ModelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Value {
public:
    Value() noexcept;  // null
    Value(const Value& other);  // deep copy
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();  // iterative: depth cannot overflow the stack

    static Value null();
    static Value boolean(bool b);
    static Value integer(std::int64_t i);
    // Decimal digits with an optional leading '-', any length; kept exact.
    // Throws ModelError when the text is not such a number.
    static Value integer_text(const std::string& digits);
    static Value floating(double d);
    static Value string(std::string utf8);
    static Value array();
    static Value array(Array elements);
    static Value object();
    static Value object(Object members);

    Kind kind() const noexcept { return kind_; }
    bool is_null() const noexcept { return kind_ == Kind::Null; }
    bool is_bool() const noexcept { return kind_ == Kind::True || kind_ == Kind::False; }
    bool is_integer() const noexcept { return kind_ == Kind::Integer; }
    bool is_float() const noexcept { return kind_ == Kind::Float; }
    bool is_number() const noexcept { return is_integer() || is_float(); }
    bool is_string() const noexcept { return kind_ == Kind::String; }
    bool is_array() const noexcept { return kind_ == Kind::Array; }
    bool is_object() const noexcept { return kind_ == Kind::Object; }
    bool is_container() const noexcept { return is_array() || is_object(); }
    bool is_scalar() const noexcept { return !is_container(); }

    // Accessors throw ModelError on the wrong kind.
    bool as_bool() const;
    bool int_fits64() const;          // an integer that fits in int64_t
    std::int64_t as_int64() const;    // throws ModelError when it does not fit
    std::string int_text() const;     // decimal text of any integer
    double as_double() const;         // an integer or a float as a double
    const std::string& as_string() const;
    std::string& as_string();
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
    Kind kind_;
    bool big_ = false;     // an Integer held as decimal text in s_ (beside kind_: a value is 16 bytes)
    union {
        std::int64_t i_;
        double d_;
        std::string* s_;   // String; also the digits of an Integer that does not fit
        Array* a_;
        Object* o_;
    };
    void release() noexcept;
};

}  // namespace qv
