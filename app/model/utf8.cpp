// UTF-8 checks and repairs shared by the reader and the raw screen.
#include "app/model/utf8.h"

#include <cstdint>
#include <cstring>

namespace qv {

std::size_t first_bad_utf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        // Runs of ASCII, eight bytes at a time.
        while (i + 8 <= n) {
            std::uint64_t w;
            std::memcpy(&w, s + i, 8);
            if (w & 0x8080808080808080ULL) break;
            i += 8;
        }
        if (i >= n) break;
        unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        unsigned char lo = 0x80, hi = 0xBF;
        // C0, C1 and F5 to FF can only start overlong or too-large forms. The narrowed bounds on
        // the second byte reject overlong E0 and F0 forms, surrogates (ED A0 to BF) and anything
        // above U+10FFFF (F4 90 and up).
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return i;
        }
        // A sequence cut off by the end of the text is reported at its lead byte.
        if (i + len > n) return i;
        if (s[i + 1] < lo || s[i + 1] > hi) return i;
        for (std::size_t k = 2; k < len; ++k)
            if ((s[i + k] & 0xC0) != 0x80) return i;
        i += len;
    }
    return std::string_view::npos;
}

std::size_t decode_utf8(std::string_view s, std::size_t i, char32_t& cp) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    std::size_t len;
    char32_t min;
    // Only the lead byte's bit pattern is checked here. Overlong forms fail the check against min
    // afterwards, for example C0 80 gives 0.
    if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    // Surrogates pass this check on purpose, so the caller can see their value.
    if (cp < min || cp > 0x10FFFF) return 0;
    return len;
}

std::string replace_bad_utf8(std::string_view s) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::size_t i = first_bad_utf8(s);
    if (i == std::string_view::npos) return std::string(s);
    std::string out;
    // The extra eighth allows for replacements, each of which turns one byte into three.
    out.reserve(s.size() + s.size() / 8);
    out.append(s.substr(0, i));
    while (i < s.size()) {
        char32_t cp = 0;
        const std::size_t len = decode_utf8(s, i, cp);
        // A decoded surrogate becomes a single U+FFFD for its three bytes. A bad byte becomes one
        // U+FFFD, and the scan moves on by one byte.
        if (len == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.append(kReplacement);
            i += len == 0 ? 1 : len;
        } else {
            out.append(s.substr(i, len));
            i += len;
        }
    }
    return out;
}

}  // namespace qv
