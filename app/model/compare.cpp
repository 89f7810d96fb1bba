// Comparison of values: the document's equality and identity. No dependency on the
// GUI toolkit. Both walk the trees with a stack of their own, never recursing.
#include <cmath>
#include <vector>

#include "app/model/numtext.h"
#include "app/model/value.h"

namespace qv {

// Equal sizes, then each position compared by the value equality, which uses its own stack for
// nested containers.
bool operator==(const Array& a, const Array& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (!(a[k] == b[k])) return false;
    return true;
}

namespace {

// Integers are exact at any size, so an integer and a float compare by exact value.
bool numbers_equal(const Value& a, const Value& b) {
    // Booleans count as integers: true equals 1 and 1.0, false equals 0.
    auto as_num_kind = [](const Value& v) {
        if (v.is_bool()) return Kind::Integer;
        return v.kind();
    };
    auto int_of = [](const Value& v) -> std::int64_t { return v.is_bool() ? (v.as_bool() ? 1 : 0) : v.as_int64(); };
    Kind ka = as_num_kind(a), kb = as_num_kind(b);
    bool a_fits = a.is_bool() || a.int_fits64();
    bool b_fits = b.is_bool() || b.int_fits64();
    // This is plain double equality, so NaN never equals NaN, and 0.0 equals -0.0.
    if (ka == Kind::Float && kb == Kind::Float) return a.as_double() == b.as_double();
    if (ka == Kind::Integer && kb == Kind::Integer) {
        if (a_fits && b_fits) return int_of(a) == int_of(b);
        if (a_fits != b_fits) return false;  // big integers never fit in 64 bits
        // Both integers are beyond 64 bits, so their digit texts are compared. Equal values must
        // have the same text; to_integer strips leading zeros before making one.
        return a.int_text() == b.int_text();
    }
    // One integer, one float.
    const Value& iv = ka == Kind::Integer ? a : b;
    double d = ka == Kind::Float ? a.as_double() : b.as_double();
    bool fits = ka == Kind::Integer ? a_fits : b_fits;
    // A fractional or non-finite double never equals an integer. For example, 2.5 against 2 fails
    // here, before any conversion.
    if (!std::isfinite(d) || std::trunc(d) != d) return false;
    if (fits) {
        // Doubles from -2^63 up to (not including) 2^63 convert exactly.
        if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) return false;
        // For example, 3.0 against 3 converts to 3 and compares equal. A double in range that is
        // whole always converts exactly.
        return static_cast<std::int64_t>(d) == int_of(iv);
    }
    // The integer is too big for 64 bits, so the double's integral digits are written out and
    // compared with the integer's text.
    return detail::integral_double_text(d) == iv.int_text();
}

bool scalar_equal(const Value& a, const Value& b) {
    bool an = a.is_number() || a.is_bool(), bn = b.is_number() || b.is_bool();
    // If either side is numeric, both must be. So 1 against "1", or null against 0, is unequal.
    if (an || bn) return an && bn && numbers_equal(a, b);
    if (a.kind() != b.kind()) return false;
    if (a.is_string()) return a.str() == b.str();
    return true;  // null and null
}

}  // namespace

// Pairs still to compare are kept on a vector instead of recursing, so deep nesting cannot
// overflow the call stack. Arrays compare position by position. Objects look up each of x's names
// in y, so member order does not matter. Scalars use numeric equality across kinds.
bool operator==(const Value& a, const Value& b) {
    std::vector<std::pair<const Value*, const Value*>> todo;
    todo.emplace_back(&a, &b);
    while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        if (x->is_container() || y->is_container()) {
            // A container against a scalar fails here on kind.
            if (x->kind() != y->kind() || x->size() != y->size()) return false;
            if (x->is_array()) {
                const Array& xa = x->as_array();
                const Array& ya = y->as_array();
                for (std::size_t i = 0; i < xa.size(); ++i) todo.emplace_back(&xa[i], &ya[i]);
            } else {
                const Object& yo = y->as_object();
                for (const auto& m : x->as_object()) {
                    // Lookup by name makes {"a":1,"b":2} equal to {"b":2,"a":1}.
                    auto it = yo.find(m.first);
                    if (it == yo.end()) return false;
                    todo.emplace_back(&m.second, &it->second);
                }
            }
        } else if (!scalar_equal(*x, *y)) {
            return false;
        }
    }
    return true;
}

// This is stricter than ==. Kinds must match exactly, so true against 1, or 1 against 1.0, differ.
// Objects must have the same names in the same order.
bool Value::identical(const Value& other) const {
    std::vector<std::pair<const Value*, const Value*>> todo;
    todo.emplace_back(this, &other);
    while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        if (x->kind() != y->kind()) return false;
        switch (x->kind()) {
            case Kind::Integer:
                // Integers match only when their aux fields match, and then on their texts when
                // aux is nonzero, otherwise on their i fields.
                if (x->w_.aux != y->w_.aux || (x->w_.aux ? x->text() != y->text() : x->w_.i != y->w_.i)) return false;
                break;
            case Kind::Float:
                // Doubles are compared by bytes. A NaN is identical to a NaN with the same bits,
                // while 0.0 and -0.0 differ.
                if (std::memcmp(&x->w_.d, &y->w_.d, sizeof(double)) != 0) return false;
                break;
            case Kind::String:
                if (x->text() != y->text()) return false;
                break;
            case Kind::Array: {
                const Array& xa = x->array_ref();
                const Array& ya = y->array_ref();
                if (xa.size() != ya.size()) return false;
                for (std::size_t i = 0; i < xa.size(); ++i) todo.emplace_back(&xa[i], &ya[i]);
                break;
            }
            case Kind::Object: {
                const Object& xo = x->object_ref();
                const Object& yo = y->object_ref();
                if (xo.size() != yo.size()) return false;
                auto yi = yo.begin();
                // Members are walked in lockstep, so the same members in another order are not
                // identical.
                for (auto xi = xo.begin(); xi != xo.end(); ++xi, ++yi) {
                    if (xi->first != yi->first) return false;
                    todo.emplace_back(&xi->second, &yi->second);
                }
                break;
            }
            default:
                break;
        }
    }
    return true;
}

}  // namespace qv
