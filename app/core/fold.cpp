#include "app/core/fold.h"

#include <algorithm>
#include <functional>

#include <glib.h>

#include "app/core/rawpos.h"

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

bool folded_contains(std::u32string& text, std::u32string_view folded_needle) {
    if (folded_needle.size() > text.size()) return false;
    for (char32_t& c : text) c = fold_char(c);
    return std::u32string_view(text).find(folded_needle) != std::u32string_view::npos;
}

std::optional<RawHit> find_in_raw(std::u32string_view text, std::size_t start, std::u32string_view needle) {
    std::u16string units;
    units.reserve(text.size() + text.size() / 8);
    for (char32_t c : text) {
        if (c == U'\n') {
            units.push_back(u'\r');
            units.push_back(u'\n');
        } else {
            put_units(units, fold_char(c));
        }
    }
    std::u16string wanted;
    for (char32_t c : needle) put_units(wanted, fold_char(c));

    const std::size_t from = std::min(raw_position(text, start), units.size());
    if (wanted.empty()) return RawHit{start, start};
    auto it = std::search(units.begin() + static_cast<std::ptrdiff_t>(from), units.end(),
                          std::boyer_moore_horspool_searcher(wanted.begin(), wanted.end()));
    if (it == units.end()) return std::nullopt;
    const std::size_t p = static_cast<std::size_t>(it - units.begin());
    // A hit that begins inside a line break (a needle starting with LF) selects from
    // the start of that line break; one that ends inside a character takes all of it.
    std::size_t first = control_position(text, p);
    if (first > 0 && raw_position(text, first) > p) --first;
    return RawHit{first, control_position(text, p + wanted.size())};
}

}  // namespace qv
