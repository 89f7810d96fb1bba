// UTF-8 checks and repairs shared by the reader and the raw screen. No dependency on
// the GUI toolkit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

// Offset of the first byte of the first ill-formed sequence of `s`, or npos when all
// of it is well-formed. Surrogate code points (ED A0..BF), overlong forms and anything
// beyond U+10FFFF are ill-formed.
std::size_t first_bad_utf8(std::string_view s);

// Length of the UTF-8 sequence at s[i] and its code point, or 0 when the byte there
// starts no well-formed sequence. The three-byte form of a surrogate (the reader's
// WTF-8 for a lone surrogate escape) is decoded too, with its value, so that the
// caller can tell it apart.
std::size_t decode_utf8(std::string_view s, std::size_t i, char32_t& cp);

// `s` as text a display can hold: every byte that starts no well-formed sequence
// becomes U+FFFD, one for each such byte, and so does each surrogate. One replacement
// per bad byte keeps the count of characters, so a reader's position into `s` names
// the same character in the result.
std::string replace_bad_utf8(std::string_view s);

}  // namespace qv
