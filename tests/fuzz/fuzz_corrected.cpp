// Item data round trips: every path element and scalar that a document can hold,
// encoded by `corrected`, decodes by `uncorrected` to the very same value (kind
// included: 1 stays an integer, 1.0 a float, "1" a string).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/model/document.h"
#include "app/model/json.h"
#include "check.h"

namespace {

void round_trip(const qv::Value& v) {
    const std::string bytes = qv::corrected(v);
    FUZZ_CHECK(qv::uncorrected(bytes).identical(v));
}

// Well-formed UTF-8: shortest forms only, no surrogates, nothing beyond U+10FFFF.
bool valid_utf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        std::uint32_t cp = len == 1 ? c : c & (0x7F >> len);
        for (std::size_t k = 1; k < len; ++k) {
            unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            cp = cp << 6 | (t & 0x3F);
        }
        static const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // The bytes as a member name or string value, quotes, backslashes and controls
    // included, when they are valid UTF-8 (the only texts the model ever holds).
    if (valid_utf8(bytes)) round_trip(qv::Value::string(bytes));

    // Eight bytes as a double, every finite one.
    if (size >= 8) {
        double d;
        std::memcpy(&d, data, sizeof d);
        if (std::isfinite(d)) round_trip(qv::Value::floating(d));
        std::int64_t i;
        std::memcpy(&i, data, sizeof i);
        round_trip(qv::Value::integer(i));
    }

    // The bytes' digits as an integer of any length.
    std::string digits = size && data[0] & 1 ? "-" : "";
    for (unsigned char c : bytes)
        if (c >= '0' && c <= '9') digits.push_back(static_cast<char>(c));
    if (digits.size() > (digits[0] == '-' ? 1u : 0u)) round_trip(qv::Value::integer_text(digits));

    // Every scalar and member name of a document read from the bytes, and every index.
    qv::Value doc;
    try {
        doc = qv::parse(bytes);
    } catch (const qv::DecodeError&) {
        return 0;
    }
    std::vector<const qv::Value*> todo{&doc};
    while (!todo.empty()) {
        const qv::Value* v = todo.back();
        todo.pop_back();
        if (v->is_array()) {
            const qv::Array& a = v->as_array();
            for (std::size_t i = 0; i < a.size(); ++i) {
                round_trip(qv::Value::integer(static_cast<std::int64_t>(i)));
                todo.push_back(&a[i]);
            }
        } else if (v->is_object()) {
            for (const auto& m : v->as_object()) {
                round_trip(qv::Value::string(m.first));
                todo.push_back(&m.second);
            }
        } else {
            round_trip(*v);
        }
    }
    return 0;
}
