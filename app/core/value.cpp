// The document model: construction, copying, destruction and comparison of values.
// No dependency on the GUI toolkit. Copying and destruction walk the tree with an
// explicit stack, so a document of any depth neither overflows the stack nor leaks.
#include "app/core/value.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "app/core/numtext.h"

namespace qv {

namespace {

// True for "-?[0-9]+" with no other characters.
bool is_decimal(const std::string& t) {
    // The sign is skipped first, so "" and "-" both fail at the check below.
    std::size_t i = (!t.empty() && t[0] == '-') ? 1 : 0;
    if (i == t.size()) return false;
    for (; i < t.size(); ++i)
        if (t[i] < '0' || t[i] > '9') return false;
    return true;
}

// Both boolean kinds share one name; the return after the switch covers values outside the
// enumeration.
const char* kind_name(Kind k) {
    switch (k) {
        case Kind::Null: return "null";
        case Kind::False:
        case Kind::True: return "a boolean";
        case Kind::Integer: return "an integer";
        case Kind::Float: return "a floating-point number";
        case Kind::String: return "a string";
        case Kind::Array: return "an array";
        case Kind::Object: return "an object";
    }
    return "a value";
}

// Gives messages such as "Expected a string, found an integer".
[[noreturn]] void wrong_kind(Kind have, const char* want) {
    throw ModelError(std::string("Expected ") + want + ", found " + kind_name(have));
}

}  // namespace

// Every member of the payload union is one machine word, so copying i_ moves any of them.
static_assert(sizeof(std::int64_t) == sizeof(double) && sizeof(std::int64_t) >= sizeof(void*));

Value::Value() noexcept : kind_(Kind::Null), i_(0) {}

// The payload is copied as a raw word whichever member is active; the source is left null so that
// its destructor frees nothing.
Value::Value(Value&& other) noexcept : kind_(other.kind_), big_(other.big_) {
    std::memcpy(static_cast<void*>(&i_), static_cast<const void*>(&other.i_), sizeof(i_));
    other.kind_ = Kind::Null;
    other.big_ = false;
    other.i_ = 0;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        // Take the other value first: it may live inside this one.
        Value tmp(std::move(other));
        // Freed only after tmp holds the value: in v = std::move(v.as_array()[0]) the source lives
        // inside v, and releasing first would destroy it.
        release();
        kind_ = tmp.kind_;
        big_ = tmp.big_;
        std::memcpy(static_cast<void*>(&i_), static_cast<const void*>(&tmp.i_), sizeof(i_));
        tmp.kind_ = Kind::Null;
        tmp.big_ = false;
        tmp.i_ = 0;
    }
    return *this;
}

namespace {

// A copy of a scalar, or an empty container of the same kind sized for its content.
Value shallow_copy(const Value& src) {
    // An Integer keeps its form: one that fits is copied as a number, a big one goes through
    // integer_text again. Containers come back empty.
    switch (src.kind()) {
        case Kind::Null: return Value();
        case Kind::False: return Value::boolean(false);
        case Kind::True: return Value::boolean(true);
        case Kind::Integer:
            return src.int_fits64() ? Value::integer(src.as_int64()) : Value::integer_text(src.int_text());
        case Kind::Float: return Value::floating(src.as_double());
        case Kind::String: return Value::string(src.as_string());
        case Kind::Array: {
            Array a;
            // Capacity is reserved so that filling the copy needs no regrowth.
            a.reserve(src.as_array().size());
            return Value::array(std::move(a));
        }
        case Kind::Object: {
            Object o;
            o.reserve(src.as_object().size());
            return Value::object(std::move(o));
        }
    }
    return Value();
}

}  // namespace

// The tree is built in result and moved in at the end; if an allocation throws, result's
// destructor frees the partial copy.
Value::Value(const Value& other) : Value() {
    Value result = shallow_copy(other);
    if (other.is_container()) {
        // Each container is filled completely before any child container is filled,
        // so the addresses of its elements are settled when they go on the stack.
        std::vector<std::pair<const Value*, Value*>> todo;
        // Each entry pairs a source container with the empty destination container of the same
        // kind.
        todo.emplace_back(&other, &result);
        while (!todo.empty()) {
            auto [src, dst] = todo.back();
            todo.pop_back();
            if (src->is_array()) {
                Array& out = dst->as_array();
                // All elements are copied before any pointer into out is taken, and out does not
                // grow afterwards, so each &out[i] stays valid while it waits on the stack.
                for (const Value& e : src->as_array()) out.push_back(shallow_copy(e));
                const Array& in = src->as_array();
                for (std::size_t i = 0; i < in.size(); ++i)
                    if (in[i].is_container()) todo.emplace_back(&in[i], &out[i]);
            } else {
                Object& out = dst->as_object();
                // Names in src are unique, so each name is inserted once and out keeps src's
                // order, which lets oit walk in step with it below.
                for (const auto& m : src->as_object()) out.insert_or_assign(m.first, shallow_copy(m.second));
                auto oit = out.begin();
                for (auto it = src->as_object().begin(); it != src->as_object().end(); ++it, ++oit)
                    if (it->second.is_container()) todo.emplace_back(&it->second, &oit.value());
            }
        }
    }
    *this = std::move(result);
}

Value& Value::operator=(const Value& other) {
    if (this != &other) {
        // The copy is made before *this changes, so if it throws, *this keeps its old value.
        Value tmp(other);
        *this = std::move(tmp);
    }
    return *this;
}

Value::~Value() { release(); }

namespace {

// Moves the container children of a container into `pending`, leaving nulls behind.
void take_container_children(Value& v, std::vector<Value>& pending) {
    // The move constructor leaves a null in each emptied slot, so the containers stay well formed.
    if (v.is_array()) {
        for (Value& e : v.as_array())
            if (e.is_container()) pending.push_back(std::move(e));
    } else if (v.is_object()) {
        Object& o = v.as_object();
        for (auto it = o.begin(); it != o.end(); ++it)
            if (it->second.is_container()) pending.push_back(std::move(it.value()));
    }
}

}  // namespace

// Frees the heap payload that kind_ names and leaves the value null, so a second call frees
// nothing.
void Value::release() noexcept {
    switch (kind_) {
        case Kind::String:
            delete s_;
            break;
        case Kind::Integer:
            // An Integer owns heap text only when it is too big for int64_t.
            if (big_) delete s_;
            break;
        case Kind::Array:
        case Kind::Object: {
            // Destroy depth first with a stack of our own: after its container children
            // are moved out, a container's own destructor recurses no further.
            std::vector<Value> pending;
            take_container_children(*this, pending);
            while (!pending.empty()) {
                // cur is destroyed at the end of each turn, after its container children have
                // moved to pending, so its own release goes no deeper than one level.
                Value cur = std::move(pending.back());
                pending.pop_back();
                take_container_children(cur, pending);
            }
            // By now every container child has been moved out and destroyed, so delete frees only
            // scalars and nulls.
            if (kind_ == Kind::Array)
                delete a_;
            else
                delete o_;
            break;
        }
        default:
            break;
    }
    kind_ = Kind::Null;
    big_ = false;
    i_ = 0;
}

Value Value::null() { return Value(); }

// A boolean is held in kind_ alone; the payload stays 0.
Value Value::boolean(bool b) {
    Value v;
    v.kind_ = b ? Kind::True : Kind::False;
    return v;
}

Value Value::integer(std::int64_t i) {
    Value v;
    v.kind_ = Kind::Integer;
    v.i_ = i;
    return v;
}

Value Value::integer_text(const std::string& digits) {
    if (!is_decimal(digits)) throw ModelError("Not an integer: " + digits);
    bool neg = digits[0] == '-';
    // Leading zeros are dropped but the last digit is kept: "-007" becomes "-7", "00" becomes "0",
    // and "-0" becomes "0" because a zero loses its sign.
    std::size_t first = neg ? 1 : 0;
    while (first + 1 < digits.size() && digits[first] == '0') ++first;
    std::string norm = (neg && digits.compare(first, std::string::npos, "0") != 0 ? "-" : "") + digits.substr(first);
    std::int64_t i = 0;
    auto r = std::from_chars(norm.data(), norm.data() + norm.size(), i);
    // Text that fits becomes a plain integer; from_chars reports out of range for a value such as
    // "99999999999999999999", which is kept as text. So a big integer never fits int64_t, and
    // numbers_equal relies on this.
    if (r.ec == std::errc() && r.ptr == norm.data() + norm.size()) return integer(i);
    Value v;
    v.s_ = new std::string(std::move(norm));
    v.kind_ = Kind::Integer;
    v.big_ = true;
    return v;
}

Value Value::floating(double d) {
    Value v;
    v.kind_ = Kind::Float;
    v.d_ = d;
    return v;
}

Value Value::string(std::string utf8) {
    Value v;
    v.s_ = new std::string(std::move(utf8));
    v.kind_ = Kind::String;
    return v;
}

Value Value::array() { return array(Array()); }

Value Value::array(Array elements) {
    Value v;
    v.a_ = new Array(std::move(elements));
    v.kind_ = Kind::Array;
    return v;
}

Value Value::object() { return object(Object()); }

Value Value::object(Object members) {
    Value v;
    v.o_ = new Object(std::move(members));
    v.kind_ = Kind::Object;
    return v;
}

bool Value::as_bool() const {
    if (!is_bool()) wrong_kind(kind_, "a boolean");
    return kind_ == Kind::True;
}

bool Value::int_fits64() const { return kind_ == Kind::Integer && !big_; }

std::int64_t Value::as_int64() const {
    if (kind_ != Kind::Integer) wrong_kind(kind_, "an integer");
    if (big_) throw ModelError("Integer out of range: " + *s_);
    return i_;
}

std::string Value::int_text() const {
    if (kind_ != Kind::Integer) wrong_kind(kind_, "an integer");
    if (big_) return *s_;
    char buf[24];
    // 24 bytes hold the longest int64_t text, "-9223372036854775808", which has 20 characters.
    auto r = std::to_chars(buf, buf + sizeof buf, i_);
    return std::string(buf, r.ptr);
}

double Value::as_double() const {
    if (kind_ == Kind::Float) return d_;
    if (kind_ != Kind::Integer) wrong_kind(kind_, "a number");
    if (!big_) return static_cast<double>(i_);
    return detail::text_to_double(*s_);
}

const std::string& Value::as_string() const {
    if (kind_ != Kind::String) wrong_kind(kind_, "a string");
    return *s_;
}

std::string& Value::as_string() {
    if (kind_ != Kind::String) wrong_kind(kind_, "a string");
    return *s_;
}

const Array& Value::as_array() const {
    if (kind_ != Kind::Array) wrong_kind(kind_, "an array");
    return *a_;
}

Array& Value::as_array() {
    if (kind_ != Kind::Array) wrong_kind(kind_, "an array");
    return *a_;
}

const Object& Value::as_object() const {
    if (kind_ != Kind::Object) wrong_kind(kind_, "an object");
    return *o_;
}

Object& Value::as_object() {
    if (kind_ != Kind::Object) wrong_kind(kind_, "an object");
    return *o_;
}

std::size_t Value::size() const {
    if (kind_ == Kind::Array) return a_->size();
    if (kind_ == Kind::Object) return o_->size();
    // wrong_kind never returns, so no value is needed after it.
    wrong_kind(kind_, "an array or an object");
}

namespace {

// -1, 0 or 1 as a number compares with another; 2 when they are unordered (nan).
// Integers are exact at any size, so an integer and a float compare by exact value.
bool numbers_equal(const Value& a, const Value& b) {
    // Booleans count as integers here: true is 1 and false is 0.
    auto as_num_kind = [](const Value& v) {
        if (v.is_bool()) return Kind::Integer;
        return v.kind();
    };
    auto int_of = [](const Value& v) -> std::int64_t { return v.is_bool() ? (v.as_bool() ? 1 : 0) : v.as_int64(); };
    Kind ka = as_num_kind(a), kb = as_num_kind(b);
    bool a_fits = a.is_bool() || a.int_fits64();
    bool b_fits = b.is_bool() || b.int_fits64();
    // Two floats compare as doubles, so nan never equals anything and 0.0 equals -0.0.
    if (ka == Kind::Float && kb == Kind::Float) return a.as_double() == b.as_double();
    if (ka == Kind::Integer && kb == Kind::Integer) {
        if (a_fits && b_fits) return int_of(a) == int_of(b);
        // Normalisation puts every value that fits into the fitting form, so a big integer can
        // never equal one that fits.
        if (a_fits != b_fits) return false;  // big integers never fit in 64 bits
        // Two big integers are both in normal form, so comparing their text compares their values
        // exactly.
        return a.int_text() == b.int_text();
    }
    // One integer, one float.
    const Value& iv = ka == Kind::Integer ? a : b;
    double d = ka == Kind::Float ? a.as_double() : b.as_double();
    bool fits = ka == Kind::Integer ? a_fits : b_fits;
    // A float that is infinite, nan or fractional cannot equal an integer, e.g. 2.5 and 2.
    if (!std::isfinite(d) || std::trunc(d) != d) return false;
    if (fits) {
        // Doubles from -2^63 up to (not including) 2^63 convert exactly.
        if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) return false;
        return static_cast<std::int64_t>(d) == int_of(iv);
    }
    // A big integer is compared with d through the text that detail::integral_double_text gives
    // for d.
    return detail::integral_double_text(d) == iv.int_text();
}

bool scalar_equal(const Value& a, const Value& b) {
    // Numbers and booleans form one group; a member of it never equals a string or null.
    bool an = a.is_number() || a.is_bool(), bn = b.is_number() || b.is_bool();
    if (an || bn) return an && bn && numbers_equal(a, b);
    if (a.kind() != b.kind()) return false;
    if (a.is_string()) return a.as_string() == b.as_string();
    // The kinds match and are neither number, boolean nor string, so both are null.
    return true;  // null and null
}

}  // namespace

bool operator==(const Value& a, const Value& b) {
    // An explicit stack of value pairs replaces recursion; containers push their child pairs and
    // scalars are compared on the spot.
    std::vector<std::pair<const Value*, const Value*>> todo;
    todo.emplace_back(&a, &b);
    while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        if (x->is_container() || y->is_container()) {
            // The kind is compared first, so size() runs only when both are containers of the same
            // kind and cannot throw.
            if (x->kind() != y->kind() || x->size() != y->size()) return false;
            if (x->is_array()) {
                const Array& xa = x->as_array();
                const Array& ya = y->as_array();
                for (std::size_t i = 0; i < xa.size(); ++i) todo.emplace_back(&xa[i], &ya[i]);
            } else {
                const Object& yo = y->as_object();
                for (const auto& m : x->as_object()) {
                    // With equal sizes and unique names, finding every name of x in y means both
                    // hold the same names, in any order.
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

bool Value::identical(const Value& other) const {
    std::vector<std::pair<const Value*, const Value*>> todo;
    todo.emplace_back(this, &other);
    while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        // The kinds must be equal, so true differs from 1 and 1 differs from 1.0.
        if (x->kind_ != y->kind_) return false;
        switch (x->kind_) {
            case Kind::Integer:
                // big_ must match as well; normalisation gives equal integers the same form, so
                // this fails only for different values.
                if (x->big_ != y->big_ || (x->big_ ? *x->s_ != *y->s_ : x->i_ != y->i_)) return false;
                break;
            case Kind::Float:
                // Compared bit for bit: 0.0 and -0.0 differ, while a nan equals a nan with the
                // same bits.
                if (std::memcmp(&x->d_, &y->d_, sizeof(double)) != 0) return false;
                break;
            case Kind::String:
                if (*x->s_ != *y->s_) return false;
                break;
            case Kind::Array:
                if (x->a_->size() != y->a_->size()) return false;
                for (std::size_t i = 0; i < x->a_->size(); ++i) todo.emplace_back(&(*x->a_)[i], &(*y->a_)[i]);
                break;
            case Kind::Object: {
                if (x->o_->size() != y->o_->size()) return false;
                auto yi = y->o_->begin();
                for (auto xi = x->o_->begin(); xi != x->o_->end(); ++xi, ++yi) {
                    // Objects are walked in step, so the same members in another order are not
                    // identical.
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
