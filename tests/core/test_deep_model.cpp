// The model's own walks at a depth far beyond what the reader accepts: a document
// built in memory 100,000 levels deep is copied, compared, written, looked into and
// destroyed without recursion (destruction without any memory of its own), and its
// written text is refused by the reader where the nesting first goes too deep.
#include <gtest/gtest.h>

#include "alloc_probe.h"

#include "app/model/document.h"
#include "app/model/json.h"

namespace {

constexpr std::size_t kDeep = 100000;

// [{"k":[{"k":...1...}]}], arrays and objects taking turns.
qv::Value nested(std::size_t depth) {
    qv::Value v = qv::Value::integer(1);
    for (std::size_t i = depth; i-- > 0;) {
        if (i % 2) {
            qv::Object o;
            o.insert_or_assign("k", std::move(v));
            v = qv::Value::object(std::move(o));
        } else {
            qv::Array a;
            a.push_back(std::move(v));
            v = qv::Value::array(std::move(a));
        }
    }
    return v;
}

TEST(DeepModel, WalksDoNotRecurse) {
    qv::Value doc = nested(kDeep);
    qv::Value copy = doc;
    EXPECT_TRUE(copy == doc);
    EXPECT_TRUE(copy.identical(doc));

    qv::KeyPath path;
    for (std::size_t i = 0; i < kDeep; ++i)
        path.push_back(i % 2 ? qv::Value::integer(0) : qv::Value::string("k"));
    path.erase(path.begin());
    path.push_back(qv::Value::string("k"));
    qv::SetInDict(copy, path, qv::Value::integer(2));
    EXPECT_EQ(qv::getFromDict(copy, path).as_int64(), 2);
    EXPECT_FALSE(copy == doc);

    const std::string text = qv::write_compact(doc);
    EXPECT_EQ(text.size(), kDeep / 2 * (1 + 5 + 1 + 1) + 1);
    try {
        qv::parse(text);
        ADD_FAILURE() << "a document deeper than the bound was read";
    } catch (const qv::DecodeError& e) {
        EXPECT_EQ(e.msg, "Nesting too deep");
        // Levels alternate "[" (1 character) and "{\"k\":" (5).
        EXPECT_EQ(e.pos, qv::kMaxDepth / 2 * 6);
    }
    const std::size_t made = alloc_probe::allocations();
    doc = qv::Value();
    copy = qv::Value();
    EXPECT_EQ(alloc_probe::allocations(), made);
}

}  // namespace
