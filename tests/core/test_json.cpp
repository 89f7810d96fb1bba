// The JSON reader and writer: the conformance suite, pinned messages and positions,
// the written forms and the round trip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/model/json.h"

using qv::DecodeError;
using qv::Value;

namespace {

std::string read_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The decode error that parsing `text` raises; fails the test when it parses.
DecodeError decode_error(const std::string& text) {
    try {
        qv::parse(text);
    } catch (const DecodeError& e) {
        return e;
    }
    ADD_FAILURE() << "parsed without an error: " << text;
    return DecodeError("", 0, 0, 0);
}

std::uint64_t bits(double d) {
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

}  // namespace

TEST(JsonSuite, ReadsEveryValidFileRefusesEveryInvalidOne) {
    std::filesystem::path dir = std::filesystem::path(QUORVIX_TESTDATA) / "JSONTestSuite" / "test_parsing";
    int y = 0, n = 0, i = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        std::string text = read_bytes(entry.path());
        SCOPED_TRACE(name);
        if (name.rfind("y_", 0) == 0) {
            ++y;
            Value v;
            ASSERT_NO_THROW(v = qv::parse(text));
            // What was read writes back to a text that reads as the same value.
            EXPECT_TRUE(qv::parse(qv::write_compact(v)).identical(v));
            EXPECT_TRUE(qv::parse(qv::write_indented(v, 2)).identical(v));
        } else if (name.rfind("n_", 0) == 0) {
            ++n;
            EXPECT_THROW(qv::parse(text), DecodeError);
        } else if (name.rfind("i_", 0) == 0) {
            ++i;
            try {
                qv::parse(text);
            } catch (const DecodeError&) {
            }
        }
    }
    // The suite is really there.
    EXPECT_GT(y, 50);
    EXPECT_GT(n, 150);
    EXPECT_GT(i, 10);
}

TEST(JsonReader, ErrorMessagesAndPositions) {
    struct Case {
        const char* text;
        const char* msg;
        std::size_t pos, lineno, colno;
    };
    const Case cases[] = {
        {"", "Expecting value", 0, 1, 1},
        {"   ", "Expecting value", 3, 1, 4},
        {"[1,]", "Expecting value", 3, 1, 4},
        {"[1,,2]", "Expecting value", 3, 1, 4},
        {"[1 2]", "Expecting ',' delimiter", 3, 1, 4},
        {"{\"a\":[1,2", "Expecting ',' delimiter", 9, 1, 10},
        {"{\"a\" 1}", "Expecting ':' delimiter", 5, 1, 6},
        {"{\"a\"", "Expecting ':' delimiter", 4, 1, 5},
        {"{\"a\":1,}", "Expecting property name enclosed in double quotes", 7, 1, 8},
        {"{1:2}", "Expecting property name enclosed in double quotes", 1, 1, 2},
        {"{", "Expecting property name enclosed in double quotes", 1, 1, 2},
        {"{\"a\":1 \"b\":2}", "Expecting ',' delimiter", 7, 1, 8},
        {"{\"a\":", "Expecting value", 5, 1, 6},
        {"[", "Expecting value", 1, 1, 2},
        {"\"abc", "Unterminated string starting at", 0, 1, 1},
        {"[\"\\", "Unterminated string starting at", 1, 1, 2},
        {"\"a\\qb\"", "Invalid \\escape", 2, 1, 3},
        {"\"\xc3\xa9\\x\"", "Invalid \\escape", 2, 1, 3},
        {"\"\\u12\"", "Invalid \\uXXXX escape", 2, 1, 3},
        {"\"\\u12x4\"", "Invalid \\uXXXX escape", 2, 1, 3},
        {"\"\\ud800\\u12x4\"", "Invalid \\uXXXX escape", 8, 1, 9},
        {"\"\\uD800\\uDC00", "Invalid \\uXXXX escape", 8, 1, 9},
        {"\"a\tb\"", "Invalid control character at", 2, 1, 3},
        {"[1]x", "Extra data", 3, 1, 4},
        {"[1]\n  x", "Extra data", 6, 2, 3},
        {"[]]", "Extra data", 2, 1, 3},
        {"01", "Extra data", 1, 1, 2},
        {"1.", "Extra data", 1, 1, 2},
        {"1e", "Extra data", 1, 1, 2},
        {"[1e+]", "Expecting ',' delimiter", 2, 1, 3},
        {"[\n1,\n 2,\n x]", "Expecting value", 10, 4, 2},
        {"nul", "Expecting value", 0, 1, 1},
        {"[tru]", "Expecting value", 1, 1, 2},
        {"-", "Expecting value", 0, 1, 1},
        {"-x", "Expecting value", 0, 1, 1},
        {".5", "Expecting value", 0, 1, 1},
        {"+1", "Expecting value", 0, 1, 1},
        {"'a'", "Expecting value", 0, 1, 1},
        {"[NaN]", "Expecting value", 1, 1, 2},
        {"-Infinity", "Expecting value", 0, 1, 1},
        // Positions count characters, not bytes: é is two bytes, the emoji four.
        {"[\"\\u00e9\", \"\xf0\x9f\x98\x80\", x]", "Expecting value", 16, 1, 17},
        {"[\"\xc3\xa9\xf0\x9f\x98\x80\",\n\"\xc3\xa9\" x]", "Expecting ',' delimiter", 11, 2, 5},
        // A number too large for a double is refused rather than made infinite.
        {"[1, 1e400]", "Number out of range", 4, 1, 5},
        {"-1.5E+309", "Number out of range", 0, 1, 1},
        // Bytes that are not UTF-8: the first byte of the first bad sequence.
        {"[\"\xc3\xa9\xff\"]", "Invalid UTF-8 byte", 3, 1, 4},
        {"\xc3", "Invalid UTF-8 byte", 0, 1, 1},
        {"[\n\"\xe2\x82\"]", "Invalid UTF-8 byte", 3, 2, 2},
        {"\"\xed\xa0\x80\"", "Invalid UTF-8 byte", 1, 1, 2},   // an encoded surrogate
        {"\"\xc0\xaf\"", "Invalid UTF-8 byte", 1, 1, 2},       // overlong
        {"\"\xf4\x90\x80\x80\"", "Invalid UTF-8 byte", 1, 1, 2},  // beyond U+10FFFF
        // Bad bytes anywhere refuse the text, even after an earlier syntax error.
        {"[1 2 \x80]", "Invalid UTF-8 byte", 5, 1, 6},
        {"\xef\xbb\xbf", "Expecting value", 1, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DecodeError e = decode_error(c.text);
        EXPECT_EQ(e.msg, c.msg);
        EXPECT_EQ(e.pos, c.pos);
        EXPECT_EQ(e.lineno, c.lineno);
        EXPECT_EQ(e.colno, c.colno);
    }
    // A NUL byte is text like any other; only its place in a string is an error.
    DecodeError nul = decode_error(std::string("[\"a\0\"]", 6));
    EXPECT_EQ(nul.msg, "Invalid control character at");
    EXPECT_EQ(nul.pos, 3u);
    EXPECT_EQ(std::string(decode_error("[1]x").what()), "Extra data: line 1 column 4 (char 3)");
}

TEST(JsonReader, NestingDepthIsBounded) {
    std::string ok(qv::kMaxDepth, '[');
    ok += std::string(qv::kMaxDepth, ']');
    Value v = qv::parse(ok);
    EXPECT_TRUE(v.is_array());

    // One level more is refused at the bracket that opens it; so is far more.
    std::string deep = "{\"a\":" + std::string(qv::kMaxDepth, '[');
    DecodeError e = decode_error(deep);
    EXPECT_EQ(e.msg, "Nesting too deep");
    EXPECT_EQ(e.pos, 5 + qv::kMaxDepth - 1);
    EXPECT_EQ(decode_error(std::string(1000000, '[')).msg, "Nesting too deep");
}

TEST(JsonReader, ValuesAsRead) {
    // Integers of any length stay exact; 64-bit ones take the fast path.
    Value v = qv::parse("[9223372036854775807,-9223372036854775808,9223372036854775808,"
                        "-123456789012345678901234567890,-0,0]");
    const qv::Array& a = v.as_array();
    EXPECT_EQ(a[0].as_int64(), INT64_MAX);
    EXPECT_EQ(a[1].as_int64(), INT64_MIN);
    EXPECT_FALSE(a[2].int_fits64());
    EXPECT_EQ(a[2].int_text(), "9223372036854775808");
    EXPECT_EQ(a[3].int_text(), "-123456789012345678901234567890");
    EXPECT_TRUE(a[4].is_integer());
    EXPECT_EQ(a[4].as_int64(), 0);

    // A fraction or an exponent makes a float; below the smallest subnormal is a signed zero.
    Value f = qv::parse("[1.0,1e2,-0.0,1e-400,-1e-400,5e-324,2.5e-324,1.7976931348623157e308]");
    const qv::Array& fa = f.as_array();
    for (const Value& x : fa) EXPECT_TRUE(x.is_float());
    EXPECT_EQ(fa[1].as_double(), 100.0);
    EXPECT_TRUE(std::signbit(fa[2].as_double()));
    EXPECT_EQ(bits(fa[3].as_double()), bits(0.0));
    EXPECT_EQ(bits(fa[4].as_double()), bits(-0.0));
    EXPECT_EQ(fa[5].as_double(), 5e-324);
    EXPECT_EQ(fa[6].as_double(), 5e-324);  // rounds up to the smallest subnormal
    EXPECT_EQ(fa[7].as_double(), 1.7976931348623157e308);

    // Escapes; a pair of surrogate escapes is one character, a lone one is kept.
    Value s = qv::parse(R"(["\"\\\/\b\f\n\r\t", "\u00e9\ud83d\ude00", "\ud800x\udfff", "\ud800\ud800\udc00"])");
    const qv::Array& sa = s.as_array();
    EXPECT_EQ(sa[0].as_string(), "\"\\/\b\f\n\r\t");
    EXPECT_EQ(sa[1].as_string(), "\xc3\xa9\xf0\x9f\x98\x80");
    EXPECT_EQ(sa[2].as_string(), "\xed\xa0\x80x\xed\xbf\xbf");
    EXPECT_EQ(sa[3].as_string(), "\xed\xa0\x80\xf0\x90\x80\x80");

    // A repeated name keeps its first place and takes the last value.
    Value o = qv::parse(R"({"a":1,"b":2,"a":3})");
    EXPECT_EQ(qv::write_compact(o), R"({"a":3,"b":2})");

    // A leading byte order mark is skipped; it still counts as a character.
    EXPECT_EQ(qv::write_compact(qv::parse("\xef\xbb\xbf {}")), "{}");
    EXPECT_EQ(decode_error("\xef\xbb\xbf{]").pos, 2u);
}

TEST(JsonWriter, CompactAndIndentedForms) {
    Value v = qv::parse(R"({"a": [1, 2.5, {"b": null}], "c": {}, "d": [], "e": "x\u00e9"})");
    EXPECT_EQ(qv::write_compact(v), "{\"a\":[1,2.5,{\"b\":null}],\"c\":{},\"d\":[],\"e\":\"x\xc3\xa9\"}");
    EXPECT_EQ(qv::write_indented(v, 2),
              "{\n"
              "  \"a\": [\n"
              "    1,\n"
              "    2.5,\n"
              "    {\n"
              "      \"b\": null\n"
              "    }\n"
              "  ],\n"
              "  \"c\": {},\n"
              "  \"d\": [],\n"
              "  \"e\": \"x\xc3\xa9\"\n"
              "}");
    EXPECT_EQ(qv::write_indented(qv::parse("[[true]]"), 4), "[\n    [\n        true\n    ]\n]");
    EXPECT_EQ(qv::write_indented(qv::parse("[1,2]"), 0), "[\n1,\n2\n]");
    EXPECT_EQ(qv::write_indented(qv::parse("\"s\""), 2), "\"s\"");
    EXPECT_EQ(qv::write_compact(Value::array()), "[]");

    // Escapes: the named ones, other control characters as \u00XX, DEL and
    // non-ASCII as they are, lone surrogates as \uXXXX.
    EXPECT_EQ(qv::write_compact(Value::string(std::string("\"\\/\b\f\n\r\t\x01\x1f\x7f\0", 12))),
              R"("\"\\/\b\f\n\r\t\u0001\u001f)"
              "\x7f"
              R"(\u0000")");
    EXPECT_EQ(qv::write_compact(Value::string("\xed\xa0\x80\xed\xbf\xbf")), R"("\ud800\udfff")");

    // Doubles as the shortest text that reads back as a double.
    EXPECT_EQ(qv::write_compact(qv::parse("[1.0,1e16,5e-324,-0.0,0.1,1e300,123456789.0]")),
              "[1.0,1e+16,5e-324,-0.0,0.1,1e+300,123456789.0]");
}

TEST(JsonWriter, RefusesNonFiniteFloats) {
    for (double d : {NAN, INFINITY, -INFINITY}) {
        qv::Array a;
        a.push_back(Value::integer(1));
        a.push_back(Value::floating(d));
        EXPECT_THROW(qv::write_compact(Value::array(std::move(a))), qv::WriteError);
        EXPECT_THROW(qv::write_indented(Value::floating(d), 2), qv::WriteError);
    }
}

TEST(JsonRoundTrip, ReadingThenWritingChangesNothing) {
    const char* texts[] = {
        R"({"z":1,"a":2,"m":{"y":[],"b":{}}})",
        "[123456789012345678901234567890123456789,-98765432109876543210,9223372036854775807]",
        "[0.1,1e+300,5e-324,-0.0,2.2250738585072014e-308,1.7976931348623157e+308,3.141592653589793]",
        R"(["\"\\\n\u0000\u001f","\ud800","a\udc00b","\ud83d"])",
        "[\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\",\"\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd\"]",
        "{\"\xf0\x9f\x98\x80\":\"\xe4\xb8\xad\"}",
        "[true,false,null,\"\",[],{}]",
        "-12",
        "\"x\"",
    };
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        Value v = qv::parse(t);
        EXPECT_EQ(qv::write_compact(v), t);
        EXPECT_TRUE(qv::parse(qv::write_indented(v, 3)).identical(v));
    }
    // Doubles come back bit for bit.
    const double ds[] = {0.1, 1e300, 5e-324, -0.0, 1.0 / 3, 2.0 / 3e-300, 4.9406564584124654e-320, 1e23,
                         9007199254740993.0, 0.30000000000000004};
    for (double d : ds) {
        Value back = qv::parse(qv::write_compact(Value::floating(d)));
        EXPECT_EQ(bits(back.as_double()), bits(d)) << d;
    }
}

TEST(JsonWriter, StringCompactFormMatchesTheValueForm) {
    for (std::string s : {std::string(""), std::string("plain"), std::string("q\"b\\s/\n\t\x01"),
                          std::string("\xc3\xa9\xf0\x9f\x98\x80"), qv::parse("\"\\ud800x\"").as_string()}) {
        EXPECT_EQ(qv::write_string_compact(s), qv::write_compact(qv::Value::string(s)));
    }
}
