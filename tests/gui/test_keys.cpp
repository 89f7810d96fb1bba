#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include <unistd.h>

#include <wx/modalhook.h>

#include "dialog_expect.h"
#include "file_expect.h"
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

// Fresh trees, whose current item is the hidden root, reached the ways a user reaches
// them; each leaves the window with a document and its tree just filled.
class FreshTree : public TreeKeys {
protected:
    void TearDown() override {
        TreeKeys::TearDown();
        if (!file_.empty()) std::filesystem::remove(file_);
    }

    struct Way {
        const char* what;
        std::function<void(FreshTree&)> reach;
    };
    static std::vector<Way> ways() {
        return {
            {"start without a text", [](FreshTree& t) { t.open(); }},
            {"start with an object", [](FreshTree& t) { t.open(R"({"a": [1, {"b": null}], "c": "s"})"); }},
            {"start with a scalar", [](FreshTree& t) { t.open("7"); }},
            {"Open", [](FreshTree& t) {
                 t.open();
                 if (t.file_.empty()) {
                     // A name of this run's own: another run of the suite may share the folder.
                     std::string name = (std::filesystem::temp_directory_path() / "quorvix-fresh-tree-XXXXXX.json").string();
                     const int fd = ::mkstemps(name.data(), 5);
                     ASSERT_GE(fd, 0) << name;
                     ::close(fd);
                     t.file_ = name;
                 }
                 std::ofstream(t.file_) << R"([[1, 2], {"k": true}, "x"])";
                 wxTEST_DIALOG(t.win->openfile(nullptr), ExpectFileDialog(t.file_));
             }},
            {"Parse of an empty object", [](FreshTree& t) {
                 t.open();
                 t.win->rawcontent->set_bytes("{}");
                 t.win->parsecontent(nullptr);
             }},
            {"insert at the root", [](FreshTree& t) {
                 t.open();
                 wxTEST_DIALOG(t.win->additem(nullptr), wxExpectModal<choice_d>(3L));  // an array
             }},
        };
    }

    // Presses a key in the tree as the toolkit delivers it: the key-down, then, when
    // that was passed on, the character it types (`typed`), which the tree's own
    // handling acts on. The tree's handlers run as bound, inside the handler guard.
    void press_key(int down, int typed, int modifiers = wxMOD_NONE) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = down;
        event.SetShiftDown(modifiers & wxMOD_SHIFT);
        event.SetControlDown(modifiers & wxMOD_CONTROL);
        event.SetAltDown(modifiers & wxMOD_ALT);
        event.SetEventObject(win->content);
        if (win->content->GetEventHandler()->ProcessEvent(event)) return;
        if (!win || !win->content) return;
        wxKeyEvent ch(event);
        ch.SetEventType(wxEVT_CHAR);
        ch.m_keyCode = typed;
        ch.m_uniChar = typed < WXK_START ? static_cast<wxChar>(typed) : WXK_NONE;
        win->content->GetEventHandler()->ProcessEvent(ch);
    }

    // The items' data alone, which a fill from the same document must give again.
    std::string data_shape(const wxTreeItemId& item) {
        std::string out;
        for (const wxTreeItemId& kid : win->get_children(item)) {
            out += "{" + data(kid) + "}";
            std::string below = data_shape(kid);
            if (!below.empty()) out += "(" + below + ")";
        }
        return out;
    }

    std::string file_;
};

// '-' and '*' with their keypad keys collapse the current item; the hidden root
// cannot be collapsed, so on a fresh tree they do nothing.
TEST_F(FreshTree, CollapseKeysOnTheHiddenRootDoNothing) {
    const struct {
        const char* what;
        int down, typed;
    } keys[] = {
        {"-", '-', '-'},
        {"*", '8', '*'},  // Shift+8 on a US keyboard
        {"keypad -", WXK_NUMPAD_SUBTRACT, '-'},
        {"keypad *", WXK_NUMPAD_MULTIPLY, '*'},
    };
    for (const Way& way : ways()) {
        way.reach(*this);
        ASSERT_EQ(win->content->GetFocusedItem(), win->content->GetRootItem()) << way.what;
        const std::string before_doc = doc(), before_tree = tree();
        for (const auto& key : keys) {
            press_key(key.down, key.typed, key.typed == '*' && key.down == '8' ? wxMOD_SHIFT : wxMOD_NONE);
            EXPECT_EQ(doc(), before_doc) << way.what << ", " << key.what;
            EXPECT_EQ(tree(), before_tree) << way.what << ", " << key.what;
        }
        // Once an item is current, '*' and '-' act on it as the tree's keys do.
        if (!top().empty()) {
            press_key(WXK_DOWN, WXK_DOWN);
            const wxTreeItemId first = top().front();
            ASSERT_EQ(win->content->GetFocusedItem(), first) << way.what;
            if (win->content->ItemHasChildren(first)) {
                press_key('8', '*', wxMOD_SHIFT);
                EXPECT_TRUE(win->content->IsExpanded(first)) << way.what;
                press_key('-', '-');
                EXPECT_FALSE(win->content->IsExpanded(first)) << way.what;
            }
        }
        win->Destroy();
        testing_support::settle(20);
    }
}

// Random keys with random modifiers on each fresh tree. The test harness fails on any
// toolkit assertion; a dialog the keys open is closed at once. Afterwards the tree
// must still be what a fill from the document gives.
TEST_F(FreshTree, KeyStormRaisesNoAssertionAndKeepsTreeAndDocumentTogether) {
    class CloseEveryDialog : public wxModalDialogHook {
    protected:
        int Enter(wxDialog*) override { return wxID_CANCEL; }
        void Exit(wxDialog*) override {}
    } close_dialogs;
    close_dialogs.Register();

    // A key-down and the character that follows it, as the toolkit gives them.
    struct Key {
        int down, typed;
    };
    std::vector<Key> pool = {
        {WXK_UP, WXK_UP}, {WXK_DOWN, WXK_DOWN}, {WXK_LEFT, WXK_LEFT}, {WXK_RIGHT, WXK_RIGHT},
        {WXK_HOME, WXK_HOME}, {WXK_END, WXK_END}, {WXK_PAGEUP, WXK_PAGEUP}, {WXK_PAGEDOWN, WXK_PAGEDOWN},
        {WXK_DELETE, WXK_DELETE}, {WXK_BACK, WXK_BACK}, {WXK_RETURN, WXK_RETURN}, {WXK_ESCAPE, WXK_ESCAPE},
        {WXK_INSERT, WXK_INSERT}, {WXK_TAB, WXK_TAB}, {WXK_MENU, WXK_MENU}, {WXK_SPACE, ' '},
        {WXK_F1, WXK_F1}, {WXK_F2, WXK_F2}, {WXK_F10, WXK_F10}, {WXK_PAUSE, WXK_PAUSE},
        {WXK_ADD, WXK_ADD}, {WXK_SUBTRACT, WXK_SUBTRACT}, {WXK_MULTIPLY, WXK_MULTIPLY},
        {WXK_NUMPAD_ADD, '+'}, {WXK_NUMPAD_SUBTRACT, '-'}, {WXK_NUMPAD_MULTIPLY, '*'}, {WXK_NUMPAD_DIVIDE, '/'},
        {WXK_NUMPAD_ENTER, WXK_RETURN}, {WXK_NUMPAD_HOME, WXK_HOME}, {WXK_NUMPAD_END, WXK_END},
        {WXK_NUMPAD_UP, WXK_UP}, {WXK_NUMPAD_DOWN, WXK_DOWN}, {WXK_NUMPAD_LEFT, WXK_LEFT},
        {WXK_NUMPAD_RIGHT, WXK_RIGHT}, {WXK_NUMPAD_PAGEUP, WXK_PAGEUP}, {WXK_NUMPAD_PAGEDOWN, WXK_PAGEDOWN},
        {WXK_NUMPAD_BEGIN, WXK_NUMPAD_BEGIN}, {WXK_NUMPAD_INSERT, WXK_INSERT}, {WXK_NUMPAD_DELETE, WXK_DELETE},
        {WXK_SHIFT, WXK_SHIFT}, {WXK_CONTROL, WXK_CONTROL}, {WXK_ALT, WXK_ALT},
    };
    for (int c = '!'; c <= '~'; ++c) pool.push_back({c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c, c});
    const int modifier_sets[] = {wxMOD_NONE, wxMOD_NONE, wxMOD_SHIFT, wxMOD_CONTROL, wxMOD_ALT,
                                 wxMOD_CONTROL | wxMOD_SHIFT};

    for (unsigned seed = 1; seed <= 8; ++seed) {
        for (const Way& way : ways()) {
            std::mt19937 random(seed);
            way.reach(*this);
            // Enter on an empty root offers the root's types in a popup menu: none is chosen.
            win->popup_menu = [](wxMenu*) {};
            for (int i = 0; i < 300 && win; ++i) {
                const Key key = pool[random() % pool.size()];
                const int modifiers = modifier_sets[random() % std::size(modifier_sets)];
                // With Ctrl a letter types its control character.
                const bool letter = key.typed >= 'a' && key.typed <= 'z';
                press_key(key.down, modifiers & wxMOD_CONTROL && letter ? key.typed - 'a' + 1 : key.typed,
                          modifiers);
            }
            ASSERT_TRUE(win) << way.what << ", seed " << seed;
            const std::string kept = data_shape(win->root);
            win->filljson();
            EXPECT_EQ(kept, data_shape(win->root)) << way.what << ", seed " << seed << ": " << doc();
            win->Destroy();
            testing_support::settle(20);
        }
    }
    close_dialogs.Unregister();
}

// The program's report of a toolkit assertion is one line on standard error, and
// the code that asserted goes on.
TEST(ToolkitAssertion, IsReportedOnStandardErrorAndDoesNotStop) {
    const wxAssertHandler_t harness = wxSetAssertHandler(report_assertion);
    testing::internal::CaptureStderr();
    bool went_on = false;
    wxFAIL_MSG("a test's own assertion");
    went_on = true;
    const std::string err = testing::internal::GetCapturedStderr();
    wxSetAssertHandler(harness);
    EXPECT_TRUE(went_on);
    EXPECT_NE(err.find("quorvix: toolkit assertion"), std::string::npos) << err;
    EXPECT_NE(err.find("a test's own assertion"), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
}

}  // namespace
