/*
 * Tests of the main window: how a loaded document becomes tree items, which of the three panels
 * each switch shows, the menu bar, and how the window ends. Each test starts with open(),
 * optionally with a start text, and most then call load() and reach items through at() with a path
 * of child indices under the hidden root. TreeMapping checks each item's label, its data written
 * compactly, its child count and the key path keys() builds for it. MainWindow checks panel
 * visibility, focus and menus after switches, counts the runtime bindings across many switches,
 * and drives real key presses through the UI simulator.
 */
#include <cstdlib>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include "file_expect.h"
#include "window_fixture.h"

using testing_support::settle;

class TreeMapping : public WindowTest {
protected:
    // Looks up the item at the index path and checks three things: its label, its data written
    // compactly, and how many children it has. For example, in {"a": [1, 2.5]} the item at {0, 1}
    // has label "2.5" and data "1", because an element's data is its index.
    void expect(std::initializer_list<int> where, const wxString& text_, const std::string& data_,
                std::size_t children) {
        wxTreeItemId item = at(where);
        EXPECT_EQ(text(item), text_);
        EXPECT_EQ(data(item), data_);
        EXPECT_EQ(win->get_children(item).size(), children) << text_;
    }
    // Wraps the keys that keys() returns for the item in an array and writes it compactly. For the
    // None value under "b" in the nested-object test, this gives ["a",2,"b",null] without kf and
    // ["a",2,"b"] with it.
    std::string path_of(std::initializer_list<int> where, bool kf = false) {
        qv::Value list = qv::Value::array(win->keys(at(where), kf));
        return qv::write_compact(list);
    }
};

// A member item's data is its quoted name. An array member has one child per element, while a
// scalar member has a single child holding the value. A nested object element is labelled "Object
// Node:" and carries its index as data.
TEST_F(TreeMapping, ObjectWithNestedContainers) {
    open();
    load(R"({"a": [1, 2.5, {"b": null}], "c": "x", "e": [], "f": {}})");
    ASSERT_EQ(top().size(), 4u);
    expect({0}, "a", "\"a\"", 3);
    expect({0, 0}, "1", "0", 0);
    expect({0, 1}, "2.5", "1", 0);
    expect({0, 2}, "Object Node:", "2", 1);
    expect({0, 2, 0}, "b", "\"b\"", 1);
    expect({0, 2, 0, 0}, "None", "null", 0);
    expect({1}, "c", "\"c\"", 1);
    expect({1, 0}, "x", "\"x\"", 0);
    // Empty containers show no expand button: no children and no mark.
    expect({2}, "e", "\"e\"", 0);
    EXPECT_FALSE(win->content->ItemHasChildren(at({2})));
    expect({3}, "f", "\"f\"", 0);

    EXPECT_EQ(path_of({0, 2, 0, 0}), R"(["a",2,"b",null])");
    EXPECT_EQ(path_of({0, 2, 0, 0}, true), R"(["a",2,"b"])");
    EXPECT_EQ(path_of({1}), R"(["c"])");
    EXPECT_EQ(path_of({1, 0}), R"(["c","x"])");
    // Nothing is expanded or selected by the fill.
    EXPECT_FALSE(win->content->IsExpanded(at({0})));
}

TEST_F(TreeMapping, ArrayOfContainers) {
    open();
    load(R"([[1], {"b": true}, "x"])");
    ASSERT_EQ(top().size(), 3u);
    expect({0}, "List Node:", "0", 1);
    expect({0, 0}, "1", "0", 0);
    expect({1}, "Object Node:", "1", 1);
    expect({1, 0}, "b", "\"b\"", 1);
    expect({1, 0, 0}, "True", "true", 0);
    expect({2}, "x", "2", 0);
    EXPECT_EQ(path_of({1, 0, 0}), R"([1,"b",true])");
}

// A scalar document gives exactly one top item, which has no children. null is labelled "None"
// with data "null", and 1e16 is written "1e+16" both as label and as data.
TEST_F(TreeMapping, ScalarDocuments) {
    open();
    struct Case { const char* json; const char* text; const char* data; } cases[] = {
        {"2.5", "2.5", "2.5"}, {"null", "None", "null"}, {"false", "False", "false"},
        {"\"s\"", "s", "\"s\""}, {"1e16", "1e+16", "1e+16"},
    };
    for (const Case& c : cases) {
        load(c.json);
        ASSERT_EQ(top().size(), 1u) << c.json;
        expect({0}, c.text, c.data, 0);
    }
    load("2.5");
    EXPECT_EQ(path_of({0}), "[2.5]");
}

// Both empty containers leave the hidden root with no items while its label stays "JSON.". Keys of
// the root and of an invalid id are both empty, so every key path begins below the root.
TEST_F(TreeMapping, EmptyDocumentsAndTheHiddenRoot) {
    open();
    for (const char* doc : {"[]", "{}"}) {
        load(doc);
        EXPECT_TRUE(top().empty());
        EXPECT_EQ(win->content->GetItemText(win->root), "JSON.");
        EXPECT_TRUE(win->keys(win->root).empty());
        EXPECT_TRUE(win->keys(wxTreeItemId()).empty());
    }
}

// The item appended by hand carries no data, and keys() throws on it rather than returning a
// shorter path.
TEST_F(TreeMapping, KeysOfAnItemWithoutDataFails) {
    open();
    load("{\"a\": 1}");
    wxTreeItemId bare = win->content->AppendItem(at({0}), "no data");
    EXPECT_THROW(win->keys(bare), std::exception);
}

class MainWindow : public WindowTest {
protected:
    bool shown(wxWindow* w) { return w->IsShown(); }
    void expect_only(wxPanel* visible) {
        for (wxPanel* p : {win->panel, win->rawpanel, win->optionspanel}) EXPECT_EQ(shown(p), p == visible);
        // The tree is frozen while hidden; a shown tree still frozen would never paint.
        if (visible == win->panel) EXPECT_FALSE(win->content->IsFrozen());
    }
    // Checks counts as well as labels, so a second menu, or a menu item added twice by a switch,
    // fails the test even when the expected labels are present.
    void expect_one_menu() {
        wxMenuBar* bar = win->GetMenuBar();
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->GetMenuCount(), 1u);
        EXPECT_EQ(bar->GetMenuLabelText(0), "File.");
        wxMenu* menu = bar->GetMenu(0);
        ASSERT_EQ(menu->GetMenuItemCount(), 3u);
        EXPECT_EQ(menu->FindItemByPosition(0)->GetItemLabelText(), "Open.");
        EXPECT_EQ(menu->FindItemByPosition(1)->GetItemLabelText(), "Save.");
        EXPECT_EQ(menu->FindItemByPosition(2)->GetItemLabelText(), "Exit.");
        EXPECT_TRUE(win->GetAcceleratorTable()->IsOk());
    }
};

TEST_F(MainWindow, StartsOnTheTreeScreenWithTheEmptyDocument) {
    open();
    EXPECT_EQ(win->GetName(), "Quorvix.");
    EXPECT_TRUE(win->IsShown());
    expect_only(win->panel);
    EXPECT_TRUE(win->json.identical(qv::Value::array()));
    EXPECT_TRUE(top().empty());
    EXPECT_EQ(win->rawcontent->GetValue(), "");
    EXPECT_EQ(win->content->GetName(), "JSON Data.");
    EXPECT_EQ(win->rawcontent->GetName(), "JSON File Content");
    EXPECT_EQ(win->path, "");
    EXPECT_EQ(win->expanded, 0);
    EXPECT_EQ(win->old_find, "");
    EXPECT_EQ(wxWindow::FindFocus(), win->content);
    expect_one_menu();
    // The buttons of the tree screen, in order.
    std::vector<wxString> labels;
    // Labels are collected in the panel's child order, so the comparison also checks the order of
    // the buttons.
    for (wxWindow* child : win->panel->GetChildren())
        if (auto* b = dynamic_cast<wxButton*>(child)) labels.push_back(b->GetLabel());
    EXPECT_EQ(labels, (std::vector<wxString>{"Insert item.", "Change root node.", "Print Raw", "Exit!"}));
}

// Within each round, the second screen1 call switches to the screen already shown and must still
// leave exactly one panel and one menu.
TEST_F(MainWindow, ScreenSwitchesShowOneScreenAndOneMenu) {
    open();
    for (int round = 0; round < 3; ++round) {
        win->screen2(nullptr);
        expect_only(win->rawpanel);
        EXPECT_EQ(wxWindow::FindFocus(), win->rawcontent);
        win->options(nullptr);
        expect_only(win->optionspanel);
        win->screen1(nullptr);
        expect_only(win->panel);
        win->screen1(nullptr);
        expect_only(win->panel);
        expect_one_menu();
    }
    settle(30);
    EXPECT_EQ(wxWindow::FindFocus(), win->content);
    // The window takes the size of the screen it shows.
    win->screen2(nullptr);
    settle(100);
    wxSize raw_size = win->GetClientSize();
    EXPECT_GE(raw_size.GetHeight(), 900);
    win->screen1(nullptr);
    settle(100);
    EXPECT_LT(win->GetClientSize().GetHeight(), raw_size.GetHeight());
}

namespace {

// The handlers bound on an event handler at run time; the toolkit keeps them in a
// protected table, reached here through a pointer to that member.
struct BindingCount : wxEvtHandler {
    // Forming &BindingCount::m_dynamicEvents is allowed here because the protected member is named
    // through a derived class; the resulting pointer then applies to any wxEvtHandler. A null
    // table means nothing was ever bound. Null slots are skipped, so only live bindings are
    // counted.
    static std::size_t of(wxEvtHandler* handler) {
        auto table = handler->*(&BindingCount::m_dynamicEvents);
        if (!table) return 0;
        std::size_t n = 0;
        for (auto* entry : *table) n += entry != nullptr;
        return n;
    }
};

}  // namespace

TEST_F(MainWindow, SwitchesAndPopupsKeepTheBindingsAndReachTheLatestIds) {
    open();
    // Replacing popup_menu with a no-op lets changetype() build its popup and bind its items
    // without blocking on a real menu.
    win->popup_menu = [](wxMenu*) {};
    win->screen1(nullptr);
    win->changetype();
    const int first_exit = win->GetMenuBar()->GetMenu(0)->FindItemByPosition(2)->GetId();
    const int first_to_object = win->yib1;
    // The count after one switch and one popup is the baseline. After 200 more rounds it must be
    // the same, so each switch or popup releases the bindings of the one before.
    const std::size_t bound = BindingCount::of(win);
    for (int round = 0; round < 200; ++round) {
        win->screen2(nullptr);
        win->options(nullptr);
        win->screen1(nullptr);
        win->changetype();
    }
    EXPECT_EQ(BindingCount::of(win), bound);

    // The latest accelerators still reach their handlers from real key presses.
    wxUIActionSimulator sim;
    // Without a window manager the keyboard follows the pointer.
    sim.MouseMove(win->content->GetScreenRect().GetPosition() + wxPoint(5, 5));
    settle(100);
    sim.Char('2', wxMOD_ALT);
    // Polls for up to 40 times 25 ms, since the simulated key reaches the window only through the
    // event loop.
    for (int i = 0; i < 40 && !win->rawpanel->IsShown(); ++i) settle(25);
    expect_only(win->rawpanel);
    sim.MouseMove(win->rawcontent->GetScreenRect().GetPosition() + wxPoint(5, 5));
    settle(100);
    sim.Char('1', wxMOD_ALT);
    for (int i = 0; i < 40 && !win->panel->IsShown(); ++i) settle(25);
    expect_only(win->panel);
    // An id of an earlier bar reaches nothing (its "Exit." would end the process).
    wxCommandEvent stale(wxEVT_MENU, first_exit);
    // The first bar's "Exit." id is sent directly as a menu event. The panel that stays shown is
    // the evidence that the event reached no handler.
    win->ProcessWindowEvent(stale);
    expect_only(win->panel);
    // Nor does the first popup's "Change to object." (it would replace the document
    // and show its message).
    wxCommandEvent stale_popup(wxEVT_MENU, first_to_object);
    win->ProcessWindowEvent(stale_popup);
    EXPECT_TRUE(win->json.identical(qv::Value::array()));
}

TEST_F(MainWindow, StartTextIsParsedAndTheRawScreenShown) {
    open(R"({"a": [1, 2.5, {"b": null}], "c": "x"})");
    expect_only(win->rawpanel);
    EXPECT_EQ(top().size(), 2u);
    EXPECT_EQ(win->rawcontent->GetValue(), R"({"a": [1, 2.5, {"b": null}], "c": "x"})");
    EXPECT_EQ(wxWindow::FindFocus(), win->rawcontent);
    // The tree was filled while its screen was hidden; shown, it lays its items out.
    win->screen1(nullptr);
    expect_only(win->panel);
    settle(30);
    wxRect first;
    // Row rectangles exist and are ordered only after the tree has laid out its items once shown.
    // The second row must start at or below the first row's bottom.
    ASSERT_TRUE(win->content->GetBoundingRect(top()[0], first, true));
    EXPECT_GT(first.GetHeight(), 0);
    wxRect second;
    ASSERT_TRUE(win->content->GetBoundingRect(top()[1], second, true));
    EXPECT_GE(second.GetY(), first.GetBottom());
}

TEST_F(MainWindow, ExitEndsWithStatusZero) {
    // The close box, "Exit." and "Exit!" all end through endit.
    open();
    // The status is reset to -1 before each way of exiting, so reading 0 shows that this
    // particular path reached the exit code.
    testing_support::last_exit_status = -1;
    win->Close();
    settle(20);
    EXPECT_EQ(testing_support::last_exit_status, 0);

    open();
    testing_support::last_exit_status = -1;
    wxMenu* menu = win->GetMenuBar()->GetMenu(0);
    wxCommandEvent exit_item(wxEVT_MENU, menu->FindItemByPosition(2)->GetId());
    win->ProcessWindowEvent(exit_item);
    EXPECT_EQ(testing_support::last_exit_status, 0);

    open();
    testing_support::last_exit_status = -1;
    // The click is sent to the button itself, with the button as event object, the way a real
    // click arrives.
    for (wxWindow* child : win->panel->GetChildren()) {
        auto* b = dynamic_cast<wxButton*>(child);
        if (b && b->GetLabel() == "Exit!") {
            wxCommandEvent click(wxEVT_BUTTON, b->GetId());
            click.SetEventObject(b);
            b->ProcessWindowEvent(click);
        }
    }
    EXPECT_EQ(testing_support::last_exit_status, 0);
}

// A real key press: Ctrl+O must reach Open whatever key code the toolkit gives it.
TEST_F(MainWindow, CtrlOOpensAFileFromARealKeyPress) {
    open();
    settle(200);
    win->Raise();
    win->content->SetFocus();
    settle(200);
    wxUIActionSimulator sim;
    // Without a window manager the keyboard follows the pointer.
    sim.MouseMove(win->content->GetScreenRect().GetPosition() + wxPoint(5, 5));
    settle(100);
    wxString message;
    // While the file dialog is expected and cancelled, its message is captured. The loop stops
    // polling as soon as the message is set.
    wxTEST_DIALOG(
        {
            sim.Char('o', wxMOD_CONTROL);
            for (int i = 0; i < 40 && message.empty(); ++i) settle(25);
        },
        ExpectFileDialog("", wxID_CANCEL, &message));
    EXPECT_EQ(message, "Please choose the JSON file to open.");
}
