/*
 * Tests the two ways of changing the document's root type. changerootnode, which the tree screen's
 * button also reaches, toggles between an empty array and an empty object and refuses any other
 * root with a message. changetype offers a popup menu whose two items replace the document with an
 * empty object or array, whatever it held. The popup is replaced through the window's popup_menu
 * hook: choose records the menu's labels and ids and dispatches the menu event for the chosen
 * position at once. Each outcome is announced by an information box answered with ExpectInfo.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/menu.h>

#include "app/model/json.h"
#include "dialog_expect.h"
#include "window_fixture.h"

using dialog_expect::ExpectInfo;

namespace {

class RootType : public WindowTest {
protected:
    // The popup seam: records the items offered and chooses the one at `position`.
    // Closing the real popup without a choice is left to the end-to-end run.
    void choose(int position) {
        // The hook receives the built menu in place of showing it; sending the event through
        // ProcessWindowEvent runs the window's menu handler while the hook is still on the stack.
        win->popup_menu = [this, position](wxMenu* menu) {
            offered.clear();
            ids.clear();
            for (wxMenuItem* item : menu->GetMenuItems()) {
                offered.push_back(item->GetItemLabelText());
                ids.push_back(item->GetId());
            }
            // at() throws for a position past the offered items, failing the test instead of
            // reading past the end.
            wxCommandEvent event(wxEVT_MENU, ids.at(static_cast<std::size_t>(position)));
            event.SetEventObject(menu);
            win->ProcessWindowEvent(event);
        };
    }
    // Compact text makes the root's kind and contents comparable as one string.
    std::string document() { return qv::write_compact(win->json); }

    // Refilled by each popup and cleared first, so a case never sees the previous menu's items.
    std::vector<wxString> offered;
    std::vector<int> ids;
};

// Only [] and {} toggle. A non-empty container, a nested empty array and every scalar kind keep
// the document and get the same refusal.
TEST_F(RootType, ButtonTogglesAnEmptyRootAndRefusesAnyOtherDocument) {
    open();
    struct Case {
        const char* before;
        const char* after;
        const char* message;
    } cases[] = {
        {"[]", "{}", "Base JSON is now an object."},
        {"{}", "[]", "Base JSON is now an array."},
        {"[1]", "[1]", "You can only change the base JSON type if it is empty."},
        {"{\"a\":null}", "{\"a\":null}", "You can only change the base JSON type if it is empty."},
        {"[[]]", "[[]]", "You can only change the base JSON type if it is empty."},
        {"\"\"", "\"\"", "You can only change the base JSON type if it is empty."},
        {"0", "0", "You can only change the base JSON type if it is empty."},
        {"false", "false", "You can only change the base JSON type if it is empty."},
        {"null", "null", "You can only change the base JSON type if it is empty."},
    };
    for (const Case& c : cases) {
        load(c.before);
        wxTEST_DIALOG(win->changerootnode(nullptr), ExpectInfo(c.message));
        EXPECT_EQ(document(), c.after) << c.before;
    }
}

TEST_F(RootType, TheTreeScreensButtonReachesIt) {
    open();
    // Finding the button by its label under the tree panel and clicking it through an event tests
    // the binding as well as the handler; two clicks go from the initial [] to {} and back.
    auto* button = dynamic_cast<wxButton*>(
        wxWindow::FindWindowByLabel("Change root node.", win->panel));
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    wxTEST_DIALOG(button->ProcessWindowEvent(click), ExpectInfo("Base JSON is now an object."));
    EXPECT_EQ(document(), "{}");
    wxTEST_DIALOG(button->ProcessWindowEvent(click), ExpectInfo("Base JSON is now an array."));
    EXPECT_EQ(document(), "[]");
}

TEST_F(RootType, PopupOffersBothKindsUnderFreshIds) {
    open();
    struct Case {
        const char* before;
        int position;
        const char* after;
        const char* message;
    } cases[] = {
        {"[]", 0, "{}", "Base type is now object."},
        {"{}", 0, "{}", "Base type is now object."},
        {"[]", 1, "[]", "Base type is now array."},
        {"{}", 1, "[]", "Base type is now array."},
    };
    // Choosing the current type still replaces the document and reports it; ids gathered over all
    // four popups must each match yib1 or yib2 and never repeat.
    std::vector<int> seen_ids;
    for (const Case& c : cases) {
        load(c.before);
        choose(c.position);
        wxTEST_DIALOG(win->changetype(), ExpectInfo(c.message, "Done!"));
        EXPECT_EQ(document(), c.after) << c.before << " " << c.position;
        EXPECT_EQ(offered, (std::vector<wxString>{"Change to object.", "Change to array."}));
        ASSERT_EQ(ids.size(), 2u);
        EXPECT_EQ(ids[0], win->yib1);
        EXPECT_EQ(ids[1], win->yib2);
        for (int id : ids) {
            EXPECT_EQ(std::count(seen_ids.begin(), seen_ids.end(), id), 0) << "id used twice";
            seen_ids.push_back(id);
        }
    }
}

TEST_F(RootType, ChoicesReplaceTheDocumentWhateverItHolds) {
    open();
    // Both choices discard the contents: [1, 2] becomes {} and an object with a member becomes [].
    load("[1, 2]");
    wxTEST_DIALOG(win->todict(nullptr), ExpectInfo("Base type is now object.", "Done!"));
    EXPECT_EQ(document(), "{}");
    load("{\"a\": 1}");
    wxTEST_DIALOG(win->tolist(nullptr), ExpectInfo("Base type is now array.", "Done!"));
    EXPECT_EQ(document(), "[]");
}

}  // namespace
