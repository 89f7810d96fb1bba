#include <clocale>

#include <wx/button.h>

#include "dialog_expect.h"
#include "tree/find.h"
#include "window_fixture.h"

using testing_support::LogCapture;
using testing_support::settle;

namespace {

// The log line without the time stamp the log puts before it.
std::string message(const std::string& line) {
    const std::size_t quote = line.find('\'');
    return quote == std::string::npos ? line : line.substr(quote);
}

class Find : public WindowTest {
protected:
    void SetUp() override { open(); }
    void select(const wxTreeItemId& item) {
        win->content->SelectItem(item);
        win->content->SetFocus();
        settle(20);
        ASSERT_EQ(wxWindow::FindFocus(), win->content);
    }
    // Ctrl+F answered with `answer` (the pre-filled text when absent).
    void find(std::optional<wxString> answer, int id = wxID_OK, dialog_expect::PromptSeen* seen = nullptr) {
        wxTEST_DIALOG(win->find(nullptr), wxExpectModal<mkm2>(answer, id, seen));
    }
    wxString selected() { return text(win->content->GetSelection()); }
    void raw(const wxString& text, long at) {
        win->screen2(nullptr);
        win->rawcontent->SetValue(text);
        win->rawcontent->SetInsertionPoint(at);
        win->rawcontent->SetFocus();
        settle(20);
        ASSERT_EQ(wxWindow::FindFocus(), win->rawcontent);
    }
    std::pair<long, long> selection() {
        long from = -1, to = -1;
        win->rawcontent->GetSelection(&from, &to);
        return {from, to};
    }
};

TEST_F(Find, TreeSearchStartsAtTheSelectionAndFoldsCase) {
    load(R"(["x", "name", "NAME", "filename", "other"])");
    select(at({0}));
    dialog_expect::PromptSeen seen;
    find(wxString("Name"), wxID_OK, &seen);
    EXPECT_EQ(seen.title, "What would you like to search for?");
    EXPECT_EQ(seen.value, "");
    EXPECT_EQ(win->content->GetSelection(), at({1}));
    // The selected item is tested first, so the same search stays where it is...
    find(std::nullopt);
    EXPECT_EQ(win->content->GetSelection(), at({1}));
    // ...and goes on once the user has moved past it.
    for (int next : {2, 3}) {
        select(at({next}));
        find(std::nullopt);
        EXPECT_EQ(win->content->GetSelection(), at({next}));
    }
    EXPECT_EQ(win->old_find, "Name");
}

TEST_F(Find, WalkGoesOnPastTheEndOfABranchAndIntoCollapsedOnes) {
    load(R"({"a": {"b": {"c": 1}}, "d": {"e": {"deep": [true, "Needle here"]}}, "z": 0})");
    // From the last descendant of a branch on to the next sibling of its ancestor.
    win->content->ExpandAllChildren(at({0}));
    select(at({0, 0, 0, 0}));
    find(wxString("NEEDLE"));
    wxTreeItemId hit = win->content->GetSelection();
    EXPECT_EQ(text(hit), "Needle here");
    // Found inside collapsed branches: its ancestors are open now.
    EXPECT_TRUE(win->content->IsExpanded(at({1})));
    EXPECT_TRUE(win->content->IsExpanded(at({1, 0})));
    EXPECT_TRUE(win->content->IsExpanded(at({1, 0, 0})));
    EXPECT_TRUE(win->content->IsVisible(hit));

    // A hit with children of its own is opened too.
    win->content->CollapseAll();
    select(at({0}));
    find(wxString("deep"));
    EXPECT_EQ(win->content->GetSelection(), at({1, 0, 0}));
    EXPECT_TRUE(win->content->IsExpanded(at({1, 0, 0})));
}

TEST_F(Find, TreeMissesWhatLiesBeforeTheStart) {
    load(R"(["alpha", "beta", "gamma"])");
    select(at({1}));
    LogCapture log;
    find(wxString("Alpha"));
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(message(log.messages[0]), "'Alpha' not found in tree.");
    EXPECT_EQ(win->content->GetSelection(), at({1}));
    // From the last item of the tree only that item is tested.
    select(at({2}));
    find(wxString("beta"));
    EXPECT_EQ(message(log.messages.back()), "'beta' not found in tree.");
}

TEST_F(Find, NoSelectionEndsQuietly) {
    load(R"(["a"])");
    win->content->SetFocus();
    settle(20);
    LogCapture log;
    find(wxString("a"));
    EXPECT_TRUE(log.messages.empty());
    EXPECT_EQ(win->old_find, "a");
}

TEST_F(Find, RawSearchSelectsTheFoundCharacters) {
    struct Case {
        const char* what;
        wxString text;
        long start;
        wxString needle;
        wxString found;
    } cases[] = {
        {"after a line break", "ab\ncd", 0, "CD", "cd"},
        {"lower finds upper", "x\nABC", 0, "abc", "ABC"},
        {"after a character beyond U+FFFF", wxString::FromUTF8("\xF0\x9F\x98\x80\nxy"), 0, "XY", "xy"},
        {"from the insertion point on", "ab ab\nab", 3, "AB", "ab"},
    };
    for (const Case& c : cases) {
        raw(c.text, c.start);
        find(c.needle);
        EXPECT_EQ(win->rawcontent->GetStringSelection(), c.found) << c.what;
        EXPECT_EQ(wxWindow::FindFocus(), win->rawcontent) << c.what;
    }
    // The positions themselves: "ab ab\nab" from 3 finds the second "ab" at 3..5.
    EXPECT_EQ(selection(), std::make_pair(3L, 5L));
    // The insertion point stays at the start of the hit, so the same search finds
    // the same place again, as the tree search does.
    EXPECT_EQ(win->rawcontent->GetInsertionPoint(), 3);
    find(wxString("AB"));
    EXPECT_EQ(selection(), std::make_pair(3L, 5L));
    // The control's positions are bytes: after CJK text and a pair the hit is where
    // those characters end.
    raw(wxString::FromUTF8("\u4E2D\u6587 \U0001F600\nkey"), 0);
    find(wxString("KEY"));
    EXPECT_EQ(selection(), std::make_pair(12L, 15L));
    EXPECT_EQ(win->rawcontent->GetStringSelection(), "key");
}

TEST_F(Find, RawSearchShowsTheHitOnALongLine) {
    // A minified document is one long line: the view scrolls to show the found text.
    std::string line = "[";
    for (int i = 0; i < 2000; ++i) line += "\"item\",";
    line += "\"needle\"]";
    raw(wxString::FromUTF8(line), 0);
    find(wxString("NEEDLE"));
    const long from = static_cast<long>(line.size()) - 8;
    EXPECT_EQ(selection(), std::make_pair(from, from + 6));
    settle(20);
    const int width = win->rawcontent->GetClientSize().x;
    const wxPoint start = win->rawcontent->PointFromPosition(static_cast<int>(from));
    const wxPoint end = win->rawcontent->PointFromPosition(static_cast<int>(from + 6));
    EXPECT_GE(start.x, 0);
    EXPECT_LE(end.x, width);
}

TEST_F(Find, RawSearchFoldsAccentsUnderTheCLocale) {
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    const wxString capital = wxString::FromUTF8("\xC3\x89"), small = wxString::FromUTF8("\xC3\xA9");
    // Each accented letter takes two bytes of the control's UTF-8 text.
    raw("caf" + small + " CAF" + capital, 0);
    find(capital);
    EXPECT_EQ(selection(), std::make_pair(3L, 5L));
    raw("caf" + small + " CAF" + capital, 5);
    find(small);
    EXPECT_EQ(selection(), std::make_pair(9L, 11L));
    std::setlocale(LC_ALL, saved.c_str());
}

TEST_F(Find, RawMissesWhatLiesBeforeTheInsertionPoint) {
    raw("abc\nxyz", 2);
    LogCapture log;
    find(wxString("AB"));
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(message(log.messages[0]), "'AB' not found in text.");
    EXPECT_EQ(win->rawcontent->GetInsertionPoint(), 2);
    EXPECT_EQ(win->rawcontent->GetStringSelection(), "");
}

TEST_F(Find, PromptAnswers) {
    load(R"(["one", "two", "one more"])");
    select(at({0}));
    find(wxString("one"));
    select(at({1}));
    // Cancel on the pre-filled prompt searches for the last text again.
    dialog_expect::PromptSeen seen;
    find(std::nullopt, wxID_CANCEL, &seen);
    EXPECT_EQ(seen.value, "one");
    EXPECT_EQ(win->content->GetSelection(), at({2}));
    // An emptied field does nothing and keeps the last text.
    select(at({0}));
    find(wxString(""));
    EXPECT_EQ(win->content->GetSelection(), at({0}));
    EXPECT_EQ(win->old_find, "one");
}

TEST_F(Find, FocusOnAButtonOnlyStoresTheText) {
    load(R"(["one"])");
    win->content->SelectItem(at({0}));
    wxButton* button = nullptr;
    for (wxWindow* child : win->panel->GetChildren()) {
        if (auto* b = dynamic_cast<wxButton*>(child); b && b->GetLabel() == "Insert item.") button = b;
    }
    ASSERT_TRUE(button);
    button->SetFocus();
    settle(20);
    ASSERT_EQ(wxWindow::FindFocus(), button);
    LogCapture log;
    find(wxString("zzz"));
    EXPECT_EQ(win->old_find, "zzz");
    EXPECT_TRUE(log.messages.empty());
    EXPECT_EQ(win->content->GetSelection(), at({0}));
}

TEST(TreeWalkTest, PreOrderIncludingCollapsedBranches) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "walk");
    auto* tree = new wxTreeCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTR_HIDE_ROOT);
    wxTreeItemId root = tree->AddRoot("root");
    wxTreeItemId a = tree->AppendItem(root, "a");
    wxTreeItemId a1 = tree->AppendItem(a, "a1");
    tree->AppendItem(a1, "a1x");
    tree->AppendItem(a, "a2");
    wxTreeItemId b = tree->AppendItem(root, "b");
    tree->SetItemHasChildren(b);  // a mark without children has nothing to walk into
    tree->AppendItem(root, "c");

    std::string order;
    for (wxTreeItemId item = a; item.IsOk(); item = get_next_tree_item(tree, item)) order += tree->GetItemText(item) + " ";
    EXPECT_EQ(order, "a a1 a1x a2 b c ");
    order.clear();
    for (TreeWalk walk(tree, a1); walk.item().IsOk(); walk.next()) order += tree->GetItemText(walk.item()) + " ";
    EXPECT_EQ(order, "a1 a1x a2 b c ");
    EXPECT_EQ(tree->GetItemText(get_next_tree_item(tree, root)), "a");
    frame->Destroy();
}

}  // namespace
