/*
 * Checks the edit command on the focused tree item against small JSON documents, with each modal
 * dialog it opens answered in order. Each check loads a document, focuses an item by its path of
 * child indexes and runs edit_label under wxTEST_DIALOG. It then compares the compact document,
 * the item's text and its data. Typed values, choices among true, false and null, key renames and
 * refusals are all judged by what they leave behind.
 */
#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <wx/menu.h>

#include "app/files/fileread.h"
#include "app/model/json.h"
#include "dialog_expect.h"
#include "file_expect.h"
#include "window_fixture.h"

using dialog_expect::ChooserSeen;
using dialog_expect::ExpectInfo;
using dialog_expect::PromptSeen;

namespace {

// The tests expect these exact refusal texts, so a reworded message fails every case that names
// it.
const char* const kNotInt = "This is not a valid int.";
const char* const kNotFloat = "This is not a valid float.";
const char* const kContainer =
    "List and Object types can not be changed, instead add and delete items from them.";

// Adds item lookup by path and an exact dump of the document to the window fixture.
class Edit : public WindowTest {
protected:
    // Walks down from the hidden root, taking the child at each index in turn; for [1,[2,3]] the
    // path {1,1} reaches the item "3", and for {"n":5} the path {0,0} reaches the value item under
    // the member "n".
    wxTreeItemId item(const std::vector<int>& where) {
        wxTreeItemId found = win->root;
        // at() throws std::out_of_range for an index past the last child, which fails the test
        // instead of walking into a wrong item.
        for (int i : where) found = win->get_children(found).at(static_cast<std::size_t>(i));
        return found;
    }
    // edit_label works on the focused item, so the tests set focus rather than selection.
    void focus(const std::vector<int>& where) { win->content->SetFocusedItem(item(where)); }
    // The compact form has no whitespace, so expectations match byte for byte, down to a float
    // written as 2.0.
    std::string document() { return qv::write_compact(win->json); }
};

TEST_F(Edit, TypedValuesKeepTheirKind) {
    open();
    struct Case {
        const char* json;
        // Child indexes from the hidden root, as item() walks them.
        std::vector<int> where;
        const char* shown;   // what the prompt starts with
        const char* typed;
        const char* after;   // the document afterwards
        const char* text;    // the item's text afterwards
        // Null when the answer is taken; otherwise the info text expected after the prompt, and
        // `after` and `text` then repeat the starting values.
        const char* refusal;
    } cases[] = {
        {R"({"n":5})", {0, 0}, "5", "7", R"({"n":7})", "7", nullptr},
        {R"({"n":5})", {0, 0}, "5", " -1_000 ", R"({"n":-1000})", "-1000", nullptr},
        {R"({"n":5})", {0, 0}, "5", "123456789012345678901234567890",
         R"({"n":123456789012345678901234567890})", "123456789012345678901234567890", nullptr},
        {R"({"n":5})", {0, 0}, "5", "7.5", R"({"n":5})", "5", kNotInt},
        {R"({"n":5})", {0, 0}, "5", "x", R"({"n":5})", "5", kNotInt},
        {R"({"n":5})", {0, 0}, "5", "", R"({"n":5})", "5", kNotInt},
        {R"({"f":1.5})", {0, 0}, "1.5", "2", R"({"f":2.0})", "2.0", nullptr},
        {R"({"f":1.5})", {0, 0}, "1.5", "1e16", R"({"f":1e+16})", "1e+16", nullptr},
        {R"({"f":1.5})", {0, 0}, "1.5", "x", R"({"f":1.5})", "1.5", kNotFloat},
        // No JSON text can hold these, so they would make the document unsavable.
        {R"({"f":1.5})", {0, 0}, "1.5", "inf", R"({"f":1.5})", "1.5", kNotFloat},
        {R"({"f":1.5})", {0, 0}, "1.5", "-Infinity", R"({"f":1.5})", "1.5", kNotFloat},
        {R"({"f":1.5})", {0, 0}, "1.5", "NaN", R"({"f":1.5})", "1.5", kNotFloat},
        {R"({"f":1.5})", {0, 0}, "1.5", "1e400", R"({"f":1.5})", "1.5", kNotFloat},
        {R"({"s":"abc"})", {0, 0}, "abc", "", R"({"s":""})", "", nullptr},
        {R"({"s":"abc"})", {0, 0}, "abc", "5", R"({"s":"5"})", "5", nullptr},
        {R"([1,[2,3]])", {1, 1}, "3", "4", R"([1,[2,4]])", "4", nullptr},
        {R"([1,2])", {1}, "2", "5", R"([1,5])", "5", nullptr},
        {R"([{"a":"x"}])", {0, 0, 0}, "x", "é", R"([{"a":"é"}])", "é", nullptr},
        {R"(5)", {0}, "5", "6", R"(6)", "6", nullptr},
        {R"(0.5)", {0}, "0.5", "x", R"(0.5)", "0.5", kNotFloat},
        {R"("s")", {0}, "s", "t", R"("t")", "t", nullptr},
    };
    // Each case reloads its document, so an edit never carries over into the next case.
    for (const Case& c : cases) {
        load(c.json);
        focus(c.where);
        // Taken before the edit, so the last check can show that the edit left the data alone.
        const std::string data_before = data(item(c.where));
        PromptSeen seen;
        // The prompt is answered with the typed text and OK, and `seen` records its title and
        // opening text.
        auto prompt = wxExpectModal<mkm2>(wxString::FromUTF8(c.typed), wxID_OK, &seen);
        // A refused answer brings an info box after the prompt, and it must appear in that order.
        if (c.refusal) {
            wxTEST_DIALOG(win->edit_label(), prompt, ExpectInfo(c.refusal));
        } else {
            wxTEST_DIALOG(win->edit_label(), prompt);
        }
        EXPECT_EQ(seen.title, "Please enter the new value for this item.") << c.json;
        EXPECT_EQ(seen.value, wxString::FromUTF8(c.shown)) << c.json;
        // Integer answers are accepted with surrounding spaces and underscores (" -1_000 " becomes
        // -1000), and digits beyond 64 bits are kept whole. A float answer of "2" stays a float
        // and is written as 2.0.
        EXPECT_EQ(document(), c.after) << c.json << " <- " << c.typed;
        EXPECT_EQ(text(item(c.where)), wxString::FromUTF8(c.text)) << c.json << " <- " << c.typed;
        // A value edit never touches the item's data.
        EXPECT_EQ(data(item(c.where)), data_before) << c.json;
    }
}

// Cancel still writes back the field's text. Untouched, that text must come back as the same value
// and the same kind.
TEST_F(Edit, CancelWritesBackTheValueTheFieldStillHolds) {
    open();
    load(R"({"f":1.5,"n":5})");
    focus({0, 0});
    wxTEST_DIALOG(win->edit_label(), wxExpectModal<mkm2>(std::nullopt, wxID_CANCEL));
    focus({1, 0});
    wxTEST_DIALOG(win->edit_label(), wxExpectModal<mkm2>(std::nullopt, wxID_CANCEL));
    EXPECT_EQ(document(), R"({"f":1.5,"n":5})");
    // The text alone cannot tell 5 from 5.0 or "5", so the kind is checked directly.
    EXPECT_TRUE(win->json.as_object().at("n").is_integer());
}

// The field cannot hold every text: it cuts a string at a NUL and shows a lone
// surrogate as U+FFFD. Closing the prompt on the text it opened with, by Escape or
// by OK, must leave the value or the name as it was, down to the saved bytes.
TEST_F(Edit, AnUntouchedFieldKeepsWhatItCouldNotHold) {
    open();
    // mkstemp needs the trailing XXXXXX and makes the file. Only the name is wanted, so the
    // descriptor is closed at once.
    char tmpl[] = "/tmp/quorvix-edit-XXXXXX";
    const int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::string saved = tmpl;
    // Setting the path lets savefile write to the temporary file with only the saved message
    // expected.
    win->path = saved;
    struct Case {
        const char* json;
        std::vector<int> where;  // a value item, or a member item for the rename prompt
        // wxID_CANCEL or wxID_OK, each answering the prompt with the text it opened with.
        int close_with;
    } cases[] = {
        {R"({"s":"a\u0000b"})", {0, 0}, wxID_CANCEL},
        {R"({"s":"a\u0000b"})", {0, 0}, wxID_OK},
        {R"(["x\u0000"])", {0}, wxID_CANCEL},
        {R"({"\udc00k":1})", {0}, wxID_CANCEL},
        {R"({"\udc00k":1})", {0}, wxID_OK},
        {R"({"o":{"\ud800":"\udfff"}})", {0, 0}, wxID_CANCEL},
        {R"({"o":{"\ud800":"\udfff"}})", {0, 0, 0}, wxID_CANCEL},
    };
    for (const Case& c : cases) {
        load(c.json);
        focus(c.where);
        // Taken before the edit: the field may show altered text, but the tree item must keep
        // showing what it showed before.
        const wxString shown = text(item(c.where));
        wxTEST_DIALOG(win->edit_label(), wxExpectModal<mkm2>(std::nullopt, c.close_with));
        wxTEST_DIALOG(win->savefile(nullptr), ExpectSaved());
        // Each case's input is already in compact form, so the saved bytes must equal it, escapes
        // included.
        EXPECT_EQ(qv::read_file_bytes(saved), c.json) << c.json << " closed with " << c.close_with;
        EXPECT_EQ(text(item(c.where)), shown) << c.json;
    }
    // Any other answer is written as it stands.
    load(R"({"s":"a\u0000b","\udc00k":1})");
    // Typing "ab" over the cut string replaces it, so the NUL and the "b" after it are gone.
    focus({0, 0});
    wxTEST_DIALOG(win->edit_label(), wxExpectModal<mkm2>(wxString("ab")));
    focus({1});
    // The answer is the field's text for the name plus "!", and it is written as it stands, so the
    // lone surrogate is lost.
    wxTEST_DIALOG(win->edit_label(), wxExpectModal<mkm2>(wxString::FromUTF8("\xEF\xBF\xBD" "k!")));
    EXPECT_EQ(document(), "{\"s\":\"ab\",\"\xEF\xBF\xBD" "k!\":1}");
    std::remove(saved.c_str());
}

// The chooser's rows run true 0, false 1, null 2, and it opens on the row of the current value.
TEST_F(Edit, TrueFalseAndNullAreChosen) {
    open();
    struct Case {
        const char* json;
        std::vector<int> where;
        const char* key;  // what the chooser is labelled with
        long start_row;
        // Row to pick; nullopt keeps the opening row, and OK then writes the same value back.
        std::optional<long> row;
        const char* after;
        const char* text;
    } cases[] = {
        {R"({"b":true})", {0, 0}, "b", 0, 2, R"({"b":null})", "null"},
        {R"({"b":null})", {0, 0}, "b", 2, 1, R"({"b":false})", "False"},
        {R"({"b":false})", {0, 0}, "b", 1, std::nullopt, R"({"b":false})", "False"},
        {R"({"x":[true]})", {0, 0}, "x", 0, 1, R"({"x":[false]})", "False"},
        {R"([1,[null]])", {1, 0}, "Item 2", 2, 0, R"([1,[true]])", "True"},
        // The document's own elements and a scalar document are named by their place.
        {R"([1,true])", {1}, "Item 2", 0, 2, R"([1,null])", "null"},
        {R"(null)", {0}, "Item 1", 2, 0, R"(true)", "True"},
    };
    for (const Case& c : cases) {
        load(c.json);
        focus(c.where);
        ChooserSeen seen;
        wxTEST_DIALOG(win->edit_label(), wxExpectModal<bchoice>(c.row, wxID_OK, &seen));
        // The label names the enclosing member's key. Failing that, it names the 1-based place of
        // the top element: [1,[null]] at {1,0} gives "Item 2".
        EXPECT_EQ(seen.label, wxString("Please select what to insert for ") + c.key + ".") << c.json;
        EXPECT_EQ(seen.focused, c.start_row) << c.json;
        EXPECT_EQ(document(), c.after) << c.json;
        EXPECT_EQ(text(item(c.where)), c.text) << c.json;
    }
}

TEST_F(Edit, RenameKeepsThePlaceAndUpdatesTheItem) {
    open();
    load(R"({"a":1,"b":{"k":[2]},"c":3})");
    PromptSeen seen;
    focus({1});
    // A member item opens the rename prompt, with its own title and the current key as its text.
    wxTEST_DIALOG(win->edit_label(), wxExpectModal<mkm2>(wxString("z"), wxID_OK, &seen));
    EXPECT_EQ(seen.title, "Please enter the new key.");
    EXPECT_EQ(seen.value, "b");
    EXPECT_EQ(document(), R"({"a":1,"z":{"k":[2]},"c":3})");
    EXPECT_EQ(text(at({1})), "z");
    // An object member's data is its key as a JSON string, quotes included.
    EXPECT_EQ(data(at({1})), "\"z\"");
    EXPECT_EQ(text(at({1, 0})), "k");

    // The items below now reach the document through the new name.
    focus({1, 0, 0});
    // This edit only lands in the document if the renamed member's data now holds the new key.
    wxTEST_DIALOG(win->edit_label(), wxExpectModal<mkm2>(wxString("9")));
    EXPECT_EQ(document(), R"({"a":1,"z":{"k":[9]},"c":3})");

    // A member of a nested object.
    focus({1, 0});
    // A non-ASCII key must come through as UTF-8, both in the document and in the item's data.
    wxTEST_DIALOG(win->edit_label(), wxExpectModal<mkm2>(wxString::FromUTF8("été")));
    EXPECT_EQ(document(), R"({"a":1,"z":{"été":[9]},"c":3})");
    EXPECT_EQ(data(at({1, 0})), "\"été\"");
}

TEST_F(Edit, RenameThatWouldLoseAMemberChangesNothing) {
    open();
    const char* json = R"({"a":1,"b":2})";
    load(json);
    focus({0});
    // The empty answer, Cancel on the untouched name, and the name of another member.
    wxTEST_DIALOG(win->edit_label(), wxExpectModal<mkm2>(wxString("")));
    // Cancel writes back the untouched name "a", which changes nothing.
    wxTEST_DIALOG(win->edit_label(), wxExpectModal<mkm2>(std::nullopt, wxID_CANCEL));
    // Taking another member's key would overwrite that member, so it is refused.
    wxTEST_DIALOG(win->edit_label(), wxExpectModal<mkm2>(wxString("b")),
                  ExpectInfo("Another item already has this key."));
    EXPECT_EQ(document(), json);
    EXPECT_EQ(text(at({0})), "a");
    EXPECT_EQ(data(at({0})), "\"a\"");
}

TEST_F(Edit, ContainerElementsAreRefused) {
    open();
    load(R"([[1],{"a":1}])");
    // Arrays and objects both get only the info box. No prompt opens, so none is expected.
    for (int i : {0, 1}) {
        focus({i});
        wxTEST_DIALOG(win->edit_label(), ExpectInfo(kContainer));
    }
    EXPECT_EQ(document(), R"([[1],{"a":1}])");
}

TEST_F(Edit, HiddenRootChangesTheTypeOfAnEmptyDocumentOnly) {
    open();
    load("[]");
    // Instead of showing the menu, the hook sends the event of its first entry, as if the user had
    // picked it.
    win->popup_menu = [this](wxMenu* menu) {
        wxCommandEvent event(wxEVT_MENU, menu->FindItemByPosition(0)->GetId());
        win->ProcessWindowEvent(event);
    };
    win->content->SetFocusedItem(win->root);
    // For an empty array the first entry makes the document an empty object.
    wxTEST_DIALOG(win->edit_label(), ExpectInfo("Base type is now object.", "Done!"));
    EXPECT_EQ(document(), "{}");

    load("[1]");
    // Focus is set again after the reload, and the hook stays in place.
    win->content->SetFocusedItem(win->root);
    wxTEST_DIALOG(win->edit_label(),
                  ExpectInfo("You can only change the base JSON type if it is empty."));
    EXPECT_EQ(document(), "[1]");
}

TEST_F(Edit, NothingFocusedDoesNothing) {
    open();
    for (const char* json : {"[true]", "{\"a\":1}", "5", "null"}) {
        load(json);
        // With no focused item, edit_label must open no dialog and leave every kind of document as
        // it was.
        win->content->ClearFocusedItem();
        win->edit_label();
        EXPECT_EQ(document(), json);
    }
}

}  // namespace
