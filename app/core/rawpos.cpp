/*
 * Converts between code-point indexes and the raw convention's units, in which LF and code points
 * beyond U+FFFF count two; both functions walk from the start, so their cost grows with the
 * position.
 */
#include "app/core/rawpos.h"

namespace qv {

namespace {
std::size_t units(char32_t c) { return (c == U'\n' || c > 0xFFFF) ? 2 : 1; }
}  // namespace

std::size_t raw_position(std::u32string_view text, std::size_t k) {
    std::size_t raw = 0;
    for (std::size_t i = 0; i < k && i < text.size(); ++i) raw += units(text[i]);
    return raw;
}

std::size_t control_position(std::u32string_view text, std::size_t raw) {
    std::size_t at = 0;
    std::size_t i = 0;
    // For "a\nb" and raw 2, the loop reaches at 3 after the line break with i at 2, so a position
    // inside the break lands after it.
    while (i < text.size() && at < raw) {
        at += units(text[i]);
        ++i;
    }
    return i;
}

}  // namespace qv
