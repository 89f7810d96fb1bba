// Positions in the raw text: the control's byte offsets against UTF-16 and CR LF counts.
#include "app/model/rawpos.h"

#include "app/model/utf8.h"

namespace qv {

// The convention counts a "\n" as two units because it stands for CR LF. A byte that does not
// decode is stepped over as one byte and one unit, so the callers' loops always move forward. A
// surrogate decodes with three bytes and counts as one unit.
std::size_t raw_units(std::string_view text, std::size_t i, std::size_t& bytes) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
        bytes = 1;
        return c == '\n' ? 2 : 1;
    }
    char32_t cp = 0;
    bytes = decode_utf8(text, i, cp);
    if (bytes == 0) {
        bytes = 1;
        return 1;
    }
    return cp > 0xFFFF ? 2 : 1;
}

std::size_t raw_position(std::string_view text, std::size_t k) {
    std::size_t raw = 0;
    // This counts characters in n rather than bytes, so a k larger than the text's character count
    // gives the units of the whole text.
    for (std::size_t i = 0, n = 0; i < text.size() && n < k; ++n) {
        std::size_t bytes = 0;
        raw += raw_units(text, i, bytes);
        i += bytes;
    }
    return raw;
}

std::size_t raw_position_at(std::string_view text, std::size_t byte) {
    std::size_t raw = 0;
    // i moves by whole characters, so an offset inside one stops the loop only after that
    // character is counted.
    for (std::size_t i = 0; i < text.size() && i < byte;) {
        std::size_t bytes = 0;
        raw += raw_units(text, i, bytes);
        i += bytes;
    }
    return raw;
}

std::size_t control_position(std::string_view text, std::size_t raw) {
    std::size_t at = 0;
    std::size_t i = 0;
    // For example, with "a\nb" and raw 2, 'a' brings at to 1 and i to 1. The break then brings at
    // to 3 and i to 2, so the result lands after the break.
    while (i < text.size() && at < raw) {
        std::size_t bytes = 0;
        at += raw_units(text, i, bytes);
        i += bytes;
    }
    return i;
}

}  // namespace qv
