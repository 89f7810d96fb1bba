// The tree's keys: the insert-inside flag, Enter and Delete, and moving a member or
// element one place among its siblings. The document changes first, then the items
// are patched in place; nothing refills the tree.
#include <string>
#include <utility>

#include "app/model/document.h"
#include "app/mywin.h"
#include "app/treemap.h"

namespace {

// Exchanges the focused member or element with its neighbour one place up (-1) or
// down (+1). Nothing focused, a value item, a scalar document's item and a move past
// either end change nothing.
void move(Mywin& w, int step) {
    wxTreeItemId f = focused_item(w.content, w.root);
    if (!f.IsOk()) return;
    qv::KeyPath path = w.keys(f);
    const qv::Value last = path.back();
    path.pop_back();
    qv::Value& parent = qv::getFromDict(w.json, path);

    std::int64_t index = 0;
    if (parent.is_array()) {
        if (!last.is_integer() || !last.int_fits64()) return;
        qv::Array& elements = parent.as_array();
        index = last.as_int64();
        const std::int64_t other = index + step;
        if (index < 0 || index >= static_cast<std::int64_t>(elements.size())) return;
        if (other < 0 || other >= static_cast<std::int64_t>(elements.size())) return;
        // In place, so this also serves when the array is the document itself.
        std::swap(elements[static_cast<std::size_t>(index)], elements[static_cast<std::size_t>(other)]);
    } else if (parent.is_object()) {
        if (!last.is_string()) return;
        qv::Object& members = parent.as_object();
        auto it = members.find(last.as_string());
        if (it == members.end()) return;
        const std::ptrdiff_t pos = it - members.begin();
        const std::ptrdiff_t other = pos + step;
        if (other < 0 || other >= static_cast<std::ptrdiff_t>(members.size())) return;
        qv::swap_members(members, static_cast<std::size_t>(std::min(pos, other)));
    } else {
        return;
    }

    wxTreeItemId n = step < 0 ? w.content->GetPrevSibling(f) : w.content->GetNextSibling(f);
    if (!n.IsOk()) return;
    auto data = w.getmetadata(f, n);
    w.swapmetadata(f, n, data);
    if (parent.is_array()) {
        // The exchange carried the indices along with the contents; each item takes
        // back the index of its own place.
        set_item_data(w.content, f, std::to_string(index));
        set_item_data(w.content, n, std::to_string(index + step));
    }
}

}  // namespace

void Mywin::keypress(wxKeyEvent& event) {
    const int code = event.GetKeyCode();
    if (code != WXK_TAB) expanded = 0;
    if (code == WXK_RETURN) {
        edit_label();
        event.Skip();
    } else if (code == WXK_DELETE) {
        delete_item();
        event.Skip();
    } else if (code == WXK_RIGHT) {
        expanded = 1;
        event.Skip();
    } else if (code == WXK_UP && event.ControlDown()) {
        move(*this, -1);
    } else if (code == WXK_DOWN && event.ControlDown()) {
        move(*this, +1);
    } else {
        event.Skip();
    }
}

void Mywin::tree_char(wxKeyEvent& event) {
    // The tree's own keys act on its current item, which after every fill is the
    // hidden root until a key or a click selects an item. '-' and '*' (the keypad's
    // arrive as the same characters) would collapse the hidden root, which the tree
    // refuses with an assertion; on it they do nothing. Every other key is the tree's.
    // The key-down cannot tell: it carries the key, not the character (Shift+8 is '*'
    // on one keyboard, Shift++ on another).
    const wxTreeItemId current = content->GetFocusedItem();
    if (current.IsOk() && current == content->GetRootItem()) {
        switch (event.GetKeyCode()) {
            case '-':
            case '*':
            case WXK_SUBTRACT:
            case WXK_MULTIPLY:
            case WXK_NUMPAD_SUBTRACT:
            case WXK_NUMPAD_MULTIPLY:
                return;
            default:
                break;
        }
    }
    event.Skip();
}

void Mywin::delete_item() {
    wxTreeItemId f = focused_item(content, root);
    if (!f.IsOk()) return;
    qv::KeyPath path = keys(f);
    {
        qv::KeyPath holder(path.begin(), path.end() - 1);
        // A value item, and the one item of a scalar document, sit in no container.
        if (!qv::getFromDict(json, holder).is_container()) return;
    }
    qv::DeleteDict(json, path);

    const qv::Value& last = path.back();
    // The element items after the removed one each move down one place.
    if (last.is_integer() && last.int_fits64()) renumber_after(content, f, last.as_int64());
    content->Delete(f);
    Refresh();
}
