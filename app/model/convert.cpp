// Conversions of a typed answer into a number of the kind the edited value has.
#include "app/model/convert.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include <locale.h>

namespace qv {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// Reads a run of digits starting at `i`, where an underscore counts only between two
// digits, and appends the digits to `out`. Leaves `i` after the run; false when the
// run holds no digit.
bool digit_run(std::string_view s, std::size_t& i, std::string& out) {
    if (i >= s.size() || !is_digit(s[i])) return false;
    while (i < s.size()) {
        if (is_digit(s[i])) {
            out += s[i++];
        } else if (s[i] == '_' && i + 1 < s.size() && is_digit(s[i + 1])) {
            ++i;
        } else {
            break;
        }
    }
    return true;
}

bool equals_ignoring_case(std::string_view s, std::string_view word) {
    if (s.size() != word.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return true;
}

// Reads text already checked to be a plain decimal number. A GUI may have set a
// locale whose decimal separator is not '.', so the fallback reads in the C locale.
double read_double(const std::string& text) {
    double d = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    if (ec == std::errc() && end == text.data() + text.size()) return d;
    static locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return strtod_l(text.c_str(), nullptr, c_locale);
}

}  // namespace

std::optional<Value> to_integer(std::string_view text) {
    std::string_view s = trim(text);
    bool negative = false;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    std::string digits;
    if (!digit_run(s, i, digits) || i != s.size()) return std::nullopt;

    std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return Value::integer(0);
    digits.erase(0, first);
    if (digits.size() <= 18) {
        std::int64_t n = 0;
        for (char c : digits) n = n * 10 + (c - '0');
        return Value::integer(negative ? -n : n);
    }
    return Value::integer_text(negative ? "-" + digits : digits);
}

std::optional<double> to_float(std::string_view text) {
    std::string_view s = trim(text);
    bool negative = false;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';

    std::string_view word = s.substr(i);
    if (equals_ignoring_case(word, "inf") || equals_ignoring_case(word, "infinity")) {
        double inf = std::numeric_limits<double>::infinity();
        return negative ? -inf : inf;
    }
    if (equals_ignoring_case(word, "nan")) return std::numeric_limits<double>::quiet_NaN();

    std::string whole, fraction, exponent;
    bool has_whole = digit_run(s, i, whole);
    bool has_fraction = false;
    if (i < s.size() && s[i] == '.') {
        ++i;
        has_fraction = digit_run(s, i, fraction);
    }
    if (!has_whole && !has_fraction) return std::nullopt;
    bool exponent_negative = false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) exponent_negative = s[i++] == '-';
        if (!digit_run(s, i, exponent)) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;

    std::string plain = negative ? "-" : "";
    plain += has_whole ? whole : "0";
    if (has_fraction) plain += "." + fraction;
    if (!exponent.empty()) {
        plain += exponent_negative ? "e-" : "e";
        plain += exponent;
    }
    return read_double(plain);
}

}  // namespace qv
