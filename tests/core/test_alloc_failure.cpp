// Running out of memory: every allocation of a read, a copy and each edit of the model
// fails in turn; the failure reaches the caller as std::bad_alloc, the document it
// touched is as it was and still usable, and nothing is left behind. Destroying a
// document allocates nothing at all.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>

#include "alloc_probe.h"
#include "app/model/document.h"
#include "app/model/json.h"

using qv::Value;

namespace {

// Small, but with every kind of block: long strings and names, a big integer, an
// object with an index, a name that comes twice, nested containers.
std::string document_text() {
    std::string t = R"({"name":"a string longer than fourteen bytes","big":123456789012345678901234567890,)"
                    R"("list":[1,2.5,true,null,"another string past the inline size",[{"k":"v"}],[]],)"
                    R"("twice":{"x":1,"x":"the later value, kept at the first place"},"wide":{)";
    for (int k = 0; k < 20; ++k) t += (k ? ",\"" : "\"") + std::string("member number ") + std::to_string(k) + "\":[" + std::to_string(k) + "]";
    return t + "}}";
}

qv::KeyPath path(const char* json) { return qv::parse(json).as_array(); }
qv::Object& wide(Value& doc) { return doc.as_object().at("wide").as_object(); }

struct Case {
    const char* what;
    std::function<void(Value&)> run;
};

const Case kCases[] = {
    {"read", [](Value&) { Value v = qv::parse(document_text()); }},
    {"copy", [](Value& doc) { Value c = doc; }},
    {"copy of an object", [](Value& doc) { qv::Object o = wide(doc); }},
    {"store in place", [](Value& doc) { qv::SetInDict(doc, path(R"(["list",0])"), Value::string("a replacing string, long")); }},
    {"store a new member", [](Value& doc) { qv::SetInDict(doc, path(R"(["wide","a new member's name"])"), Value::integer(1)); }},
    {"delete", [](Value& doc) { qv::DeleteDict(doc, path(R"(["wide","member number 3"])")); }},
    {"put a new member", [](Value& doc) { qv::put_member(wide(doc), 2, "a member put at two", Value::string("its long value here")); }},
    {"put a member again", [](Value& doc) { qv::put_member(wide(doc), 1, "member number 9", Value::null()); }},
    {"swap", [](Value& doc) { qv::swap_members(wide(doc), 4); }},
    {"rename", [](Value& doc) { qv::rename_member(wide(doc), "member number 5", "a new name for number five"); }},
    {"insert into an array", [](Value& doc) {
         qv::Array& a = doc.as_object().at("list").as_array();
         a.insert(a.begin() + 1, Value::string("an inserted string, long enough"));
     }},
    {"append to a full array one of its own elements", [](Value& doc) {
         qv::Array& a = doc.as_object().at("list").as_array();
         a.push_back(a[4]);
     }},
    {"text of the document", [](Value& doc) { qv::uncorrected(qv::corrected(doc)); }},
};

TEST(AllocFailure, EveryFailedAllocationReachesTheCallerAndChangesNothing) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::size_t n = 1;
        for (;; ++n) {
            const std::size_t before = alloc_probe::live();
            bool injected = false;
            {
                Value doc = qv::parse(document_text());
                const Value kept = doc;
                alloc_probe::fail_at(n);
                bool threw = false;
                try {
                    c.run(doc);
                } catch (const std::bad_alloc&) {
                    threw = true;
                }
                injected = alloc_probe::failed();
                alloc_probe::fail_at(0);
                if (threw) {
                    EXPECT_TRUE(doc.identical(kept)) << "allocation " << n << ": " << qv::write_compact(doc);
                }
                // Still a whole document: written and read back, found by name.
                EXPECT_TRUE(qv::parse(qv::write_compact(doc)).identical(doc)) << "allocation " << n;
                if (doc.as_object().count("wide")) {
                    for (const auto& m : wide(doc)) EXPECT_EQ(wide(doc).find(m.first)->first, m.first);
                }
            }
            EXPECT_EQ(alloc_probe::live(), before) << "allocation " << n << " left blocks behind";
            if (!injected || HasFailure()) break;
        }
    }
}

// The edits of an object touch the members concerned and its index: none copies the
// other members' names, whatever the object's size.
TEST(AllocFailure, EditsInPlaceAllocateOnlyWhatTheyAdd) {
    Value doc = Value::object();
    qv::Object& o = doc.as_object();
    o.reserve(1001);
    for (int k = 0; k < 1000; ++k) o.insert_or_assign("a member's name, long: " + std::to_string(k), Value::integer(k));
    struct Edit {
        const char* what;
        std::function<void()> run;
        std::size_t allocations;
    };
    const Edit edits[] = {
        {"swap", [&] { qv::swap_members(o, 500); }, 0},
        {"put a member again", [&] { qv::put_member(o, 3, "a member's name, long: 900", Value::integer(-1)); }, 0},
        {"rename", [&] { qv::rename_member(o, "a member's name, long: 7", "another name, long enough"); }, 1},
        {"put a new member", [&] { qv::put_member(o, 10, "a new member's long name", Value::null()); }, 1},
        {"erase", [&] { o.erase("a member's name, long: 20"); }, 0},
    };
    for (const Edit& e : edits) {
        const std::size_t made = alloc_probe::allocations();
        e.run();
        EXPECT_EQ(alloc_probe::allocations() - made, e.allocations) << e.what;
    }
    EXPECT_EQ(o.find("a member's name, long: 900") - o.begin(), 3);
    EXPECT_EQ(o.find("another name, long enough") - o.begin(), 8);
    EXPECT_EQ(o.find("a new member's long name") - o.begin(), 10);
    EXPECT_EQ(o.count("a member's name, long: 20"), 0u);
}

TEST(AllocFailure, DestructionAllocatesNothing) {
    Value doc = qv::parse(document_text());
    for (int k = 0; k < 3; ++k) {
        Value inner = doc;
        doc.as_object().at("list").as_array().push_back(std::move(inner));
    }
    const std::size_t live = alloc_probe::live();
    ASSERT_GT(live, 0u);
    alloc_probe::fail_at(1);  // any allocation now would fail the destruction
    const std::size_t made = alloc_probe::allocations();
    doc = Value();
    EXPECT_EQ(alloc_probe::allocations(), made);
    EXPECT_FALSE(alloc_probe::failed());
    alloc_probe::fail_at(0);
    EXPECT_LT(alloc_probe::live(), live);
}

}  // namespace
