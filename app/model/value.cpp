// The value and its scalars, copying and destruction. No dependency on the GUI toolkit.
// Copying and destruction walk the tree without recursion, so a document of any
// depth neither overflows the stack nor leaks; destruction needs no memory of its own.
#include "app/model/value.h"

#include <charconv>
#include <new>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/model/block.h"
#include "app/model/numtext.h"
#include "app/model/object_index.h"

namespace qv {

namespace {

// True for "-?[0-9]+" with no other characters.
bool is_decimal(std::string_view t) {
    std::size_t i = (!t.empty() && t[0] == '-') ? 1 : 0;
    if (i == t.size()) return false;
    for (; i < t.size(); ++i)
        if (t[i] < '0' || t[i] > '9') return false;
    return true;
}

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

[[noreturn]] void wrong_kind(Kind have, const char* want) {
    throw ModelError(std::string("Expected ") + want + ", found " + kind_name(have));
}

}  // namespace

void Value::set_text(std::string_view bytes) {
    if (kind() == Kind::String && bytes.size() <= kInline) {
        s_.size = static_cast<std::uint8_t>(bytes.size());
        if (!bytes.empty()) std::memcpy(s_.text, bytes.data(), bytes.size());
        return;
    }
    const std::uint64_t n = bytes.size();
    if (n >> (8 * sizeof w_.block_size)) throw std::length_error("text too long");
    char* b = static_cast<char*>(detail::new_block(n));
    std::memcpy(b, bytes.data(), n);
    w_.aux = kind() == Kind::String ? kLong : 1;
    w_.block = b;
    for (std::size_t k = 0; k < sizeof w_.block_size; ++k) w_.block_size[k] = static_cast<std::uint8_t>(n >> (8 * k));
}

std::string_view Value::text() const noexcept {
    if (kind() == Kind::String && s_.size != kLong) return std::string_view(s_.text, s_.size);
    std::uint64_t n = 0;
    for (std::size_t k = 0; k < sizeof w_.block_size; ++k) n |= std::uint64_t(w_.block_size[k]) << (8 * k);
    return std::string_view(w_.block, n);
}

Array& Value::array_ref() noexcept { return *std::launder(reinterpret_cast<Array*>(w_.container)); }
const Array& Value::array_ref() const noexcept {
    return *std::launder(reinterpret_cast<const Array*>(w_.container));
}
Object& Value::object_ref() noexcept { return *std::launder(reinterpret_cast<Object*>(w_.container)); }
const Object& Value::object_ref() const noexcept {
    return *std::launder(reinterpret_cast<const Object*>(w_.container));
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        // Take the other value first: it may live inside this one.
        Value tmp(std::move(other));
        release();
        std::memcpy(static_cast<void*>(this), static_cast<const void*>(&tmp), sizeof(Value));
        tmp.set_kind(Kind::Null);
    }
    return *this;
}

namespace {

// A copy of a scalar, or an empty container of the same kind with room for its content.
Value shallow_copy(const Value& src) {
    switch (src.kind()) {
        case Kind::Null: return Value();
        case Kind::False: return Value::boolean(false);
        case Kind::True: return Value::boolean(true);
        case Kind::Integer:
            return src.int_fits64() ? Value::integer(src.as_int64()) : Value::integer_text(src.int_text());
        case Kind::Float: return Value::floating(src.as_double());
        case Kind::String: return Value::string(src.str());
        case Kind::Array: {
            Array a;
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

Value::Value(const Value& other) : Value() {
    Value result = shallow_copy(other);
    if (other.is_container()) {
        // Each container is filled completely before any child container is filled,
        // so the addresses of its elements are settled when they go on the stack.
        // Should memory run out, `result` is a smaller tree that is freed as any.
        std::vector<std::pair<const Value*, Value*>> todo;
        todo.emplace_back(&other, &result);
        while (!todo.empty()) {
            auto [src, dst] = todo.back();
            todo.pop_back();
            if (src->is_array()) {
                Array& out = dst->array_ref();
                for (const Value& e : src->array_ref()) out.push_back(shallow_copy(e));
                const Array& in = src->array_ref();
                for (std::size_t i = 0; i < in.size(); ++i)
                    if (in[i].is_container()) todo.emplace_back(&in[i], &out[i]);
            } else {
                // The source's names are unique already, and the room is there.
                Object& out = dst->object_ref();
                for (const Member& m : src->object_ref()) {
                    Value name(m.first.v_);
                    Value value = shallow_copy(m.second);
                    out.append_new(std::move(name), std::move(value));
                }
                Member* o = out.members();
                std::size_t k = 0;
                for (const Member& m : src->object_ref()) {
                    if (m.second.is_container()) todo.emplace_back(&m.second, &o[k].second);
                    ++k;
                }
            }
        }
    }
    *this = std::move(result);
}

Value& Value::operator=(const Value& other) {
    if (this != &other) {
        Value tmp(other);
        *this = std::move(tmp);
    }
    return *this;
}

namespace {

// The model frees this many blocks of a tree at once before it gives the C library's
// free memory back to the system: a small tree's memory is the allocator's to reuse.
constexpr std::size_t kGiveBackFrom = std::size_t(1) << 16;

// Destroys a container's tree without recursion and without memory of its own: the
// container being emptied is the last item of its parent that was taken off, and the
// head of its block, whose index and capacity it no longer needs, keeps its parent
// and the parent's kind. Items go from the last to the first.
void destroy_tree(detail::Block* root, bool root_is_object) noexcept {
    using detail::Block;
    std::size_t freed = 0;
    Block* cur = root;
    bool object = root_is_object;
    if (object) detail::ObjectIndex::free(cur->index);
    while (cur) {
        if (cur->size == 0) {
            Block* parent = cur == root ? nullptr : static_cast<Block*>(cur->index);
            const bool parent_object = cur->capacity != 0;
            detail::free_block(cur);
            ++freed;
            cur = parent;
            object = parent_object;
            continue;
        }
        Value* last;
        if (object) {
            Member* m = reinterpret_cast<Member*>(cur + 1) + (cur->size - 1);
            m->first.~Name();
            last = &m->second;
        } else {
            last = reinterpret_cast<Value*>(cur + 1) + (cur->size - 1);
        }
        --cur->size;
        Block* child = nullptr;
        if (last->is_array()) child = *reinterpret_cast<Block* const*>(&last->as_array());
        if (last->is_object()) child = *reinterpret_cast<Block* const*>(&last->as_object());
        if (!child) {
            freed += last->kind() >= Kind::String || last->is_integer();
            last->~Value();  // a scalar or an empty container: nothing below it
            continue;
        }
        const bool child_object = last->is_object();
        if (child_object) detail::ObjectIndex::free(child->index);
        child->index = cur;
        child->capacity = object ? 1 : 0;
        cur = child;
        object = child_object;
    }
    if (freed >= kGiveBackFrom) give_back_memory();
}

}  // namespace

void Value::release() noexcept {
    switch (kind()) {
        case Kind::String:
            if (s_.size == kLong) detail::free_block(w_.block);
            break;
        case Kind::Integer:
            if (w_.aux) detail::free_block(w_.block);
            break;
        case Kind::Array:
        case Kind::Object: {
            // The container's own object holds nothing but its block.
            detail::Block* rep = *reinterpret_cast<detail::Block* const*>(w_.container);
            if (rep) destroy_tree(rep, kind() == Kind::Object);
            break;
        }
        default:
            break;
    }
    set_kind(Kind::Null);
}

void give_back_memory() noexcept {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

Value Value::null() { return Value(); }

Value Value::boolean(bool b) {
    Value v;
    v.set_kind(b ? Kind::True : Kind::False);
    return v;
}

Value Value::integer(std::int64_t i) {
    Value v;
    v.set_kind(Kind::Integer);
    v.w_.i = i;
    return v;
}

Value Value::integer_text(std::string_view digits) {
    if (!is_decimal(digits)) throw ModelError("Not an integer: " + std::string(digits));
    bool neg = digits[0] == '-';
    std::size_t first = neg ? 1 : 0;
    while (first + 1 < digits.size() && digits[first] == '0') ++first;
    std::string norm = (neg && digits.substr(first) != "0" ? "-" : "") + std::string(digits.substr(first));
    std::int64_t i = 0;
    auto r = std::from_chars(norm.data(), norm.data() + norm.size(), i);
    if (r.ec == std::errc() && r.ptr == norm.data() + norm.size()) return integer(i);
    Value v;
    v.set_kind(Kind::Integer);
    v.set_text(norm);
    return v;
}

Value Value::floating(double d) {
    Value v;
    v.set_kind(Kind::Float);
    v.w_.d = d;
    return v;
}

Value Value::string(std::string_view utf8) {
    Value v;
    v.set_kind(Kind::String);
    v.set_text(utf8);
    return v;
}

Value Value::array() { return array(Array()); }

Value Value::array(Array elements) noexcept {
    Value v;
    new (v.w_.container) Array(std::move(elements));
    v.set_kind(Kind::Array);
    return v;
}

Value Value::object() { return object(Object()); }

Value Value::object(Object members) noexcept {
    Value v;
    new (v.w_.container) Object(std::move(members));
    v.set_kind(Kind::Object);
    return v;
}

bool Value::as_bool() const {
    if (!is_bool()) wrong_kind(kind(), "a boolean");
    return kind() == Kind::True;
}

bool Value::int_fits64() const { return kind() == Kind::Integer && !w_.aux; }

std::int64_t Value::as_int64() const {
    if (kind() != Kind::Integer) wrong_kind(kind(), "an integer");
    if (w_.aux) throw ModelError("Integer out of range: " + std::string(text()));
    return w_.i;
}

std::string Value::int_text() const {
    if (kind() != Kind::Integer) wrong_kind(kind(), "an integer");
    if (w_.aux) return std::string(text());
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, w_.i);
    return std::string(buf, r.ptr);
}

double Value::as_double() const {
    if (kind() == Kind::Float) return w_.d;
    if (kind() != Kind::Integer) wrong_kind(kind(), "a number");
    if (!w_.aux) return static_cast<double>(w_.i);
    return detail::text_to_double(text());
}

std::string_view Value::str() const {
    if (kind() != Kind::String) wrong_kind(kind(), "a string");
    return text();
}

const Array& Value::as_array() const {
    if (kind() != Kind::Array) wrong_kind(kind(), "an array");
    return array_ref();
}

Array& Value::as_array() {
    if (kind() != Kind::Array) wrong_kind(kind(), "an array");
    return array_ref();
}

const Object& Value::as_object() const {
    if (kind() != Kind::Object) wrong_kind(kind(), "an object");
    return object_ref();
}

Object& Value::as_object() {
    if (kind() != Kind::Object) wrong_kind(kind(), "an object");
    return object_ref();
}

std::size_t Value::size() const {
    if (kind() == Kind::Array) return array_ref().size();
    if (kind() == Kind::Object) return object_ref().size();
    wrong_kind(kind(), "an array or an object");
}

}  // namespace qv
