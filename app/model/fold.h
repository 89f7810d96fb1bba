// Case folding for Find: the Unicode simple lower-case mapping of each character,
// the same whatever locale the process runs in, the case-folded containment test of
// the tree search, and the case-folded search of the raw text in the editor's own
// position convention. No dependency on the GUI toolkit.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// The simple lower-case mapping of one character: one character for one character.
// A mapping that would change the number of UTF-16 units the character takes is not
// applied, so that a folded text keeps the positions of the text.
char32_t fold_char(char32_t c);

// `s` with every character folded.
std::u32string fold(std::u32string_view s);

namespace fold_detail {

// Most texts a search reads are ASCII: those characters fold here, without a call.
inline char32_t fold_fast(char32_t c) {
    if (c < 0x80) return c - U'A' < 26u ? c + (U'a' - U'A') : c;
    return fold_char(c);
}

// Each character of the text is folded as the comparison reaches it: nothing is
// copied. Inline, as a search calls it once for every item of a large tree.
template <typename Char>
bool contains(const Char* text, std::size_t n, std::u32string_view needle) {
    const std::size_t m = needle.size();
    if (m == 0) return true;
    if (m > n) return false;
    const char32_t first = needle[0];
    for (std::size_t i = 0; i + m <= n; ++i) {
        if (fold_fast(static_cast<char32_t>(text[i])) != first) continue;
        std::size_t k = 1;
        while (k < m && fold_fast(static_cast<char32_t>(text[i + k])) == needle[k]) ++k;
        if (k == m) return true;
    }
    return false;
}

}  // namespace fold_detail

// Whether `text`, every character folded, contains `folded_needle` (folded already):
// the substring test on the folded text, made without a folded copy of it, so that a
// search over many texts allocates nothing. A fold gives one character for one, so
// the positions of the two agree.
inline bool folded_contains(std::u32string_view text, std::u32string_view folded_needle) {
    return fold_detail::contains(text.data(), text.size(), folded_needle);
}
// The same over wide characters taken one for one as code points, as the toolkit's
// strings hold them where wchar_t has 32 bits: searched where they stand.
inline bool folded_contains(std::wstring_view text, std::u32string_view folded_needle) {
    return fold_detail::contains(text.data(), text.size(), folded_needle);
}

// A hit of the raw-text search, as positions of the text control (byte offsets into
// its UTF-8 text): the found characters run from `from` to `to`.
struct RawHit {
    std::size_t from;
    std::size_t to;
};

// Searches `text` (the control's UTF-8 text, line breaks as "\n") for `needle`, both
// folded, from the control position `start` forward. The comparison runs over the
// editor's raw positions (a line break as CR LF, a character beyond U+FFFF as two
// UTF-16 units), so a needle holding a CR or a lone unit matches as it would there;
// the hit is mapped back to control positions. Nothing before `start` is found.
std::optional<RawHit> find_in_raw(std::string_view text, std::size_t start, std::u32string_view needle);

}  // namespace qv
