// Key paths into the document, item data and item texts. No dependency on the GUI toolkit.
#include "app/model/document.h"

#include <cmath>
#include <cstdint>

#include "app/model/json.h"
#include "app/model/numtext.h"

namespace qv {

namespace {

// A short text of a value for an error message: a long value is cut.
std::string show(const Value& p) {
    // Containers are named only by their kind, floats use float_text, and other values their
    // compact JSON.
    std::string t;
    if (p.is_container())
        t = p.is_array() ? "an array" : "an object";
    else if (p.is_float())
        t = float_text(p.as_double());
    else
        t = write_compact(p);
    // Longer than 60 bytes, the text is cut at 57 and given "..." so it stays within 60 bytes.
    if (t.size() > 60) {
        std::size_t cut = 57;
        while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;
        t = t.substr(0, cut) + "...";
    }
    return t;
}

// The array position that p names in a sequence of n items: integers (true and false
// as 1 and 0), negative ones counted from the end.
std::size_t index_of(const Value& p, std::size_t n) {
    std::int64_t i;
    if (p.is_bool())
        i = p.as_bool() ? 1 : 0;
    else if (p.is_integer() && p.int_fits64())
        i = p.as_int64();
    else if (p.is_integer())
        throw ModelError("Index out of range: " + p.int_text());
    else
        throw ModelError("Indices must be integers, not " + show(p));
    std::int64_t size = static_cast<std::int64_t>(n);
    // A negative index counts from the end. In 5 items, -1 gives 4, and -6 gives -1, which is out
    // of range.
    std::int64_t at = i < 0 ? i + size : i;
    if (at < 0 || at >= size) throw ModelError("Index out of range: " + show(p));
    return static_cast<std::size_t>(at);
}

// Byte offsets of the code points of a string (lone surrogates kept from escapes are
// three bytes each, like any other character of the basic plane).
std::size_t utf8_len(unsigned char lead) {
    // The length comes from the lead byte alone. For example, 0xC3 gives 2, 0xE2 gives 3 and 0xF0
    // gives 4.
    if (lead < 0x80) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return 4;
}

// A one-character string taken out of a string is a new value, not a place in the
// document; it lives here until the next such step on this thread.
thread_local Value string_step_result;

// Objects are indexed by member name, arrays by position, and strings by code point. Only the
// string case returns something that is not a place in v.
const Value& step(const Value& v, const Value& p) {
    switch (v.kind()) {
        case Kind::Object: {
            if (!p.is_string()) throw ModelError("No member " + show(p));
            const Object& o = v.as_object();
            auto it = o.find(p.str());
            if (it == o.end()) throw ModelError("No member " + show(p));
            return it->second;
        }
        case Kind::Array:
            return v.as_array()[index_of(p, v.as_array().size())];
        case Kind::String: {
            const std::string_view s = v.str();
            std::vector<std::size_t> starts;
            // For "aé", the bytes 61 C3 A9 give starts {0, 1}. Index 1 then takes bytes 1 to 3.
            for (std::size_t k = 0; k < s.size(); k += utf8_len(static_cast<unsigned char>(s[k]))) starts.push_back(k);
            std::size_t at = index_of(p, starts.size());
            std::size_t end = at + 1 < starts.size() ? starts[at + 1] : s.size();
            Value one = Value::string(s.substr(starts[at], end - starts[at]));
            // The thread-local keeps the returned reference valid after return. The next string
            // step on this thread overwrites it.
            string_step_result = std::move(one);
            return string_step_result;
        }
        default:
            throw ModelError("Cannot look up " + show(p) + " in " + show(v));
    }
}

}  // namespace

// Each path element steps one level down. An empty path returns dataDict itself.
const Value& getFromDict(const Value& dataDict, const KeyPath& mapList) {
    const Value* v = &dataDict;
    for (const Value& p : mapList) v = &step(*v, p);
    return *v;
}

Value& getFromDict(Value& dataDict, const KeyPath& mapList) {
    // The steps only read; the place reached is the caller's to change.
    return const_cast<Value&>(getFromDict(static_cast<const Value&>(dataDict), mapList));
}

// An empty path changes nothing, and value is dropped. Objects take a new name or replace an old
// one. Arrays only replace an existing position, so this never appends.
Value& SetInDict(Value& dic, const KeyPath& keys, Value value) {
    if (keys.empty()) return dic;
    KeyPath head(keys.begin(), keys.end() - 1);
    // Walking the parent path first means a bad path throws before anything is changed.
    Value& v = getFromDict(dic, head);
    const Value& p = keys.back();
    if (v.is_object()) {
        if (!p.is_string()) throw ModelError("Member names must be strings, not " + show(p));
        v.as_object().insert_or_assign(p.str(), std::move(value));
    } else if (v.is_array()) {
        Array& a = v.as_array();
        a[index_of(p, a.size())] = std::move(value);
    } else {
        throw ModelError("Cannot store " + show(p) + " in " + show(v));
    }
    return dic;
}

Value& DeleteDict(Value& dataDict, const KeyPath& keys) {
    if (keys.empty()) throw ModelError("Nothing to delete: the path is empty");
    KeyPath head(keys.begin(), keys.end() - 1);
    Value& v = getFromDict(dataDict, head);
    const Value& p = keys.back();
    if (v.is_object()) {
        Object& o = v.as_object();
        // Erasing a name that is absent removes 0 members, which is reported like a wrong-typed
        // name.
        if (!p.is_string() || o.erase(p.str()) == 0) throw ModelError("No member " + show(p));
    } else if (v.is_array()) {
        Array& a = v.as_array();
        // Later items move down one place, as Array::erase closes the gap.
        a.erase(a.begin() + static_cast<std::ptrdiff_t>(index_of(p, a.size())));
    } else {
        throw ModelError("Cannot delete " + show(p) + " from " + show(v));
    }
    return dataDict;
}

// Compact JSON text; uncorrected reads it back with parse.
std::string corrected(const Value& i) { return write_compact(i); }

Value uncorrected(const std::string& i) { return parse(i); }

// The shortest digits are placed by the decimal exponent x of the first digit. For x from -4 to 15
// the number is written positionally: digits "15" with x=0 give "1.5", "1" with x=2 gives "100.0",
// and "25" with x=-3 gives "0.0025". Otherwise it is written with an exponent of at least two
// digits: "1" with x=16 gives "1e+16".
std::string float_text(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
    detail::Shortest s = detail::shortest_digits(d);
    std::string out = s.negative ? "-" : "";
    const std::string& dg = s.digits;
    int x = s.exponent;
    if (x >= -4 && x <= 15) {
        if (x >= 0) {
            std::size_t whole = static_cast<std::size_t>(x) + 1;
            if (dg.size() <= whole) {
                out += dg;
                out.append(whole - dg.size(), '0');
                out += ".0";
            } else {
                out.append(dg, 0, whole);
                out.push_back('.');
                out.append(dg, whole, std::string::npos);
            }
        } else {
            out += "0.";
            out.append(static_cast<std::size_t>(-x - 1), '0');
            out += dg;
        }
    } else {
        out.push_back(dg[0]);
        if (dg.size() > 1) {
            out.push_back('.');
            out.append(dg, 1, std::string::npos);
        }
        out.push_back('e');
        out.push_back(x < 0 ? '-' : '+');
        int ax = x < 0 ? -x : x;
        if (ax < 10) out.push_back('0');
        out += std::to_string(ax);
    }
    return out;
}

// Strings come back without quotes. Booleans and null are spelled True, False and None.
std::string plain_text(const Value& v) {
    switch (v.kind()) {
        case Kind::String: return v.as_string();
        case Kind::Integer: return v.int_text();
        case Kind::True: return "True";
        case Kind::False: return "False";
        case Kind::Null: return "None";
        case Kind::Float: return float_text(v.as_double());
        default: throw ModelError("A container has no plain text");
    }
}

std::string make_value(const Value& key, const Value& value) {
    if (value.is_object()) return "Object node with " + std::to_string(value.size()) + " subitems";
    if (value.is_array()) return "Array node with " + std::to_string(value.size()) + " subitems";
    // Null is shown as "null" here, though plain_text spells it None.
    if (value == Value::null()) return "null";
    return plain_text(value);
}

std::optional<std::size_t> put_member(Object& members, std::size_t at, std::string_view name, Value value) {
    return members.put(at, name, std::move(value));
}

void swap_members(Object& members, std::size_t pos) {
    // The second test catches pos equal to the largest size_t, where pos + 1 wraps to 0 and would
    // pass the first. With 3 members, only 0 and 1 are allowed.
    if (pos + 1 >= members.size() || pos + 1 == 0) throw ModelError("No members to exchange");
    members.swap_neighbours(pos);
}

// Gives false when oldname is absent or newname belongs to another member. Renaming to the same
// name gives true and changes nothing. The position comes from the iterator's distance from begin.
bool rename_member(Object& members, std::string_view oldname, std::string_view newname) {
    auto it = members.find(oldname);
    if (it == members.end()) return false;
    if (newname == oldname) return true;
    if (members.find(newname) != members.end()) return false;
    members.rename(static_cast<std::size_t>(it - members.begin()), newname);
    return true;
}

}  // namespace qv
