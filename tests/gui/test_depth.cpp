// Deep documents. The generic tree control recurses once per level when it paints,
// lays out and deletes items; with the 8 MB main-thread stack it overflows at about
// 39,700 levels, in the sanitizer build as in the release build (the recursion is in
// the toolkit's own library). The reader's bound sits far below that, so every depth
// it lets through is filled, refilled, searched to the bottom, swapped, printed and
// closed; one level more, or 100,000, is a decode error and changes nothing.
#include <string>

#include <wx/msgdlg.h>

#include "app/model/json.h"
#include "dialog_expect.h"
#include "tree/find.h"
#include "window_fixture.h"

using testing_support::settle;

namespace {

// `depth` containers, arrays and objects taking turns, with "deepest" innermost:
// [{"k":[{"k":...}]}]. `opener` gets the offset of the container at index `mark`.
std::string nested(std::size_t depth, std::size_t mark = 0, std::size_t* opener = nullptr) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) {
        if (i == mark && opener) *opener = text.size();
        text += i % 2 ? "{\"k\":" : "[";
    }
    text += "\"deepest\"";
    for (std::size_t i = depth; i-- > 0;) text += i % 2 ? "}" : "]";
    return text;
}

class ExpectMessage : public wxExpectModalBase<wxMessageDialog> {
public:
    explicit ExpectMessage(wxString* text) : text_(text) {}

protected:
    int OnInvoked(wxMessageDialog* dlg) const override {
        *text_ = dlg->GetMessage();
        return wxID_OK;
    }

private:
    wxString* text_;
};

class Depth : public WindowTest {
protected:
    void SetUp() override { open(); }
    // Parse of `text` through the raw screen, as the "Parse" button does.
    void parse_raw(const std::string& text) {
        win->rawcontent->SetValue(text);
        win->parsecontent(nullptr);
        settle(50);
    }
    // The last item of the tree in pre-order: the bottom of the one deep branch.
    wxTreeItemId last_item() {
        wxTreeItemId last;
        for (TreeWalk walk(win->content, win->root); walk.item().IsOk(); walk.next()) last = walk.item();
        return last;
    }
    std::size_t level(wxTreeItemId item) {
        std::size_t n = 0;
        for (; item != win->root; item = win->content->GetItemParent(item)) ++n;
        return n;
    }
};

TEST_F(Depth, DeepestDocumentIsShownSearchedPrintedAndClosed) {
    const std::string doc = nested(qv::kMaxDepth);
    parse_raw(doc);
    ASSERT_EQ(qv::write_compact(win->json), doc);

    // The root array has no item, an object element has its own item and one for
    // its member "k" whose array value has none, and the last "k" has a value item.
    wxTreeItemId deepest = last_item();
    EXPECT_EQ(text(deepest), "deepest");
    EXPECT_EQ(level(deepest), qv::kMaxDepth + 1);
    EXPECT_EQ(qv::getFromDict(win->json, win->keys(deepest, true)).as_string(), "deepest");

    // Find from the first item expands every level down to the hit and paints them.
    win->content->SelectItem(at({0}));
    win->content->SetFocus();
    settle(20);
    wxTEST_DIALOG(win->find(nullptr), wxExpectModal<mkm2>(wxString("DEEPEST")));
    EXPECT_EQ(win->content->GetSelection(), deepest);
    settle(200);

    // A refill deletes the expanded deep tree and builds it again.
    win->filljson();
    settle(50);
    EXPECT_EQ(level(last_item()), qv::kMaxDepth + 1);

    // Print Raw and Parse give the same document back.
    win->printify(nullptr);
    settle(50);
    const qv::Value before = win->json;
    win->parsecontent(nullptr);
    EXPECT_TRUE(win->json.identical(before));
    // TearDown destroys the window with the whole deep tree still in it.
}

TEST_F(Depth, DeepSubtreeMovesAndIsDeleted) {
    // Beside a sibling at the top, the deep branch may be one level less deep.
    parse_raw("[" + nested(qv::kMaxDepth - 1) + ", 2]");
    ASSERT_TRUE(win->json.is_array());
    win->content->SelectItem(at({1}));
    wxKeyEvent up(wxEVT_KEY_DOWN);
    up.m_keyCode = WXK_UP;
    up.SetControlDown(true);
    up.SetEventObject(win->content);
    win->keypress(up);
    settle(50);
    EXPECT_EQ(qv::write_compact(win->json), "[2," + nested(qv::kMaxDepth - 1) + "]");
    // Here the innermost container is an array: "deepest" is its element item.
    wxTreeItemId deepest = last_item();
    EXPECT_EQ(text(deepest), "deepest");
    EXPECT_EQ(qv::getFromDict(win->json, win->keys(deepest)).as_string(), "deepest");

    win->content->SelectItem(at({1}));
    wxKeyEvent del(wxEVT_KEY_DOWN);
    del.m_keyCode = WXK_DELETE;
    del.SetEventObject(win->content);
    win->keypress(del);
    settle(50);
    EXPECT_EQ(qv::write_compact(win->json), "[2]");
    EXPECT_EQ(top().size(), 1u);
}

TEST_F(Depth, InsertNeverBuildsADocumentTheReaderRefuses) {
    // Rows of the kind chooser.
    const long string_row = 2, array_row = 3, object_row = 4;
    struct Case {
        std::string doc;
        bool object_target;  // the innermost container is an object: a name is asked
    } cases[] = {
        // The innermost array, at the bound, focused on its element "deepest".
        {"[" + nested(qv::kMaxDepth - 1) + "]", false},
        // The innermost object, at the bound, focused on its member "k".
        {nested(qv::kMaxDepth), true},
    };
    for (const Case& c : cases) {
        parse_raw(c.doc);
        ASSERT_EQ(qv::write_compact(win->json), c.doc);
        wxTreeItemId deepest = last_item();
        const wxTreeItemId focused = c.object_target ? win->content->GetItemParent(deepest) : deepest;
        win->expanded = 0;
        for (long row : {array_row, object_row}) {
            win->content->SetFocusedItem(focused);
            // Refused before the name prompt, which would fail the test if shown.
            wxTEST_DIALOG(win->additem(nullptr), wxExpectModal<choice_d>(row));
            EXPECT_EQ(qv::write_compact(win->json), c.doc) << row;
        }
        // A scalar adds no level.
        win->content->SetFocusedItem(focused);
        if (c.object_target) {
            wxTEST_DIALOG(win->additem(nullptr), wxExpectModal<choice_d>(string_row),
                          wxExpectModal<mkm2>(wxString("s")));
        } else {
            wxTEST_DIALOG(win->additem(nullptr), wxExpectModal<choice_d>(string_row));
        }
        EXPECT_NE(qv::write_compact(win->json), c.doc);
        EXPECT_NO_THROW(qv::parse(qv::write_compact(win->json)));
    }

    // One level up a container still goes in, and makes the deepest document there is.
    const std::string doc = nested(qv::kMaxDepth - 1);
    parse_raw(doc);
    win->content->SetFocusedItem(last_item());
    wxTEST_DIALOG(win->additem(nullptr), wxExpectModal<choice_d>(array_row));
    const std::string saved = qv::write_compact(win->json);
    EXPECT_NE(saved, doc);
    EXPECT_NO_THROW(qv::parse(saved));
    EXPECT_THROW(qv::parse("[" + saved + "]"), qv::DecodeError);
}

TEST_F(Depth, DeeperDocumentsAreRefusedAtTheFirstLevelTooMany) {
    parse_raw("[1]");
    ASSERT_EQ(qv::write_compact(win->json), "[1]");
    for (std::size_t depth : {qv::kMaxDepth + 1, std::size_t{100000}}) {
        std::size_t opener = 0;
        const std::string doc = nested(depth, qv::kMaxDepth, &opener);
        wxString shown;
        win->rawcontent->SetValue(doc);
        wxTEST_DIALOG(win->parsecontent(nullptr), ExpectMessage(&shown));
        EXPECT_EQ(shown, wxString::Format("Nesting too deep, Line 1, column %zu", opener + 1)) << depth;
        EXPECT_EQ(win->rawcontent->GetInsertionPoint(), static_cast<long>(opener)) << depth;
        EXPECT_EQ(qv::write_compact(win->json), "[1]") << depth;
        ASSERT_EQ(top().size(), 1u);
        EXPECT_EQ(text(top()[0]), "1");
    }
}

}  // namespace
