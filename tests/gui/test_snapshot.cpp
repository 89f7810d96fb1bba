#include "window_fixture.h"

namespace {

class Snapshot : public WindowTest {
protected:
    // An item and everything below it as text: text{data}(children...).
    std::string shape(const wxTreeItemId& item) {
        std::string out = std::string(text(item).utf8_str()) + "{" + data(item) + "}";
        auto kids = win->getkids(win->content, item);
        if (!kids.empty()) {
            out += "(";
            for (std::size_t i = 0; i < kids.size(); ++i) out += (i ? " " : "") + shape(kids[i]);
            out += ")";
        }
        return out;
    }
    void exchange(const wxTreeItemId& f, const wxTreeItemId& n) {
        auto data = win->getmetadata(f, n);
        win->swapmetadata(f, n, data);
    }
};

TEST_F(Snapshot, ExchangeMovesTextDataAndSubtreeAndKeepsTheItems) {
    open();
    load(R"({"s": 1, "o": {"p": [true, {"q": null}]}, "e": []})");
    wxTreeItemId s = at({0}), o = at({1}), e = at({2});
    const std::string s_shape = shape(s), o_shape = shape(o), e_shape = shape(e);
    EXPECT_EQ(o_shape, R"(o{"o"}(p{"p"}(True{0} Object Node:{1}(q{"q"}(None{null})))))");

    win->content->SelectItem(s);
    win->content->Expand(o);
    win->content->Expand(at({1, 0}));
    exchange(s, o);
    // The items stay: s is still selected and focused, now showing the former o.
    EXPECT_EQ(at({0}), s);
    EXPECT_EQ(win->content->GetFocusedItem(), s);
    EXPECT_EQ(win->content->GetSelection(), s);
    EXPECT_EQ(shape(s), o_shape);
    EXPECT_EQ(shape(o), s_shape);
    // Every descendant is new and starts collapsed.
    EXPECT_FALSE(win->content->IsExpanded(at({0, 0})));

    // A leaf and an item with a subtree: the leaf takes the subtree, the other ends bare.
    exchange(e, s);
    EXPECT_EQ(shape(e), o_shape);
    EXPECT_EQ(shape(s), e_shape);
    EXPECT_TRUE(win->getkids(win->content, s).empty());

    // Exchanging back restores every text, data and the nesting.
    exchange(e, s);
    exchange(s, o);
    EXPECT_EQ(shape(s), s_shape);
    EXPECT_EQ(shape(o), o_shape);
    EXPECT_EQ(shape(e), e_shape);
}

TEST_F(Snapshot, ItemsWithoutDataAndRebuildingAfterExistingChildren) {
    open();
    load(R"([1, [2]])");
    wxTreeItemId leaf = at({0}), list = at({1});
    Structure snap = win->get_structure(leaf);
    EXPECT_EQ(snap.text, "1");
    EXPECT_TRUE(snap.has_data);
    EXPECT_EQ(snap.data, "0");
    EXPECT_TRUE(snap.children.empty());

    // An item without data gives a snapshot without it, and its rebuild carries none.
    Structure bare{"bare", false, "", {Structure{"kid", true, "\"k\"", {}}}};
    win->build_structure(list, bare);
    EXPECT_EQ(shape(list), "bare{<none>}(2{0} kid{\"k\"})");  // appended after the old child
    EXPECT_FALSE(win->get_structure(list).has_data);
}

}  // namespace
