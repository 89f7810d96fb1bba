// The document model: kinds, exact integers, equality, copies, objects and their names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <thread>

#include "app/model/json.h"
#include "app/model/object_index.h"
#include "app/model/value.h"
#include "tests/support/crafted_names.h"

using qv::Kind;
using qv::Value;

namespace {

Value J(const char* text) { return qv::parse(text); }

// The name hash the model had before its hash took a key: fixed, so that names could
// be chosen to share one value of it. Only what 8-byte names need of it.
std::uint32_t unkeyed_hash_of_8_bytes(const std::string& s) {
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    std::uint64_t w;
    std::memcpy(&w, s.data(), 8);
    std::uint64_t h = (9 * kMul ^ w) * kMul;
    h ^= h >> 32;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return static_cast<std::uint32_t>(h);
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

TEST(Value, ObjectsKeepOrderAndFindEveryNameAtEverySize) {
    // Sizes on both sides of the point where an object starts keeping a hash index.
    for (std::size_t n : {0u, 1u, 16u, 17u, 18u, 40u, 1000u}) {
        SCOPED_TRACE(n);
        auto name = [](std::size_t i) { return (i % 3 ? "k" : "a rather longer name ") + std::to_string(i); };
        // Every third name comes again at the end with a new value: it keeps its first
        // place and takes the last value.
        std::string text = "{";
        for (std::size_t i = 0; i < n; ++i) text += (i ? "," : "") + qv::write_string_compact(name(i)) + ":" + std::to_string(i);
        for (std::size_t i = 0; i < n; i += 3) text += "," + qv::write_string_compact(name(i)) + ":-1";
        text += "}";
        Value v = qv::parse(text);
        qv::Object& o = v.as_object();
        ASSERT_EQ(o.size(), n);
        std::size_t k = 0;
        for (const auto& m : o) {
            EXPECT_EQ(m.first, name(k));
            EXPECT_EQ(m.second.as_int64(), k % 3 ? static_cast<std::int64_t>(k) : -1);
            ++k;
        }
        for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(o.find(name(i)) - o.begin(), static_cast<std::ptrdiff_t>(i));
        EXPECT_EQ(o.count("k"), 0u);
        const qv::Object direct = o;  // a copy of the members alone finds them too
        for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(direct.find(name(i)) - direct.begin(), static_cast<std::ptrdiff_t>(i));

        // Removing closes the gap; every other name is still found in its new place.
        Value copy = v;
        qv::Object& c = copy.as_object();
        for (std::size_t i = 1; i < n; i += 2) EXPECT_EQ(c.erase(name(i)), 1u);
        EXPECT_EQ(c.erase(name(1)), 0u);
        ASSERT_EQ(c.size(), (n + 1) / 2);
        for (std::size_t i = 0; i < n; i += 2) EXPECT_EQ(c.find(name(i)) - c.begin(), static_cast<std::ptrdiff_t>(i / 2));
        // A new name goes last, an old one keeps its place; the original is untouched.
        EXPECT_TRUE(c.insert_or_assign("new", Value::integer(7)).second);
        EXPECT_EQ(c.find("new") - c.begin(), static_cast<std::ptrdiff_t>(c.size() - 1));
        if (n) {
            EXPECT_FALSE(c.insert_or_assign(name(0), Value::integer(8)).second);
            EXPECT_EQ(c.begin()->second.as_int64(), 8);
            EXPECT_FALSE(c.insert({name(0), Value::integer(9)}).second);
            EXPECT_EQ(c.at(name(0)).as_int64(), 8);
        }
        EXPECT_EQ(o.size(), n);
        EXPECT_EQ(qv::write_compact(v), qv::write_compact(qv::parse(qv::write_compact(v))));
    }
}

// A large object read whole, from a text large enough to be read into the model's
// large-page chunks: each name stands once, and the index follows a growth and an erase.
TEST(Value, LargeObjectsReadWholeKeepEachNameOnce) {
    const std::size_t n = 140000;
    auto name = [](std::size_t i) { return "member name " + std::to_string(i); };
    for (bool twice : {false, true}) {
        for (bool inside : {false, true}) {  // the document itself, or inside an array
            SCOPED_TRACE(std::to_string(twice) + std::to_string(inside));
            std::string text = inside ? "[{" : "{";
            for (std::size_t i = 0; i < n; ++i) text += (i ? ",\"" : "\"") + name(i) + "\":" + std::to_string(i);
            if (twice) text += ",\"" + name(5) + "\":-1,\"" + name(n - 1) + "\":-2";
            text += inside ? "}]" : "}";
            Value v = qv::parse(text);
            qv::Object& o = inside ? v.as_array()[0].as_object() : v.as_object();
            ASSERT_EQ(o.size(), n);
            EXPECT_EQ(o.begin()->first, name(0));
            EXPECT_EQ((o.end() - 1)->first, name(n - 1));
            EXPECT_EQ(o.at(name(5)).as_int64(), twice ? -1 : 5);
            EXPECT_EQ(o.at(name(n - 1)).as_int64(), twice ? -2 : static_cast<std::int64_t>(n - 1));
            for (std::size_t i = 0; i < n; i += 997) EXPECT_EQ(o.find(name(i)) - o.begin(), static_cast<std::ptrdiff_t>(i));
            EXPECT_EQ(o.count("member name"), 0u);
            EXPECT_TRUE(o.insert_or_assign("new", Value::integer(1)).second);
            EXPECT_EQ(o.erase(name(0)), 1u);
            EXPECT_EQ(o.find(name(1)) - o.begin(), 0);
            EXPECT_EQ(o.find("new") - o.begin(), static_cast<std::ptrdiff_t>(n - 1));
            const qv::Object copy = o;
            EXPECT_EQ(copy.find(name(n - 1)) - copy.begin(), static_cast<std::ptrdiff_t>(n - 2));
        }
    }
}

TEST(Value, StringsOfEveryLengthKeepTheirBytes) {
    // Around the longest string a value holds in place, as values and as member names,
    // with escapes and lone surrogates among the bytes.
    for (std::size_t n = 0; n <= 20; ++n) {
        SCOPED_TRACE(n);
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i);
        const std::string odd = s + "\xed\xa0\x80";  // a kept lone surrogate: three bytes
        for (const std::string& t : {s, odd}) {
            Value v = Value::string(t);
            EXPECT_EQ(v.str(), t);
            EXPECT_EQ(v.as_string(), t);
            Value copy = v;
            Value moved = std::move(v);
            EXPECT_EQ(moved.str(), t);
            EXPECT_EQ(copy.str(), t);
            const std::string text = "{" + qv::write_compact(copy) + ":" + qv::write_compact(copy) + "}";
            Value o = qv::parse(text);
            EXPECT_EQ(o.as_object().begin()->first, t);
            EXPECT_EQ(o.as_object().at(t).str(), t);
            EXPECT_EQ(qv::write_compact(o), text);
        }
    }
    // Strings of many sizes freed and made again each keep their own bytes.
    std::vector<Value> kept;
    for (std::size_t n : {15u, 16u, 17u, 31u, 32u, 33u, 1023u, 1024u, 1025u, 5000u}) {
        for (int round = 0; round < 2; ++round) {
            std::vector<Value> made;
            for (char c = 'a'; c < 'e'; ++c) made.push_back(Value::string(std::string(n, c)));
            if (round) kept = std::move(made);
        }
        for (std::size_t k = 0; k < kept.size(); ++k) EXPECT_EQ(kept[k].str(), std::string(n, static_cast<char>('a' + k)));
    }
    EXPECT_EQ(qv::parse(R"("\u0041bcdefghijklmnop")").str(), "Abcdefghijklmnop");
    EXPECT_EQ(qv::parse(R"("tab\there")").str(), "tab\there");
}

TEST(Value, ArraysInsertEraseAndGrowInPlace) {
    qv::Array a;
    EXPECT_TRUE(a.empty());
    a.erase(a.begin(), a.end());  // nothing to remove in an empty array
    // Appending one of its own elements while the array moves to a bigger block.
    a.push_back(Value::string("a string too long to stand in its value"));
    for (int i = 0; i < 40; ++i) a.push_back(a[0]);
    a.push_back(std::move(a[0]));
    EXPECT_TRUE(a[0].is_null());
    EXPECT_EQ(a.size(), 42u);
    EXPECT_EQ(a.back().str(), "a string too long to stand in its value");

    qv::Array b{Value::integer(1), Value::integer(3)};
    b.insert(b.begin() + 1, Value::integer(2));
    b.insert(b.begin(), Value::integer(0));
    b.insert(b.end(), Value::integer(4));
    EXPECT_EQ(qv::write_compact(Value::array(b)), "[0,1,2,3,4]");
    b.erase(b.begin() + 2);
    b.erase(b.begin());
    b.pop_back();
    EXPECT_EQ(qv::write_compact(Value::array(b)), "[1,3]");
    qv::Array c(b.begin(), b.end());
    EXPECT_TRUE(c == b);
    c[0] = Value::floating(1.0);
    EXPECT_TRUE(c == b);  // 1 and 1.0 are equal values
    c[1] = Value::integer(4);
    EXPECT_FALSE(c == b);
    EXPECT_EQ(qv::write_compact(Value::array(b)), "[1,3]");
}

// Names that all shared one value of the old hash spread under the keyed one like any
// others, so neither the names check of a read nor a lookup can be made quadratic.
TEST(Value, NamesChosenToCollideSpreadLikeAnyOthers) {
    constexpr std::size_t n = 4096;
    std::mt19937_64 random(7);
    std::vector<std::string> random_names, counted;
    for (std::size_t k = 0; k < n; ++k) {
        std::string r(8, ' ');
        for (char& c : r) c = static_cast<char>('a' + random() % 26);
        random_names.push_back(r);
        counted.push_back("k" + std::to_string(k));
    }
    struct Case {
        const char* what;
        std::vector<std::string> names;
        bool one_old_hash;
    };
    const Case cases[] = {
        {"crafted", crafted_names(n), true},
        {"random", random_names, false},
        {"counted", counted, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.names.size(), n);
        ASSERT_EQ(std::set<std::string>(c.names.begin(), c.names.end()).size(), n);
        std::set<std::uint32_t> old_hashes, hashes;
        for (const std::string& name : c.names) {
            if (name.size() == 8) old_hashes.insert(unkeyed_hash_of_8_bytes(name));
            hashes.insert(qv::detail::name_hash(name));
        }
        if (c.one_old_hash) {
            EXPECT_EQ(old_hashes.size(), 1u);
        }
        // Among 4,096 names two share a 32-bit hash by chance once in 500 runs.
        EXPECT_GE(hashes.size(), n - 2);

        std::string text = "{";
        for (std::size_t k = 0; k < n; ++k) text += (k ? "," : "") + qv::write_string_compact(c.names[k]) + ":" + std::to_string(k);
        const Value v = qv::parse(text + "}");
        const qv::Object& o = v.as_object();
        ASSERT_EQ(o.size(), n);
        for (std::size_t k = 0; k < n; ++k) EXPECT_EQ(o.find(c.names[k]) - o.begin(), static_cast<std::ptrdiff_t>(k));
    }
}

// The blocks of a large read share chunks of memory: a part kept after the rest of its
// document is freed keeps its bytes, and either may be freed on another thread.
TEST(Value, PartsOfALargeReadOutliveTheRestOnAnyThread) {
    std::string text = "[";
    for (int k = 0; k < 60000; ++k) text += (k ? ",{\"name\":\"" : "{\"name\":\"") + std::string(20, char('a' + k % 26)) + "\",\"k\":" + std::to_string(k) + "}";
    text += "]";
    ASSERT_GT(text.size(), std::size_t(1) << 20);
    for (int round = 0; round < 3; ++round) {
        Value doc = qv::parse(text);
        Value kept = std::move(doc.as_array()[30001]);
        std::thread([&] { doc = Value(); }).join();
        EXPECT_EQ(qv::write_compact(kept), "{\"name\":\"" + std::string(20, char('a' + 30001 % 26)) + "\",\"k\":30001}");
        std::thread([&] { kept = Value(); }).join();
    }
}
