// Key paths, item data and item texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/model/document.h"
#include "app/model/json.h"

using qv::KeyPath;
using qv::Value;

namespace {

// J parses JSON text, so every document and path written in a case below must be valid JSON.
Value J(const char* text) { return qv::parse(text); }
Value S(const char* s) { return Value::string(s); }
Value I(std::int64_t i) { return Value::integer(i); }

// A key path written as a JSON array: ["b", 1, "c"].
KeyPath P(const char* json) { return J(json).as_array(); }

}  // namespace

// Each path element takes one step: a string selects an object member, an integer an array element
// or a character of a string, a negative one counting from the end, and true and false count as
// indices 1 and 0. A float, a numeric string on an array, a number on an object, a missing name,
// an index out of range or a step into a scalar throws ModelError.
TEST(Document, GetFromDictTakesOneStepPerElement) {
    struct Case {
        const char* doc;
        const char* path;
        const char* result;  // compact JSON, or nullptr for an error
    };
    const Case cases[] = {
        {R"({"b":[true,{"c":null}]})", R"([])", R"({"b":[true,{"c":null}]})"},
        {R"({"b":[true,{"c":null}]})", R"(["b",1,"c"])", "null"},
        {R"({"b":[true,{"c":null}]})", R"(["b",-2])", "true"},
        {R"({"b":[true,{"c":null}]})", R"(["b",true,"c"])", "null"},   // true is index 1
        {R"({"b":[true,{"c":null}]})", R"(["b",false])", "true"},      // false is index 0
        {R"({"b":[true,{"c":null}]})", R"(["b",1,"c",null])", nullptr},  // a value item's whole path
        {R"({"b":[true,{"c":null}]})", R"(["x"])", nullptr},
        {R"({"b":[true,{"c":null}]})", R"(["b",2])", nullptr},
        {R"({"b":[true,{"c":null}]})", R"(["b",-3])", nullptr},
        {R"({"b":[true,{"c":null}]})", R"(["b",1.0])", nullptr},
        {R"({"b":[true,{"c":null}]})", R"(["b","0"])", nullptr},
        {R"({"b":[true,{"c":null}]})", R"(["b",99999999999999999999])", nullptr},
        {R"({"1":"one"})", R"([1])", nullptr},  // a number names no member
        {R"(["h\u00e9\ud83d\ude00!"])", R"([0,1])", "\"\xc3\xa9\""},  // strings index characters
        {R"(["h\u00e9\ud83d\ude00!"])", R"([0,-2])", "\"\xf0\x9f\x98\x80\""},
        {R"(["abc"])", R"([0,0,0])", "\"a\""},
        {R"(["abc"])", R"([0,3])", nullptr},
        {R"(["abc"])", R"([0,"a"])", nullptr},
        {R"(2.5)", R"([2.5])", nullptr},
        {R"([1])", R"([0,0])", nullptr},
    };
    for (const Case& c : cases) {
        // Names the case in any failure, since every case runs inside one test.
        SCOPED_TRACE(std::string(c.doc) + " at " + c.path);
        const Value doc = J(c.doc);
        if (c.result) {
            // The result is compared as compact JSON, so a string result is shown with its quotes.
            EXPECT_EQ(qv::write_compact(qv::getFromDict(doc, P(c.path))), c.result);
        } else {
            EXPECT_THROW(qv::getFromDict(doc, P(c.path)), qv::ModelError);
        }
    }
    // The result is the place inside the document, not a copy.
    Value doc = J(R"({"a":[1]})");
    // An empty path takes no step and gives the document itself.
    EXPECT_EQ(&qv::getFromDict(doc, {}), &doc);
    // Changing the value through the returned reference changes the document, which shows that no
    // copy was made.
    qv::getFromDict(doc, P(R"(["a"])")).as_array().push_back(I(2));
    EXPECT_EQ(qv::write_compact(doc), R"({"a":[1,2]})");
}

// Every step but the last must already exist. The last step replaces an existing member or
// element, or adds a missing member at the end of an object; an array index past the end is
// refused, so [1] at [1] fails while [-1] gives [5]. An empty path stores nothing.
TEST(Document, SetInDictStoresOnlyInTheLastStep) {
    struct Case {
        const char* doc;
        const char* path;
        const char* value;
        const char* result;  // nullptr: fails and the document stays as it was
    };
    const Case cases[] = {
        {R"({"a":1,"b":2})", R"(["a"])", "3", R"({"a":3,"b":2})"},
        {R"({"a":1,"b":2})", R"(["c"])", "4", R"({"a":1,"b":2,"c":4})"},
        {R"({"a":1,"b":2})", R"([])", "4", R"({"a":1,"b":2})"},
        {R"([1])", R"([1])", "5", nullptr},
        {R"([1])", R"([-1])", "5", R"([5])"},
        {R"([1,2])", R"([true])", "5", R"([1,5])"},
        {R"({"a":{"b":[0,{"c":1}]}})", R"(["a","b",1,"d"])", "[]", R"({"a":{"b":[0,{"c":1,"d":[]}]}})"},
        {R"({"a":{"b":[0]}})", R"(["a","x","c"])", "1", nullptr},
        {R"({"a":"text"})", R"(["a",0])", "1", nullptr},
        {R"({"a":1})", R"(["a","x"])", "1", nullptr},
        {R"({"a":1})", R"([1])", "1", nullptr},  // names are text only
        {R"(null)", R"(["a"])", "1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.doc) + " at " + c.path);
        Value doc = J(c.doc);
        if (c.result) {
            // The reference returned is the root, not the place stored into.
            Value& r = qv::SetInDict(doc, P(c.path), J(c.value));
            EXPECT_EQ(&r, &doc);
            EXPECT_EQ(qv::write_compact(doc), c.result);
        } else {
            EXPECT_THROW(qv::SetInDict(doc, P(c.path), J(c.value)), qv::ModelError);
            // After a refusal the document must be identical, members in order and kind for kind,
            // not merely equal.
            EXPECT_TRUE(doc.identical(J(c.doc)));
        }
    }
}

// The last step removes a member or an element, and the rest close up. An empty path, an index
// past the end, a missing name, a number on an object, or a step into a string or a number throws
// and changes nothing.
TEST(Document, DeleteDictRemovesAndCloses) {
    struct Case {
        const char* doc;
        const char* path;
        const char* result;
    };
    const Case cases[] = {
        {R"([10,20,30])", R"([0])", R"([20,30])"},
        {R"([10,20,30])", R"([-1])", R"([10,20])"},
        {R"({"a":1,"b":2,"c":3})", R"(["b"])", R"({"a":1,"c":3})"},
        {R"({"a":[{"x":1,"y":2}]})", R"(["a",0,"x"])", R"({"a":[{"y":2}]})"},
        {R"([10])", R"([])", nullptr},
        {R"([10])", R"([1])", nullptr},
        {R"({"a":1})", R"(["z"])", nullptr},
        {R"({"a":1})", R"([0])", nullptr},
        {R"({"a":"xy"})", R"(["a",0])", nullptr},
        {R"({"a":1})", R"(["a",1])", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.doc) + " at " + c.path);
        Value doc = J(c.doc);
        if (c.result) {
            EXPECT_EQ(&qv::DeleteDict(doc, P(c.path)), &doc);
            EXPECT_EQ(qv::write_compact(doc), c.result);
        } else {
            EXPECT_THROW(qv::DeleteDict(doc, P(c.path)), qv::ModelError);
            EXPECT_TRUE(doc.identical(J(c.doc)));
        }
    }
    // Members after a removed one keep their order and stay found by name.
    Value doc = J(R"({"a":1,"b":2,"c":3,"d":4})");
    // Removing a and storing it again puts it at the end, and d is still found after the shift, so
    // lookup by name follows the closed-up order.
    qv::DeleteDict(doc, P(R"(["a"])"));
    qv::SetInDict(doc, P(R"(["a"])"), I(5));
    EXPECT_EQ(qv::write_compact(doc), R"({"b":2,"c":3,"d":4,"a":5})");
    EXPECT_EQ(qv::getFromDict(doc, P(R"(["d"])")).as_int64(), 4);
}

// corrected writes one value as JSON text and uncorrected reads it back; every listed element must
// come back identical, a huge integer kept as digits and -0.0 and 1e16 staying floats.
TEST(Document, ItemDataRoundTrips) {
    const Value elements[] = {S("name"), S("with \"quotes\" and \\"), S("\xc3\xa9\xf0\x9f\x98\x80"), S(""),
                              S("\xed\xa0\x80"), I(0), I(-3), Value::integer_text("123456789012345678901234567890"),
                              Value::floating(2.5), Value::floating(-0.0), Value::floating(1e16),
                              Value::boolean(true), Value::boolean(false), Value::null()};
    for (const Value& e : elements) {
        std::string data = qv::corrected(e);
        SCOPED_TRACE(data);
        EXPECT_TRUE(qv::uncorrected(data).identical(e));
    }
    EXPECT_EQ(qv::corrected(S("a")), "\"a\"");
    EXPECT_EQ(qv::corrected(I(12)), "12");
    // Text that is not JSON throws DecodeError, and NaN has no JSON form, so writing it throws
    // WriteError.
    EXPECT_THROW(qv::uncorrected("not json"), qv::DecodeError);
    EXPECT_THROW(qv::corrected(Value::floating(NAN)), qv::WriteError);
}

// float_text gives the shortest digits that read back as the same double, with ".0" added to whole
// numbers. It switches to exponent form from 1e16 up and below 1e-4, with a sign and at least two
// exponent digits, as 1e-05 and 1e+16 show; NaN and the infinities are written as words.
TEST(Document, FloatText) {
    struct Case {
        double d;
        const char* text;
    };
    const Case cases[] = {
        {1.0, "1.0"},
        {100.0, "100.0"},
        {3.14, "3.14"},
        {0.5, "0.5"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {1e-05, "1e-05"},
        {1.5e-07, "1.5e-07"},
        {0.30000000000000004, "0.30000000000000004"},
        {1000000000000000.0, "1000000000000000.0"},
        {9999999999999998.0, "9999999999999998.0"},
        {1e16, "1e+16"},
        {1.2345678901234568e+17, "1.2345678901234568e+17"},
        {2.5e100, "2.5e+100"},
        {1e300, "1e+300"},
        {123456.789, "123456.789"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {-2.5, "-2.5"},
        {-1e-7, "-1e-07"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {NAN, "nan"},
        {INFINITY, "inf"},
        {-INFINITY, "-inf"},
    };
    for (const Case& c : cases) EXPECT_EQ(qv::float_text(c.d), c.text);
}

// plain_text gives a string without quotes or escapes, an integer in full, and true, false and
// null as True, False and None; a container has no plain text and throws.
TEST(Document, PlainTextAndMakeValue) {
    EXPECT_EQ(qv::plain_text(S("a \"b\"\n")), "a \"b\"\n");
    EXPECT_EQ(qv::plain_text(I(-42)), "-42");
    EXPECT_EQ(qv::plain_text(Value::integer_text("-123456789012345678901234567890")), "-123456789012345678901234567890");
    EXPECT_EQ(qv::plain_text(Value::boolean(true)), "True");
    EXPECT_EQ(qv::plain_text(Value::boolean(false)), "False");
    EXPECT_EQ(qv::plain_text(Value::null()), "None");
    EXPECT_EQ(qv::plain_text(Value::floating(1e16)), "1e+16");
    EXPECT_THROW(qv::plain_text(Value::array()), qv::ModelError);

    // The same key goes with every value, so the value alone decides the text. Containers show
    // their kind and member count, and null shows as "null" where plain_text gives None.
    const Value k = S("unused");
    EXPECT_EQ(qv::make_value(k, Value::null()), "null");
    EXPECT_EQ(qv::make_value(k, Value::boolean(false)), "False");
    EXPECT_EQ(qv::make_value(k, S("")), "");
    EXPECT_EQ(qv::make_value(k, I(0)), "0");  // 0 equals false, but is not null
    EXPECT_EQ(qv::make_value(k, Value::floating(2.5)), "2.5");
    EXPECT_EQ(qv::make_value(k, J("[1]")), "Array node with 1 subitems");
    EXPECT_EQ(qv::make_value(k, J("[]")), "Array node with 0 subitems");
    EXPECT_EQ(qv::make_value(k, J(R"({"a":1,"b":[]})")), "Object node with 2 subitems");
}

// Members compared in order, names and values kind for kind.
static void expect_members(const Value& got, const char* want) {
    // On failure the compact text of the result is printed beside the wanted text.
    EXPECT_TRUE(got.identical(J(want))) << qv::write_compact(got) << " wanted " << want;
}

// put_member puts a new name at index at, or at the end when at lies past it, and returns nullopt.
// A name already present keeps one place, at the smaller of at and its former index, gets the new
// value, and the former index is returned. For example x,y,z with z put at 0 returns 2 and gives
// z,x,y.
TEST(Document, PutMemberPlacesTheNameOnce) {
    struct Case {
        const char* doc;
        std::size_t at;
        const char* name;
        const char* result;
        // The index the name had before, or nullopt when the name was new.
        std::optional<std::size_t> former;
    };
    const Case cases[] = {
        {R"({})", 0, "a", R"({"a":9})", std::nullopt},
        {R"({"x":1,"y":2})", 0, "a", R"({"a":9,"x":1,"y":2})", std::nullopt},
        {R"({"x":1,"y":2})", 1, "a", R"({"x":1,"a":9,"y":2})", std::nullopt},
        {R"({"x":1,"y":2})", 2, "a", R"({"x":1,"y":2,"a":9})", std::nullopt},
        {R"({"x":1,"y":2})", 7, "a", R"({"x":1,"y":2,"a":9})", std::nullopt},
        // A name already there stands at the first of its two places, with the new value.
        {R"({"x":1,"y":2,"z":3})", 0, "z", R"({"z":9,"x":1,"y":2})", 2},
        {R"({"x":1,"y":2,"z":3})", 3, "x", R"({"x":9,"y":2,"z":3})", 0},
        {R"({"x":1,"y":2,"z":3})", 1, "y", R"({"x":1,"y":9,"z":3})", 1},
        {R"({"x":1,"y":2,"z":3})", 2, "y", R"({"x":1,"y":9,"z":3})", 1},
        {R"({"":1})", 1, "", R"({"":9})", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.doc) + " at " + std::to_string(c.at) + " " + c.name);
        Value doc = J(c.doc);
        EXPECT_EQ(qv::put_member(doc.as_object(), c.at, c.name, I(9)), c.former);
        expect_members(doc, c.result);
    }
}

// An object large enough for an index, edited in place step by step beside a plain
// list of its names: after each step every name is found where the list has it.
TEST(Document, EditsKeepALargeObjectsIndexInStep) {
    Value doc = Value::object();
    qv::Object& o = doc.as_object();
    std::vector<std::string> names;
    for (int k = 0; k < 40; ++k) {
        names.push_back("m" + std::to_string(k));
        o.insert({names.back(), I(k)});
    }
    // Each position is checked against the list both by walking the members and by lookup, so an
    // index out of step with the order shows as a wrong find; m40 never exists.
    auto expect_in_step = [&](const char* step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(o.size(), names.size());
        for (std::size_t k = 0; k < names.size(); ++k) {
            EXPECT_EQ((o.begin() + static_cast<std::ptrdiff_t>(k))->first, names[k]);
            EXPECT_EQ(o.find(names[k]) - o.begin(), static_cast<std::ptrdiff_t>(k)) << names[k];
        }
        EXPECT_EQ(o.count("m40"), 0u);
    };
    qv::put_member(o, 5, "new", I(-1));
    names.insert(names.begin() + 5, "new");
    expect_in_step("put a new name");
    // m39 moves from the end to the front, so the list drops its last name and puts it first.
    qv::put_member(o, 0, "m39", I(39));
    names.pop_back();
    names.insert(names.begin(), "m39");
    expect_in_step("put a name again, earlier");
    // m2 now stands at index 3, before 30, so it keeps that place and the list is unchanged.
    qv::put_member(o, 30, "m2", I(2));
    expect_in_step("put a name again, later: it keeps its place");
    // swap_members exchanges pos and pos + 1, so 39 exchanges the last two of the 41 members.
    qv::swap_members(o, 0);
    std::swap(names[0], names[1]);
    qv::swap_members(o, 39);
    std::swap(names[39], names[40]);
    expect_in_step("swap at both ends");
    EXPECT_TRUE(qv::rename_member(o, "m17", "a name long enough for a block of its own"));
    *std::find(names.begin(), names.end(), "m17") = "a name long enough for a block of its own";
    expect_in_step("rename");
    // erase returns the count removed, 1 for a name present.
    EXPECT_EQ(o.erase("m3"), 1u);
    names.erase(std::find(names.begin(), names.end(), "m3"));
    expect_in_step("erase");
    // Names added after the removals must land at the end and be found by name.
    for (int k = 0; k < 30; ++k) {
        names.push_back("grown " + std::to_string(k));
        o.insert_or_assign(names.back(), I(k));
    }
    expect_in_step("grow");
    // Values travel with their names through every move.
    EXPECT_EQ(o.at("m39").as_int64(), 39);
    EXPECT_EQ(o.at("new").as_int64(), -1);
}

// pos needs a neighbour after it. The last index, a one-member or empty object and a position
// wrapped from -1 all throw ModelError and leave the object as it was. Values move with their
// names, nested arrays and objects included.
TEST(Document, SwapMembersExchangesNeighbours) {
    struct Case {
        const char* doc;
        std::size_t pos;
        const char* result;  // nullptr: refused, the object unchanged
    };
    const Case cases[] = {
        {R"({"a":1,"b":[2],"c":{"d":3}})", 0, R"({"b":[2],"a":1,"c":{"d":3}})"},
        {R"({"a":1,"b":[2],"c":{"d":3}})", 1, R"({"a":1,"c":{"d":3},"b":[2]})"},
        {R"({"a":1,"b":[2],"c":{"d":3}})", 2, nullptr},
        {R"({"a":1})", 0, nullptr},
        {R"({})", 0, nullptr},
        {R"({"a":1,"b":2})", static_cast<std::size_t>(-1), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.doc) + " at " + std::to_string(c.pos));
        Value doc = J(c.doc);
        if (c.result) {
            qv::swap_members(doc.as_object(), c.pos);
            expect_members(doc, c.result);
        } else {
            EXPECT_THROW(qv::swap_members(doc.as_object(), c.pos), qv::ModelError);
            expect_members(doc, c.doc);
        }
    }
}

// rename_member returns false and changes nothing when the old name is missing or another member
// holds the new one; renaming to the same name counts as done. The renamed member keeps its index
// and its value, even a nested one.
TEST(Document, RenameMemberKeepsItsPlace) {
    struct Case {
        const char* doc;
        const char* from;
        const char* to;
        bool done;
        const char* result;
    };
    const Case cases[] = {
        {R"({"a":1,"b":2,"c":3})", "b", "z", true, R"({"a":1,"z":2,"c":3})"},
        {R"({"a":1,"b":2,"c":3})", "a", "a", true, R"({"a":1,"b":2,"c":3})"},
        {R"({"a":1,"b":2,"c":3})", "a", "c", false, R"({"a":1,"b":2,"c":3})"},
        {R"({"a":1,"b":2,"c":3})", "q", "z", false, R"({"a":1,"b":2,"c":3})"},
        {R"({"a":{"x":[1]}})", "a", "a long name beyond the inline size", true,
         R"({"a long name beyond the inline size":{"x":[1]}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.doc) + " " + c.from + " -> " + c.to);
        Value doc = J(c.doc);
        EXPECT_EQ(qv::rename_member(doc.as_object(), c.from, c.to), c.done);
        expect_members(doc, c.result);
    }
}
