// Case folding for Find, a character at a time.
#include "app/model/fold.h"

#include <algorithm>
#include <functional>

#include <glib.h>

#include "app/model/rawpos.h"
#include "app/model/utf8.h"

namespace qv {

namespace {

bool beyond_bmp(char32_t c) { return c > 0xFFFF; }

// The UTF-16 units of a character; a value the toolkit's string may hold that is no
// character (beyond U+10FFFF) still takes two units, as the position rule counts it.
void put_units(std::u16string& out, char32_t c) {
    if (!beyond_bmp(c)) {
        out.push_back(static_cast<char16_t>(c));
        return;
    }
    const char32_t v = (c - 0x10000) & 0xFFFFF;
    out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
}

}  // namespace

char32_t fold_char(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return c;
    const char32_t lower = static_cast<char32_t>(g_unichar_tolower(static_cast<gunichar>(c)));
    return beyond_bmp(lower) == beyond_bmp(c) ? lower : c;
}

std::u32string fold(std::u32string_view s) {
    std::u32string out(s);
    for (char32_t& c : out) c = fold_char(c);
    return out;
}

std::optional<RawHit> find_in_raw(std::string_view text, std::size_t start, std::u32string_view needle) {
    std::u16string units;
    units.reserve(text.size() + text.size() / 8);
    std::size_t from = 0;
    bool from_found = false;
    for (std::size_t i = 0; i < text.size();) {
        if (!from_found && i >= start) {
            from = units.size();
            from_found = true;
        }
        char32_t c = static_cast<unsigned char>(text[i]);
        std::size_t len = 1;
        if (c >= 0x80) {
            len = decode_utf8(text, i, c);
            if (len == 0) {
                c = 0xFFFD;
                len = 1;
            }
        }
        if (c == U'\n') {
            units.push_back(u'\r');
            units.push_back(u'\n');
        } else {
            put_units(units, fold_char(c));
        }
        i += len;
    }
    if (!from_found) from = units.size();

    std::u16string wanted;
    for (char32_t c : needle) put_units(wanted, fold_char(c));
    if (start > text.size()) start = text.size();
    if (wanted.empty()) return RawHit{start, start};
    auto it = std::search(units.begin() + static_cast<std::ptrdiff_t>(from), units.end(),
                          std::boyer_moore_horspool_searcher(wanted.begin(), wanted.end()));
    if (it == units.end()) return std::nullopt;
    const std::size_t p = static_cast<std::size_t>(it - units.begin());
    // A hit that begins inside a line break (a needle starting with LF) or inside a
    // pair selects from the start of that character; one that ends inside a character
    // takes all of it.
    std::size_t first = control_position(text, p);
    if (raw_position_at(text, first) > p) {
        do --first;
        while (first > 0 && (static_cast<unsigned char>(text[first]) & 0xC0) == 0x80);
    }
    return RawHit{first, control_position(text, p + wanted.size())};
}

}  // namespace qv
