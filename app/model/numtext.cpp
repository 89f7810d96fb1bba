// Number texts, locale-independent. No dependency on the GUI toolkit.
#include "app/model/numtext.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <system_error>

namespace qv::detail {

namespace {

locale_t c_locale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

}  // namespace

double text_to_double(std::string_view text) {
    double d = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), d);
    if (r.ec == std::errc() && r.ptr == text.data() + text.size()) return d;
    // from_chars leaves the result unset when it is out of range (and treats some
    // inputs that round to the smallest subnormal as such); strtod_l rounds those right.
    std::string copy(text);
    return strtod_l(copy.c_str(), nullptr, c_locale());
}

std::string integral_double_text(double d) {
    // %.0f prints an integral double's exact digits and uses no locale-dependent character.
    char buf[400];
    int n = std::snprintf(buf, sizeof buf, "%.0f", d);
    return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

Shortest shortest_digits(double d) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    Shortest s{false, {}, 0};
    const char* p = buf;
    if (*p == '-') {
        s.negative = true;
        ++p;
    }
    for (; p < r.ptr && *p != 'e'; ++p)
        if (*p != '.') s.digits.push_back(*p);
    if (p < r.ptr) {
        ++p;  // 'e'
        std::from_chars(*p == '+' ? p + 1 : p, r.ptr, s.exponent);
    }
    return s;
}

}  // namespace qv::detail
