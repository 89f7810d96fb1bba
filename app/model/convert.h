// Conversions of a typed answer into a number of the kind the edited value has.
// No dependency on the GUI toolkit.
#pragma once

#include <optional>
#include <string_view>

#include "app/model/value.h"

namespace qv {

// Blanks around, one optional sign, then decimal digits with single underscores
// allowed between two digits. Any number of digits is kept exactly. Anything else,
// the empty text included, gives nothing.
std::optional<Value> to_integer(std::string_view text);

// Blanks around, one optional sign, then decimal digits with an optional decimal
// point and an optional exponent (single underscores between digits), or one of the
// words inf, infinity and nan in any letter case. A number too large for a double
// gives an infinity, as the words do; callers that need a finite value test for it.
std::optional<double> to_float(std::string_view text);

}  // namespace qv
