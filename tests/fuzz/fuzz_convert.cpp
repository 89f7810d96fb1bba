// The conversions of a typed answer never crash and agree with each other and with
// the texts the editor shows: an integer's decimal text reads back as that integer,
// every integer text reads as the float nearest to it, and the plain text of every
// finite double (what the value prompt starts with) reads back as the same double.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "app/model/convert.h"
#include "app/model/document.h"
#include "check.h"

namespace {

bool same_double(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::optional<qv::Value> i = qv::to_integer(text);
    const std::optional<double> f = qv::to_float(text);
    if (i) {
        FUZZ_CHECK(i->is_integer());
        const std::string digits = i->int_text();
        const std::optional<qv::Value> again = qv::to_integer(digits);
        FUZZ_CHECK(again && again->identical(*i));
        FUZZ_CHECK(qv::plain_text(*i) == digits);
        // Every integer text is a float text, and both round the same exact value.
        FUZZ_CHECK(f.has_value());
        FUZZ_CHECK(same_double(*f, i->as_double()) || (*f == 0 && i->as_double() == 0));
        // Blanks around an answer do not change it.
        const std::optional<qv::Value> padded = qv::to_integer(" \t" + std::string(text) + "\n ");
        FUZZ_CHECK(padded && padded->identical(*i));
    }
    if (f && !std::isnan(*f)) {
        const std::optional<double> padded = qv::to_float(" " + std::string(text) + "\t");
        FUZZ_CHECK(padded && same_double(*padded, *f));
    }

    // Eight bytes as a double: the shown text reads back as the same double.
    if (size >= 8) {
        double d;
        std::memcpy(&d, data, sizeof d);
        const std::string shown = qv::float_text(d);
        const std::optional<double> back = qv::to_float(shown);
        FUZZ_CHECK(back && same_double(*back, d));
    }
    return 0;
}
