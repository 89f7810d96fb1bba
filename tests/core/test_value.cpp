// The document model: kinds, exact integers, equality, copies and deep documents.
#include <gtest/gtest.h>

#include <cmath>

#include "app/core/json.h"
#include "app/core/value.h"

using qv::Kind;
using qv::Value;

namespace {

Value J(const char* text) { return qv::parse(text); }

// An array nested `depth` levels deep around the integer 7, built without the reader.
Value nested(std::size_t depth) {
    Value v = Value::integer(7);
    for (std::size_t i = 0; i < depth; ++i) {
        qv::Array a;
        a.push_back(std::move(v));
        if (i % 2) {
            v = Value::array(std::move(a));
        } else {
            qv::Object o;
            o.insert_or_assign("k", std::move(a[0]));
            v = Value::object(std::move(o));
        }
    }
    return v;
}

}  // namespace

TEST(Value, IntegersAreExactAtAnyLength) {
    struct Case {
        const char* in;
        const char* text;
        bool fits;
    };
    const Case cases[] = {
        {"0", "0", true},
        {"-0", "0", true},
        {"007", "7", true},
        {"-0042", "-42", true},
        {"9223372036854775807", "9223372036854775807", true},
        {"-9223372036854775808", "-9223372036854775808", true},
        {"9223372036854775808", "9223372036854775808", false},
        {"-9223372036854775809", "-9223372036854775809", false},
        {"000123456789012345678901234567890", "123456789012345678901234567890", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        Value v = Value::integer_text(c.in);
        EXPECT_EQ(v.kind(), Kind::Integer);
        EXPECT_EQ(v.int_text(), c.text);
        EXPECT_EQ(v.int_fits64(), c.fits);
        if (!c.fits) {
            EXPECT_THROW(v.as_int64(), qv::ModelError);
        }
    }
    for (const char* bad : {"", "-", "1.0", "+1", "1e3", "12a", " 1"}) EXPECT_THROW(Value::integer_text(bad), qv::ModelError) << bad;
    EXPECT_EQ(Value::integer_text("123456789012345678901234567890").as_double(), 1.2345678901234568e29);
}

TEST(Value, AccessorsCheckTheKind) {
    Value s = Value::string("x");
    EXPECT_THROW(s.as_array(), qv::ModelError);
    EXPECT_THROW(s.as_int64(), qv::ModelError);
    EXPECT_THROW(s.size(), qv::ModelError);
    EXPECT_THROW(Value::null().as_bool(), qv::ModelError);
    EXPECT_THROW(Value::boolean(true).as_double(), qv::ModelError);
    EXPECT_EQ(Value::integer(3).as_double(), 3.0);
    EXPECT_EQ(J("[1,2]").size(), 2u);
    EXPECT_EQ(J("{\"a\":1}").size(), 1u);
}

TEST(Value, EqualityFollowsTheDocumentRule) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"1", "1.0", true},
        {"0", "-0.0", true},
        {"true", "1", true},
        {"true", "1.0", true},
        {"false", "0", true},
        {"false", "null", false},
        {"0", "null", false},
        {"null", "null", true},
        {"true", "2", false},
        {"\"1\"", "1", false},
        {"\"\"", "null", false},
        {"1.5", "1", false},
        {"9007199254740993", "9007199254740992.0", false},  // exact, not through a double
        {"9007199254740992", "9007199254740992.0", true},
        {"-9223372036854775808", "-9.223372036854775808e18", true},
        {"9223372036854775808", "9.223372036854775808e18", true},
        {"9223372036854775807", "9.223372036854775808e18", false},
        {"123456789012345678901234567890", "123456789012345678901234567890", true},
        {"123456789012345678901234567890", "123456789012345678901234567891", false},
        {"100000000000000000000", "1e20", true},
        {"100000000000000000001", "1e20", false},
        {"[1, 2]", "[1.0, 3]", false},
        {"[1, 2]", "[1.0, 2]", true},
        {"[1, 2]", "[2, 1]", false},
        {"[]", "{}", false},
        {"{\"a\": 1, \"b\": [true]}", "{\"b\": [1], \"a\": 1.0}", true},
        {"{\"a\": 1}", "{\"a\": 1, \"b\": 2}", false},
        {"{\"a\": 1}", "{\"b\": 1}", false},
        {"[[[]]]", "[[[]]]", true},
        {"[[[]]]", "[[[0]]]", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        Value a = J(c.a), b = J(c.b);
        EXPECT_EQ(a == b, c.equal);
        EXPECT_EQ(b == a, c.equal);
        EXPECT_EQ(a != b, !c.equal);
    }
    EXPECT_FALSE(Value::floating(NAN) == Value::floating(NAN));
}

TEST(Value, IdenticalTestsKindsOrderAndBits) {
    EXPECT_TRUE(J("{\"a\":[1,2.5,\"x\"],\"b\":null}").identical(J("{\"a\":[1,2.5,\"x\"],\"b\":null}")));
    EXPECT_FALSE(J("1").identical(J("1.0")));
    EXPECT_FALSE(J("true").identical(J("1")));
    EXPECT_FALSE(J("0.0").identical(J("-0.0")));
    EXPECT_FALSE(J("{\"a\":1,\"b\":2}").identical(J("{\"b\":2,\"a\":1}")));
    EXPECT_TRUE(J("{\"a\":1,\"b\":2}") == J("{\"b\":2,\"a\":1}"));
}

TEST(Value, CopiesAreDeepAndMovesLeaveNull) {
    Value doc = J("{\"a\":[1,{\"b\":\"x\"}],\"c\":123456789012345678901234567890}");
    Value copy = doc;
    copy.as_object().find("a").value().as_array()[1].as_object().find("b").value() = Value::string("changed");
    EXPECT_EQ(qv::write_compact(doc), "{\"a\":[1,{\"b\":\"x\"}],\"c\":123456789012345678901234567890}");
    EXPECT_EQ(qv::write_compact(copy), "{\"a\":[1,{\"b\":\"changed\"}],\"c\":123456789012345678901234567890}");

    Value moved = std::move(copy);
    EXPECT_TRUE(copy.is_null());  // NOLINT(bugprone-use-after-move)
    copy = doc;
    EXPECT_TRUE(copy.identical(doc));

    // Assigning a part of a value to the value itself keeps the part.
    Value inner_owner = J("[[1,[2]]]");
    inner_owner = inner_owner.as_array()[0];
    EXPECT_EQ(qv::write_compact(inner_owner), "[1,[2]]");
    Value moved_owner = J("[[1,[2]]]");
    moved_owner = std::move(moved_owner.as_array()[0]);
    EXPECT_EQ(qv::write_compact(moved_owner), "[1,[2]]");
}

TEST(Value, DeepDocumentsNeitherOverflowNorLeak) {
    // Far deeper than any document the reader accepts: copying, comparing, writing
    // and destroying must not recurse once per level.
    const std::size_t depth = 100000;
    Value v = nested(depth);
    Value copy = v;
    EXPECT_TRUE(copy == v);
    EXPECT_TRUE(copy.identical(v));
    std::string text = qv::write_compact(copy);
    EXPECT_EQ(text.size(), depth / 2 * (2 + 6) + 1);
    copy = Value::null();
    v = Value::integer(1);
}
