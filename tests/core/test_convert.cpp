/*
 * Checks the text-to-number conversions: to_integer gives an integer value whose digits int_text
 * returns, and to_float gives a double. Both accept blanks around the number, one sign and single
 * underscores between digits, and refuse any other text with an empty optional.
 */
#include <cmath>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/model/convert.h"

namespace {

// A plus sign, leading zeros and underscores are dropped from the digits, and values past the
// 64-bit range, such as 9223372036854775808, still come back as integers with every digit kept.
TEST(ConvertInteger, AcceptsBlanksSignDigitsAndSingleUnderscores) {
    struct Case {
        const char* text;
        const char* digits;
    } cases[] = {
        {"7", "7"},
        {"  42\t", "42"},
        {"\n-5 ", "-5"},
        {"+5", "5"},
        {"007", "7"},
        {"-0", "0"},
        {"1_000_000", "1000000"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"9223372036854775808", "9223372036854775808"},
        {"123456789012345678901234567890", "123456789012345678901234567890"},
        {"-1_2345678901_2345678901_234567890", "-123456789012345678901234567890"},
    };
    for (const Case& c : cases) {
        std::optional<qv::Value> v = qv::to_integer(c.text);
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_TRUE(v->is_integer()) << c.text;
        // The digits are compared as text, because the larger cases fit no built-in integer.
        EXPECT_EQ(v->int_text(), c.digits) << c.text;
    }
}

// Underscores are refused at either end and in pairs, as are two signs, a blank after the sign,
// other bases and grouping commas.
TEST(ConvertInteger, RefusesEverythingElse) {
    for (const char* text : {"", "   ", "7.5", "7.", "x", "1e3", "--5", "+-5", "- 5", "5 5",
                             "_5", "5_", "1__0", "0x10", "inf", "nan", "1,000", "٣"}) {
        EXPECT_FALSE(qv::to_integer(text).has_value()) << text;
    }
}

// Exponents out of range saturate instead of failing: 1e-400 becomes 0.0 and 1e400 infinity. The
// words inf, infinity and nan are taken in mixed case, with a sign.
TEST(ConvertFloat, AcceptsDecimalPointExponentAndWords) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"2", 2.0},
        {" 1.5 ", 1.5},
        {"-7.25", -7.25},
        {"+.5", 0.5},
        {"5.", 5.0},
        {"1e3", 1000.0},
        {"1E-2", 0.01},
        {"2.5e+100", 2.5e100},
        {"1_000.000_5", 1000.0005},
        {"1e1_0", 1e10},
        {"0.1", 0.1},
        {"1e-400", 0.0},
        {"123456789012345678901234567890", 1.2345678901234568e29},
        {"inf", INFINITY},
        {"-Infinity", -INFINITY},
        {"+INF", INFINITY},
        {"1e400", INFINITY},
        {"-1e400", -INFINITY},
    };
    // EXPECT_EQ on doubles is exact, so each expected value is the double nearest its text.
    for (const Case& c : cases) {
        std::optional<double> d = qv::to_float(c.text);
        ASSERT_TRUE(d.has_value()) << c.text;
        EXPECT_EQ(*d, c.value) << c.text;
    }
    // The sign of -0 is checked with signbit, since -0.0 compares equal to 0.0.
    EXPECT_TRUE(std::signbit(*qv::to_float("-0")));
    // NaN is unequal even to itself, so only isnan can check it.
    for (const char* text : {"nan", "NaN", "-nAn"}) {
        std::optional<double> d = qv::to_float(text);
        ASSERT_TRUE(d.has_value()) << text;
        EXPECT_TRUE(std::isnan(*d)) << text;
    }
}

// Underscores must stand between digits, so they fail beside the point or after e; hexadecimal
// floats, cut or lengthened words and trailing text are refused.
TEST(ConvertFloat, RefusesEverythingElse) {
    for (const char* text : {"", " ", ".", "-", "e5", "1e", "1e+", "x", "1.5.2", "1_.5", "1._5",
                             "_1", "1_", "1__0", "1e_5", "0x1p3", "infinit", "nanx", "- 1",
                             "1,5", "1.5 x", "in f"}) {
        EXPECT_FALSE(qv::to_float(text).has_value()) << text;
    }
}

}  // namespace
