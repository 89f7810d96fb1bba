#include "dialog_expect.h"
#include "window_fixture.h"

namespace {

class TreeKeys : public WindowTest {
protected:
    // Sends a key-down to the tree's handler; true when the key was passed on.
    bool press(int code, bool ctrl = false) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetControlDown(ctrl);
        event.SetEventObject(win->content);
        win->keypress(event);
        return event.GetSkipped();
    }
    std::string doc() { return qv::write_compact(win->json); }
};

TEST_F(TreeKeys, MoveExchangesElementsAndKeepsEachItemsIndex) {
    open();
    load("[1, 2, 3]");
    wxTreeItemId second = at({1});
    focus(second);
    EXPECT_FALSE(press(WXK_UP, true));
    EXPECT_EQ(doc(), "[2,1,3]");
    EXPECT_EQ(tree(), "2{0} 1{1} 3{2}");
    // The selection stays on the place, so the same key exchanges the two back.
    EXPECT_EQ(win->content->GetFocusedItem(), second);
    EXPECT_EQ(win->content->GetSelection(), second);
    EXPECT_FALSE(press(WXK_UP, true));
    EXPECT_EQ(doc(), "[1,2,3]");
    EXPECT_FALSE(press(WXK_DOWN, true));
    EXPECT_EQ(doc(), "[1,3,2]");
    EXPECT_EQ(tree(), "1{0} 3{1} 2{2}");
}

TEST_F(TreeKeys, MoveRebuildsTheObjectWithTwoNamesExchanged) {
    open();
    load(R"({"a": 1, "b": 2})");
    focus(at({0}));
    EXPECT_FALSE(press(WXK_DOWN, true));
    EXPECT_EQ(doc(), R"({"b":2,"a":1})");
    EXPECT_EQ(tree(), R"(b{"b"}(2{2}) a{"a"}(1{1}))");
    EXPECT_EQ(win->content->GetFocusedItem(), at({0}));
}

TEST_F(TreeKeys, MemberWithASubtreeMovesWithIt) {
    open();
    load(R"({"x": 0, "m": {"k": [true, {"z": null}]}, "y": "s"})");
    focus(at({1}));
    win->content->Expand(at({1}));
    EXPECT_FALSE(press(WXK_UP, true));
    EXPECT_EQ(doc(), R"({"m":{"k":[true,{"z":null}]},"x":0,"y":"s"})");
    EXPECT_EQ(tree(), R"(m{"m"}(k{"k"}(True{0} Object Node:{1}(z{"z"}(None{null})))) x{"x"}(0{0}) y{"y"}(s{"s"}))");
    // Inside a nested array: the element items take back their own indices.
    win->content->Expand(at({0}));
    win->content->Expand(at({0, 0}));
    focus(at({0, 0, 1}));
    EXPECT_FALSE(press(WXK_UP, true));
    EXPECT_EQ(doc(), R"({"m":{"k":[{"z":null},true]},"x":0,"y":"s"})");
    EXPECT_EQ(shape(at({0, 0})), R"(Object Node:{0}(z{"z"}(None{null})) True{1})");
}

TEST_F(TreeKeys, MovesThatChangeNothing) {
    struct Case {
        const char* what;
        const char* doc;
        std::initializer_list<int> item;  // empty: nothing but the hidden root focused
        int key;
    } cases[] = {
        {"first element up", "[1, 2]", {0}, WXK_UP},
        {"last element down", "[1, 2]", {1}, WXK_DOWN},
        {"first member up", R"({"a": 1, "b": 2})", {0}, WXK_UP},
        {"last member down", R"({"a": 1, "b": 2})", {1}, WXK_DOWN},
        {"value item", R"({"a": 1, "b": 2})", {0, 0}, WXK_DOWN},
        {"scalar document", "7", {0}, WXK_UP},
        {"nothing focused", "[1, 2]", {}, WXK_DOWN},
    };
    open();
    for (const Case& c : cases) {
        load(c.doc);
        const std::string before_doc = doc(), before_tree = tree();
        wxTreeItemId item = at(c.item);
        if (item != win->root) focus(item);
        EXPECT_FALSE(press(c.key, true)) << c.what;  // never passed on, whatever it does
        EXPECT_EQ(doc(), before_doc) << c.what;
        EXPECT_EQ(tree(), before_tree) << c.what;
        if (item != win->root) EXPECT_EQ(win->content->GetSelection(), item) << c.what;
    }
}

TEST_F(TreeKeys, DeleteRenumbersLaterElementsSoEnterEditsTheRightOne) {
    open();
    load(R"({"x": [10, 20, 30, 40]})");
    win->content->Expand(at({0}));
    focus(at({0, 1}));
    EXPECT_TRUE(press(WXK_DELETE));
    EXPECT_EQ(doc(), R"({"x":[10,30,40]})");
    EXPECT_EQ(shape(at({0})), "10{0} 30{1} 40{2}");

    focus(at({0, 1}));
    wxTEST_DIALOG(EXPECT_TRUE(press(WXK_RETURN)), wxExpectModal<mkm2>(wxString("31")));
    EXPECT_EQ(doc(), R"({"x":[10,31,40]})");
    EXPECT_EQ(text(at({0, 1})), "31");
}

TEST_F(TreeKeys, DeleteMembersAndWhatItRefuses) {
    open();
    load(R"({"only": {"k": 1}})");
    focus(at({0}));
    EXPECT_TRUE(press(WXK_DELETE));
    EXPECT_EQ(doc(), "{}");
    EXPECT_TRUE(top().empty());

    struct Case {
        const char* what;
        const char* doc;
        std::initializer_list<int> item;
    } refused[] = {
        {"value item", R"({"a": 1})", {0, 0}},
        {"scalar document", R"("s")", {0}},
        {"nothing focused", "[1]", {}},
    };
    for (const Case& c : refused) {
        load(c.doc);
        const std::string before_doc = doc(), before_tree = tree();
        wxTreeItemId item = at(c.item);
        if (item != win->root) focus(item);
        press(WXK_DELETE);
        EXPECT_EQ(doc(), before_doc) << c.what;
        EXPECT_EQ(tree(), before_tree) << c.what;
    }
}

TEST_F(TreeKeys, InsertInsideFlagFollowsTheLastKey) {
    open();
    load("[1]");
    focus(at({0}));
    struct Case {
        const char* what;
        std::vector<int> keys;
        int flag;
    } cases[] = {
        {"Right", {WXK_RIGHT}, 1},
        {"Right then Tab", {WXK_RIGHT, WXK_TAB}, 1},
        {"Right then Down", {WXK_RIGHT, WXK_DOWN}, 0},
        {"Right then Ctrl alone", {WXK_RIGHT, WXK_CONTROL}, 0},
        {"Right then Shift+Tab", {WXK_RIGHT, WXK_SHIFT, WXK_TAB}, 0},
        {"Tab keeps a cleared flag", {WXK_DOWN, WXK_TAB}, 0},
    };
    for (const Case& c : cases) {
        win->expanded = 0;
        for (int key : c.keys) EXPECT_TRUE(press(key)) << c.what;  // all passed on
        EXPECT_EQ(win->expanded, c.flag) << c.what;
    }
}

}  // namespace
