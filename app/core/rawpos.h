// Positions in the raw text. The editor's own convention counts every line break as
// two units (CR LF) and every character beyond U+FFFF as two (a UTF-16 pair); the GTK
// text control counts code points, a line break as one. No dependency on the GUI toolkit.
#pragma once

#include <cstddef>
#include <string_view>

namespace qv {

// The convention's position of the first `k` code points of `text`.
std::size_t raw_position(std::u32string_view text, std::size_t k);

// The control's position (a code-point index into `text`) of the convention's
// position `raw`. A position inside a line break or a pair lands after it; one past
// the end lands at the end.
std::size_t control_position(std::u32string_view text, std::size_t raw);

}  // namespace qv
