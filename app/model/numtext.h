// Conversions between numbers and their decimal text, independent of the C locale
// (a GUI program's setlocale must not change how the document's numbers read or print).
// No dependency on the GUI toolkit.
#pragma once

#include <string>
#include <string_view>

namespace qv::detail {

// The double nearest to a decimal number in JSON's syntax (or any text strtod reads).
// Out of range: +-HUGE_VAL for overflow, a signed zero for underflow.
double text_to_double(std::string_view text);

// The exact decimal digits of an integral finite double (no exponent, no point).
std::string integral_double_text(double d);

// Shortest round-trip digits of a finite double: sign, digits d1..dk, decimal exponent x
// such that d1.d2...dk * 10^x reads back as d. Zero is the digit 0 with x = 0.
struct Shortest {
    bool negative;
    std::string digits;
    int exponent;
};
Shortest shortest_digits(double d);

}  // namespace qv::detail
