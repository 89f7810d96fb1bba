// Where the windows go and how big they are: every screen and dialog lies inside the
// display's work area whatever the document, the tree has a size of its own, and the
// tree and the raw text take the room when the window grows.
#include <string>

#include <wx/button.h>
#include <wx/stattext.h>

#include "dialog_expect.h"
#include "platform/display.h"
#include "support/gtk_messages.h"
#include "tree/prompts.h"
#include "window_fixture.h"

using testing_support::settle;

namespace {

std::string array_of(int n) {
    std::string t = "[";
    for (int i = 0; i < n; ++i) t += (i ? "," : "") + std::to_string(i);
    return t + "]";
}

struct Document {
    const char* what;
    std::string text;
    bool expand_first = false;  // expand the first item under the root
};

const Document documents[] = {
    {"0 rows", "[]"},
    {"1 row", R"({"a": 1})"},
    {"300 rows", array_of(300)},
    {"5000 rows", array_of(5000)},
    {"a 2000-row member expanded", R"({"m": )" + array_of(2000) + R"(, "n": 1})", true},
};

// The centre of `r`, in screen coordinates.
wxPoint centre(const wxRect& r) { return wxPoint(r.x + r.width / 2, r.y + r.height / 2); }

::testing::AssertionResult inside(const wxRect& outer, const wxRect& inner) {
    if (outer.Contains(inner)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << inner.x << "," << inner.y << " " << inner.width << "x" << inner.height
           << ") is not inside (" << outer.x << "," << outer.y << " " << outer.width << "x"
           << outer.height << ")";
}

// Every control of `panel` lies within it, and the labels and buttons have at least
// the size their texts need.
void expect_all_visible(wxWindow* panel, const std::string& what) {
    const wxRect room(panel->GetClientSize());
    for (wxWindow* child : panel->GetChildren()) {
        if (!child->IsShown()) continue;
        EXPECT_TRUE(inside(room, child->GetRect())) << what << ": " << child->GetName();
        if (dynamic_cast<wxButton*>(child) || dynamic_cast<wxStaticText*>(child)) {
            EXPECT_GE(child->GetSize().x, child->GetBestSize().x) << what << ": " << child->GetName();
            EXPECT_GE(child->GetSize().y, child->GetBestSize().y) << what << ": " << child->GetName();
        }
    }
}

class Layout : public WindowTest {
protected:
    // The window lies inside its display's work area, centred there, and shows all
    // of the panel.
    void expect_placed(wxPanel* shown, const std::string& what) {
        settle(60);
        const wxRect area = platform::work_area(win);
        const wxRect rect = win->GetScreenRect();
        EXPECT_TRUE(inside(area, rect)) << what;
        EXPECT_NEAR(centre(rect).x, centre(area).x, 1) << what;
        EXPECT_NEAR(centre(rect).y, centre(area).y, 1) << what;
        EXPECT_TRUE(inside(wxRect(win->GetClientSize()), shown->GetRect())) << what;
        expect_all_visible(shown, what);
    }

    wxButton* button(wxWindow* panel, const wxString& label) {
        for (wxWindow* child : panel->GetChildren()) {
            auto* b = dynamic_cast<wxButton*>(child);
            if (b && b->GetLabel() == label) return b;
        }
        return nullptr;
    }
};

TEST_F(Layout, EveryScreenFitsTheDisplayWhateverTheDocument) {
    testing_support::GtkMessages gtk;
    // Without a start text the tree screen is the first one shown.
    open();
    expect_placed(win->panel, "no start text");
    EXPECT_EQ(win->content->GetSize(), Mywin::tree_size);
    win->Destroy();
    settle(20);

    for (const Document& doc : documents) {
        // The start text goes through the raw screen, the parse and the tree screen.
        open(doc.text);
        ASSERT_TRUE(win->rawpanel->IsShown()) << doc.what;
        expect_placed(win->rawpanel, doc.what + std::string(", start"));
        if (doc.expand_first) win->content->Expand(top().at(0));

        win->screen1(nullptr);
        expect_placed(win->panel, doc.what + std::string(", tree screen"));
        EXPECT_EQ(win->content->GetSize(), Mywin::tree_size) << doc.what;
        // The tree shows as many rows as fit and scrolls for the rest.
        if (top().size() > 100 || doc.expand_first) {
            EXPECT_FALSE(win->content->IsVisible(win->content->GetLastChild(win->root))) << doc.what;
        }

        win->options(nullptr);
        expect_placed(win->optionspanel, doc.what + std::string(", options screen"));

        win->screen2(nullptr);
        expect_placed(win->rawpanel, doc.what + std::string(", raw screen"));
        // The test display is big enough for the raw text's own size.
        EXPECT_EQ(win->rawcontent->GetSize(), wxSize(900, 900)) << doc.what;
        wxButton* parse = button(win->rawpanel, "Parse");
        ASSERT_NE(parse, nullptr);
        EXPECT_EQ(parse->GetSize(), parse->GetBestSize()) << doc.what;

        win->screen1(nullptr);
        expect_placed(win->panel, doc.what + std::string(", tree screen again"));
        EXPECT_EQ(win->content->GetSize(), Mywin::tree_size) << doc.what;
        win->Destroy();
        settle(20);
    }
    EXPECT_TRUE(gtk.messages.empty()) << gtk.messages.front();
}

TEST_F(Layout, TheTreeAndTheRawTextTakeTheRoomOfAGrowingWindow) {
    open(array_of(300));
    const wxSize more(300, 200);

    win->screen1(nullptr);
    settle(60);
    std::vector<std::pair<wxWindow*, wxSize>> fixed;
    for (wxWindow* child : win->panel->GetChildren())
        if (child != win->content) fixed.emplace_back(child, child->GetSize());
    const wxSize tree = win->content->GetSize();
    win->SetSize(win->GetSize() + more);
    settle(60);
    EXPECT_EQ(win->content->GetSize(), tree + more);
    for (const auto& [child, size] : fixed) EXPECT_EQ(child->GetSize(), size) << child->GetName();
    expect_all_visible(win->panel, "grown tree screen");

    // A switch fits the window to the screen again.
    win->screen2(nullptr);
    settle(60);
    const wxSize text = win->rawcontent->GetSize();
    wxButton* parse = button(win->rawpanel, "Parse");
    const wxSize parse_size = parse->GetSize();
    win->SetSize(win->GetSize() + more);
    settle(60);
    EXPECT_EQ(win->rawcontent->GetSize(), text + more);
    EXPECT_EQ(parse->GetSize(), parse_size);
    expect_all_visible(win->rawpanel, "grown raw screen");

    win->screen1(nullptr);
    settle(60);
    EXPECT_EQ(win->content->GetSize(), tree);
}

// The choosers show their heading, every row and their label uncut, over the main
// window; so does the text prompt.
TEST_F(Layout, DialogsShowEveryTextOverTheMainWindow) {
    open();
    settle(60);
    testing_support::GtkMessages gtk;
    const wxRect main_rect = win->GetScreenRect();
    const wxRect area = platform::work_area(win);

    auto check = [&](wxDialog* dialog, wxListCtrl* types, const wxString& heading, const std::string& what) {
        dialog->Show();
        settle(60);
        const wxRect rect = dialog->GetScreenRect();
        EXPECT_TRUE(inside(area, rect)) << what;
        EXPECT_NEAR(centre(rect).x, centre(main_rect).x, 1) << what;
        EXPECT_NEAR(centre(rect).y, centre(main_rect).y, 1) << what;
        expect_all_visible(dialog, what);
        if (types) {
            EXPECT_GE(types->GetCountPerPage(), types->GetItemCount()) << what;
            const int column = types->GetColumnWidth(0);
            EXPECT_GE(column, types->GetTextExtent(heading).x) << what;
            for (long i = 0; i < types->GetItemCount(); ++i)
                EXPECT_GE(column, types->GetTextExtent(types->GetItemText(i)).x) << what << " row " << i;
            EXPECT_LE(column, types->GetClientSize().x) << what;
            wxRect last;
            ASSERT_TRUE(types->GetItemRect(types->GetItemCount() - 1, last));
            EXPECT_LE(last.GetBottom(), types->GetClientSize().y) << what;
        }
        dialog->Destroy();
        settle(20);
    };

    auto* kinds = new choice_d(nullptr);
    check(kinds, kinds->types, "Please select what to insert.", "choice_d");
    struct Key {
        qv::Value key;
        const char* heading;
    } keys[] = {
        {qv::Value::integer(0), "Please select what to insert for ~Item 1."},
        {qv::Value::string("a somewhat longer member name"),
         "Please select what to insert for ~a somewhat longer member name."},
    };
    for (const Key& k : keys) {
        auto* b = new bchoice(k.key, qv::Value::null());
        check(b, b->types, k.heading, k.heading);
    }
    check(new mkm2(nullptr, "What would you like to search for?", "What would you like to search for?"),
          nullptr, "", "mkm2");
    EXPECT_TRUE(gtk.messages.empty()) << gtk.messages.front();
}

}  // namespace
