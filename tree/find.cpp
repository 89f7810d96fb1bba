// Find: Ctrl+F searches the tree or the raw text, whichever had the keyboard focus,
// forward from the current place and without regard to letter case.
#include "tree/find.h"

#include <algorithm>

#include <wx/log.h>

#include "app/model/fold.h"
#include "app/mywin.h"
#include "app/wxtext.h"

TreeWalk::TreeWalk(wxTreeCtrl* tree, const wxTreeItemId& start) : tree_(tree), current_(start) {
    if (!start.IsOk()) return;
    for (wxTreeItemId x = start, parent = tree->GetItemParent(x); parent.IsOk();
         x = parent, parent = tree->GetItemParent(x)) {
        levels_.push_back({parent, nullptr, x, false});
    }
    std::reverse(levels_.begin(), levels_.end());
}

bool TreeWalk::next() {
    if (!current_.IsOk()) return false;
    wxTreeItemIdValue cookie = nullptr;
    wxTreeItemId child = tree_->GetFirstChild(current_, cookie);
    if (child.IsOk()) {
        levels_.push_back({current_, cookie, child, true});
        current_ = child;
        return true;
    }
    while (!levels_.empty()) {
        Level& level = levels_.back();
        if (!level.positioned) {
            // The start's own levels: found once by walking up to it, never again.
            for (wxTreeItemId c = tree_->GetFirstChild(level.parent, level.cookie); c.IsOk() && c != level.child;
                 c = tree_->GetNextChild(level.parent, level.cookie)) {
            }
            level.positioned = true;
        }
        wxTreeItemId sibling = tree_->GetNextChild(level.parent, level.cookie);
        if (sibling.IsOk()) {
            level.child = sibling;
            current_ = sibling;
            return true;
        }
        levels_.pop_back();
    }
    current_ = wxTreeItemId();
    return false;
}

wxTreeItemId get_next_tree_item(wxTreeCtrl* tree, const wxTreeItemId& item) {
    TreeWalk walk(tree, item);
    walk.next();
    return walk.item();
}

search_forward_from::search_forward_from(const wxString& text, Mywin* window, wxTreeCtrl* tree)
    : folded_(qv::fold(code_points(text))), window_(window), tree_(tree) {}

wxTreeItemId search_forward_from::operator()(const wxTreeItemId& item) const {
    std::u32string text;
    for (TreeWalk walk(tree_, item); walk.item().IsOk(); walk.next()) {
        const wxString label = tree_->GetItemText(walk.item());
        bool hit;
        if constexpr (sizeof(wchar_t) == sizeof(char32_t)) {
            // The toolkit's string holds code points already: searched where it stands.
            hit = qv::folded_contains(std::wstring_view(label.wx_str(), label.length()), folded_);
        } else {
            code_points(label, text);
            hit = qv::folded_contains(text, folded_);
        }
        if (hit) return walk.item();
    }
    return wxTreeItemId();
}

void Mywin::find(wxEvent* event) {
    // Which window the search runs in is decided by the focus as the user pressed
    // Ctrl+F: on GTK the focus record can lag behind for a while after a modal
    // dialog has closed.
    wxWindow* focused = wxWindow::FindFocus();
    const wxString text = ask("What would you like to search for?", old_find);
    if (text.empty()) return;
    old_find = text;

    if (focused && focused == content) {
        const wxTreeItemId start = content->GetSelection();
        // The hidden root is the tree's current item after a fill; it is not
        // something the user has selected.
        if (!start.IsOk() || start == root) return;
        const wxTreeItemId hit = search_forward_from(text, this, content)(start);
        if (!hit.IsOk()) {
            wxLogMessage("%s", "'" + text + "' not found in tree.");
            return;
        }
        content->SelectItem(hit);
        content->EnsureVisible(hit);
        content->Expand(hit);
    } else if (focused && focused == rawcontent) {
        const std::string_view raw = rawcontent->bytes();
        const long start = rawcontent->GetInsertionPoint();
        auto hit = qv::find_in_raw(raw, start < 0 ? 0 : static_cast<std::size_t>(start), code_points(text));
        if (!hit) {
            wxLogMessage("%s", "'" + text + "' not found in text.");
            return;
        }
        rawcontent->SetFocus();
        rawcontent->SetInsertionPoint(static_cast<long>(hit->from));
        rawcontent->SetSelection(static_cast<long>(hit->from), static_cast<long>(hit->to));
    }
}
