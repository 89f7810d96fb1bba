// The raw-text position mapping against a plain model of the convention: the text is
// written out as UTF-16 with every line feed made CR LF, and a position is a count of
// its code units; the control's positions are byte offsets into the UTF-8 text. The
// two directions of the mapping invert each other, and any bytes at all, well-formed
// or not, are mapped without reading outside them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/fold.h"
#include "app/model/rawpos.h"
#include "check.h"

namespace {

void put_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t probe = data[0] | data[1] << 8;
    data += 2;
    size -= 2;
    // Code points from the bytes: mostly ASCII and line feeds, some of two and three
    // bytes, some beyond U+FFFF.
    std::u32string text;
    for (std::size_t i = 0; i < size; ++i) {
        unsigned char c = data[i];
        if (c < 0x80) text.push_back(c & 1 ? U'\n' : static_cast<char32_t>(c));
        else if (c < 0xA0) text.push_back(0x100 + c);
        else if (c < 0xC0) text.push_back(0x4E00 + c);
        else text.push_back(0x10000 + (static_cast<char32_t>(c) << 8));
    }

    // units[k]: the convention's position of the first k code points; bytes[k]: the
    // control's position of them.
    std::vector<std::size_t> units{0}, bytes{0};
    std::u16string wide;
    std::string utf8;
    for (char32_t c : text) {
        if (c == U'\n') wide += u"\r\n";
        else if (c > 0xFFFF) wide += {static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)),
                                      static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF))};
        else wide.push_back(static_cast<char16_t>(c));
        put_utf8(utf8, c);
        units.push_back(wide.size());
        bytes.push_back(utf8.size());
    }

    for (std::size_t k : {probe % (text.size() + 2), text.size(), std::size_t{0}}) {
        const std::size_t at = k < text.size() ? k : text.size();
        const std::size_t raw = qv::raw_position(utf8, k);
        FUZZ_CHECK(raw == units[at]);
        FUZZ_CHECK(qv::control_position(utf8, raw) == bytes[at]);
        FUZZ_CHECK(qv::raw_position_at(utf8, bytes[at]) == raw);
    }
    // A position inside a CR LF or a pair lands after it; past the end, at the end.
    const std::size_t raw = probe % (wide.size() + 3);
    const std::size_t at = qv::control_position(utf8, raw);
    FUZZ_CHECK(at <= utf8.size());
    if (raw <= wide.size()) {
        std::size_t k = 0;
        while (bytes[k] < at) ++k;
        FUZZ_CHECK(bytes[k] == at);
        FUZZ_CHECK(units[k] >= raw);
        FUZZ_CHECK(k == 0 || units[k - 1] < raw);
    } else {
        FUZZ_CHECK(at == utf8.size());
    }

    // The fuzzer's bytes themselves as the control's text, ill-formed or not.
    const std::string_view any(reinterpret_cast<const char*>(data), size);
    const std::size_t end = qv::raw_position_at(any, any.size());
    FUZZ_CHECK(qv::control_position(any, end) == any.size());
    FUZZ_CHECK(qv::control_position(any, probe) <= any.size());
    const std::u32string needle(text.begin() + static_cast<std::ptrdiff_t>(text.size() / 2),
                                text.begin() + static_cast<std::ptrdiff_t>(std::min(text.size(), text.size() / 2 + 3)));
    if (auto hit = qv::find_in_raw(any, probe % (any.size() + 2), needle)) {
        FUZZ_CHECK(hit->from <= hit->to && hit->to <= any.size());
    }
    return 0;
}
