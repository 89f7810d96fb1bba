// Positions in the raw text. The raw screen's control holds the text as UTF-8 and
// counts its positions in bytes; the editor's own convention, in which a parse error
// and Find name their places, counts every line break as two units (CR LF), every
// character beyond U+FFFF as two (a UTF-16 pair) and every other character as one.
// The conversions between the two live here alone. No dependency on the GUI toolkit.
#pragma once

#include <cstddef>
#include <string_view>

namespace qv {

// The units of the convention that the character at text[i] takes, and the number of
// its bytes in `bytes`. A byte that starts no well-formed sequence (the control is
// never given one) is taken as a character of one byte and one unit.
std::size_t raw_units(std::string_view text, std::size_t i, std::size_t& bytes);

// The convention's position of the first `k` characters (code points) of `text`.
std::size_t raw_position(std::string_view text, std::size_t k);

// The convention's position of the control position `byte`, a byte offset into
// `text`. An offset inside a character counts the whole of that character.
std::size_t raw_position_at(std::string_view text, std::size_t byte);

// The control's position (a byte offset into `text`) of the convention's position
// `raw`. A position inside a line break or a pair lands after it; one past the end
// lands at the end.
std::size_t control_position(std::string_view text, std::size_t raw);

}  // namespace qv
