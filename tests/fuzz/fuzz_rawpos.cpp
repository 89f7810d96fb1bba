// The raw-text position mapping against a plain model of the convention: the text is
// written out as UTF-16 with every line feed made CR LF, and a position is a count of
// its code units. The two directions of the mapping invert each other.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/rawpos.h"
#include "check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t probe = data[0] | data[1] << 8;
    data += 2;
    size -= 2;
    // Code points from the bytes: mostly ASCII and line feeds, some beyond U+FFFF.
    std::u32string text;
    for (std::size_t i = 0; i < size; ++i) {
        unsigned char c = data[i];
        if (c < 0x80) text.push_back(c & 1 ? U'\n' : static_cast<char32_t>(c));
        else if (c < 0xC0) text.push_back(0x100 + c);
        else text.push_back(0x10000 + (static_cast<char32_t>(c) << 8));
    }

    // units[k]: the convention's position of the first k code points.
    std::vector<std::size_t> units{0};
    std::u16string wide;
    for (char32_t c : text) {
        if (c == U'\n') wide += u"\r\n";
        else if (c > 0xFFFF) wide += {static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)),
                                      static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF))};
        else wide.push_back(static_cast<char16_t>(c));
        units.push_back(wide.size());
    }

    for (std::size_t k : {probe % (text.size() + 2), text.size(), std::size_t{0}}) {
        const std::size_t raw = qv::raw_position(text, k);
        FUZZ_CHECK(raw == units[k < text.size() ? k : text.size()]);
        FUZZ_CHECK(qv::control_position(text, raw) == (k < text.size() ? k : text.size()));
    }
    // A position inside a CR LF or a pair lands after it; past the end, at the end.
    const std::size_t raw = probe % (wide.size() + 3);
    const std::size_t at = qv::control_position(text, raw);
    FUZZ_CHECK(at <= text.size());
    if (raw <= wide.size()) {
        FUZZ_CHECK(units[at] >= raw);
        FUZZ_CHECK(at == 0 || units[at - 1] < raw);
    } else {
        FUZZ_CHECK(at == text.size());
    }
    return 0;
}
