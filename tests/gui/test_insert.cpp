/*
 * Checks the insert command, which asks for a kind and then, when the target is an object, for a
 * name. Each test loads a document, optionally focuses an item or sets win->expanded, then answers
 * both dialogs in order. Where the new value lands is read from the compact document and from
 * tree(), which prints each item as text{data} with children in parentheses. Data holds an array
 * element's index or a member's quoted key. Refused targets still show the kind chooser but leave
 * the document and tree as they were.
 */
#include "dialog_expect.h"
#include "window_fixture.h"

namespace {

// Rows of the kind chooser.
enum Kind : long { True = 0, False = 1, String = 2, Array = 3, Object = 4, Integer = 5, Float = 6 };

class Insert : public WindowTest {
protected:
    void SetUp() override { open(); }
    std::string doc() { return qv::write_compact(win->json); }

    // Presses "Insert item." choosing `kind`; an object target also gets `name`.
    void insert(long kind) { wxTEST_DIALOG(win->additem(nullptr), wxExpectModal<choice_d>(kind)); }
    // Expects the kind chooser and then the name prompt, in that order; a target that asks for no
    // name would fail this form.
    void insert(long kind, const wxString& name, int id = wxID_OK) {
        wxTEST_DIALOG(win->additem(nullptr), wxExpectModal<choice_d>(kind),
                      wxExpectModal<mkm2>(name, id));
    }
};

// With nothing focused the hidden root is the target.
TEST_F(Insert, RootArrayWithNothingFocused) {
    load("[]");
    insert(String);
    EXPECT_EQ(doc(), R"([""])");
    EXPECT_EQ(tree(), "{0}");

    // A non-empty root array: the new element goes first, the others move up.
    insert(Integer);
    EXPECT_EQ(doc(), R"([0,""])");
    // The new element takes index 0 and the empty string is renumbered to 1: each element's data
    // tracks its place.
    EXPECT_EQ(tree(), "0{0} {1}");
    // Focus goes back to the tree after the dialogs close.
    EXPECT_EQ(win->FindFocus(), win->content);
}

// A focused member of an object takes the new member right after it.
TEST_F(Insert, AfterTheFocusedMemberOfTheRootObject) {
    load(R"({"a": 1, "b": 2, "c": 3})");
    wxTreeItemId b = at({1});
    focus(b);
    insert(True, "x");
    EXPECT_EQ(doc(), R"({"a":1,"b":2,"x":true,"c":3})");
    EXPECT_EQ(tree(), R"(a{"a"}(1{1}) b{"b"}(2{2}) x{"x"}(True{true}) c{"c"}(3{3}))");
    // The focused item stays, the new one is not selected and nothing opens.
    EXPECT_EQ(win->content->GetFocusedItem(), b);
    // The new member is added collapsed.
    EXPECT_FALSE(win->content->IsExpanded(at({2})));
}

// Both ways of asking to insert inside must put the new element first in the member's array.
TEST_F(Insert, InsideAnArrayMemberByFlagOrExpanded) {
    for (bool by_flag : {true, false}) {
        load(R"({"m": [10, 20]})");
        focus(at({0}));
        if (by_flag) {
            // Set directly, as the keys would set it.
            win->expanded = 1;
        } else {
            win->content->Expand(at({0}));
        }
        insert(Float);
        EXPECT_EQ(doc(), R"({"m":[0.0,10,20]})") << by_flag;
        EXPECT_EQ(shape(at({0})), "0.0{0} 10{1} 20{2}") << by_flag;
        // The flag is the keys' alone: the command leaves it as it was.
        EXPECT_EQ(win->expanded, by_flag ? 1 : 0);
        // Reset by hand so the second pass tests Expand alone.
        win->expanded = 0;
    }
}

// After the focused element (index 1), with the later element renumbered from 2 to 3.
TEST_F(Insert, AfterAnElementInsideANestedArray) {
    load(R"([[1, 2, 3]])");
    win->content->Expand(at({0}));
    focus(at({0, 1}));
    insert(False);
    EXPECT_EQ(doc(), "[[1,2,false,3]]");
    EXPECT_EQ(shape(at({0})), "1{0} 2{1} False{2} 3{3}");
}

TEST_F(Insert, NamePromptAnswers) {
    load(R"({"a": 1})");
    // An emptied field changes nothing, though the chooser came first.
    insert(True, "");
    EXPECT_EQ(doc(), R"({"a":1})");
    EXPECT_EQ(tree(), R"(a{"a"}(1{1}))");
    // Cancel still gives what the field holds.
    insert(True, "typed", wxID_CANCEL);
    EXPECT_EQ(doc(), R"({"typed":true,"a":1})");
    // A name that looks like a number is a name.
    insert(Integer, "5");
    EXPECT_EQ(doc(), R"({"5":0,"typed":true,"a":1})");
    EXPECT_EQ(data(at({0})), "\"5\"");
}

// A name that is already used leaves a single member. It keeps its place when that place comes
// before the insertion point, and otherwise it moves up to the insertion point.
TEST_F(Insert, ExistingNameIsHeldOnceAndTheTreeAgrees) {
    struct Case {
        const char* what;
        std::initializer_list<int> focused;  // empty: nothing focused (root mode, first place)
        const char* name;
        const char* doc;
        const char* tree;
    } cases[] = {
        {"earlier place kept", {2}, "a", R"({"a":"","b":2,"c":3})",
         R"(a{"a"}({""}) b{"b"}(2{2}) c{"c"}(3{3}))"},
        {"moved up to the insertion", {0}, "c", R"({"a":1,"c":"","b":2})",
         R"(a{"a"}(1{1}) c{"c"}({""}) b{"b"}(2{2}))"},
        {"root mode moves it first", {}, "b", R"({"b":"","a":1,"c":3})",
         R"(b{"b"}({""}) a{"a"}(1{1}) c{"c"}(3{3}))"},
        {"after itself", {1}, "b", R"({"a":1,"b":"","c":3})",
         R"(a{"a"}(1{1}) b{"b"}({""}) c{"c"}(3{3}))"},
    };
    for (const Case& c : cases) {
        load(R"({"a": 1, "b": 2, "c": 3})");
        wxTreeItemId f = at(c.focused);
        // An empty path yields the hidden root, which stands for nothing focused, so it is never
        // focused.
        if (f != win->root) focus(f);
        insert(String, c.name);
        EXPECT_EQ(doc(), c.doc) << c.what;
        EXPECT_EQ(tree(), c.tree) << c.what;
        // The focused item is the same before and after.
        EXPECT_EQ(win->content->GetFocusedItem(), f) << c.what;
    }
}

TEST_F(Insert, ScalarTargetsChangeNothing) {
    struct Case {
        const char* what;
        const char* doc;
        std::initializer_list<int> focused;
        bool inside;
    } cases[] = {
        {"scalar document", "5", {}, false},
        {"scalar document's item", "5", {0}, false},
        {"inside a scalar member", R"({"a": 1})", {0}, true},
        {"after a value item", R"({"a": 1})", {0, 0}, false},
    };
    for (const Case& c : cases) {
        load(c.doc);
        wxTreeItemId f = at(c.focused);
        if (f != win->root) focus(f);
        // With the flag set, the "inside" case asks to insert inside the scalar member itself.
        win->expanded = c.inside ? 1 : 0;
        const std::string before = tree();
        insert(True);
        // Parsed and rewritten, because the input has spaces and the compact form does not.
        EXPECT_EQ(doc(), qv::write_compact(qv::parse(c.doc))) << c.what;
        EXPECT_EQ(tree(), before) << c.what;
    }
    // Reset so the flag does not reach later tests.
    win->expanded = 0;
}

TEST_F(Insert, NewScalarMemberIsEditableAtOnce) {
    load("{}");
    insert(Integer, "n");
    EXPECT_EQ(tree(), R"(n{"n"}(0{0}))");
    win->content->Expand(at({0}));
    focus(at({0, 0}));
    // The new value item already has data, so edit_label can reach the member through it.
    wxTEST_DIALOG(win->edit_label(), wxExpectModal<mkm2>(wxString("42")));
    EXPECT_EQ(doc(), R"({"n":42})");
    EXPECT_EQ(text(at({0, 0})), "42");
}

TEST_F(Insert, NewContainerMemberAndInsertingIntoIt) {
    load("{}");
    insert(Array, "list");
    // A new container member gets a placeholder child with no data, marked as having children.
    EXPECT_EQ(tree(), R"(list{"list"}(Array node with 0 subitems{<none>}))");
    EXPECT_TRUE(win->content->ItemHasChildren(at({0, 0})));

    focus(at({0}));
    win->expanded = 1;
    // The new element goes in front of the placeholder, which keeps no data.
    insert(True);
    win->expanded = 0;
    EXPECT_EQ(doc(), R"({"list":[true]})");
    EXPECT_EQ(shape(at({0})), "True{0} Array node with 0 subitems{<none>}");

    // The child without data names no place: a command started on it changes nothing.
    focus(at({0, 1}));
    // Started on the placeholder, the command still shows the chooser but changes nothing.
    wxTEST_DIALOG(run_guarded([&] { win->additem(nullptr); }), wxExpectModal<choice_d>(True));
    EXPECT_EQ(doc(), R"({"list":[true]})");

    load("[]");
    insert(Object);
    EXPECT_EQ(tree(), "Object node with 0 subitems{0}");
    EXPECT_TRUE(win->content->ItemHasChildren(at({0})));
}

TEST_F(Insert, AppendItemAddsLast) {
    load("[1]");
    // An empty path and a null name append to the root and return the container itself, checked by
    // address.
    const qv::Value& result = win->append_item({}, nullptr, qv::Value::array());
    EXPECT_EQ(&result, &win->json);
    EXPECT_EQ(doc(), "[1,[]]");
    EXPECT_EQ(tree(), "1{0} Array node with 0 subitems{1}");
    EXPECT_TRUE(win->content->ItemHasChildren(at({1})));

    load(R"({"o": {"k": 1}})");
    focus(at({0}));
    // With no name given, the new member is named from its 1-based place: "o" had one member, so
    // the new one is "Item 2".
    win->append_item({qv::Value::string("o")}, nullptr, qv::Value::boolean(false));
    EXPECT_EQ(doc(), R"({"o":{"k":1,"Item 2":false}})");
    EXPECT_EQ(data(win->get_children(at({0})).back()), "\"Item 2\"");
}

}  // namespace
