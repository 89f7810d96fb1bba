// Subtree snapshots: two items exchange their texts, data and everything below them
// while the items themselves stay, so focus and selection do not move. Works on the
// tree alone; the document is never touched here.
#include <utility>
#include <vector>

#include "app/mywin.h"
#include "app/treemap.h"

namespace {

// Gives `item` the data of a snapshot.
void set_data(wxTreeCtrl* tree, const wxTreeItemId& item, const Structure& from) {
    if (from.has_data) {
        set_item_data(tree, item, from.data);
    } else {
        clear_item_data(tree, item);
    }
}

}  // namespace

std::vector<wxTreeItemId> Mywin::getkids(wxTreeCtrl* tree, const wxTreeItemId& f) {
    std::vector<wxTreeItemId> kids;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(f, cookie); child.IsOk();
         child = tree->GetNextChild(f, cookie)) {
        kids.push_back(child);
    }
    return kids;
}

// Depth first, as a recursion over the children would take it, but with a stack of
// its own: a subtree may be as deep as the reader allows.
Structure Mywin::get_structure(const wxTreeItemId& y) {
    if (!y.IsOk()) throw qv::ModelError("no item to take a snapshot of");
    auto read = [this](const wxTreeItemId& item) {
        Structure s;
        s.text = content->GetItemText(item);
        if (const ItemData* d = item_data(content, item)) {
            s.has_data = true;
            s.data = d->bytes;
        }
        return s;
    };
    struct Level {
        wxTreeItemId item;
        wxTreeItemIdValue cookie;
        wxTreeItemId next;
        Structure snap;
    };
    std::vector<Level> stack;
    auto open = [&](const wxTreeItemId& item) {
        Level level{item, nullptr, wxTreeItemId(), read(item)};
        level.next = content->GetFirstChild(item, level.cookie);
        stack.push_back(std::move(level));
    };
    open(y);
    for (;;) {
        Level& top = stack.back();
        if (top.next.IsOk()) {
            wxTreeItemId child = top.next;
            top.next = content->GetNextChild(top.item, top.cookie);
            open(child);
            continue;
        }
        Structure done = std::move(top.snap);
        stack.pop_back();
        if (stack.empty()) return done;
        stack.back().snap.children.push_back(std::move(done));
    }
}

std::pair<Structure, Structure> Mywin::getmetadata(const wxTreeItemId& f, const wxTreeItemId& n) {
    Structure first = get_structure(f);
    Structure second = get_structure(n);
    return {std::move(first), std::move(second)};
}

void Mywin::swapmetadata(const wxTreeItemId& f, const wxTreeItemId& n,
                         const std::pair<Structure, Structure>& data) {
    content->DeleteChildren(f);
    content->DeleteChildren(n);
    build_structure(n, data.first);
    build_structure(f, data.second);
    Refresh();
}

// Each new item gets its text and data, then its own children, before its next
// sibling is appended; kept on an explicit stack for deep subtrees.
void Mywin::build_structure(const wxTreeItemId& parent, const Structure& data) {
    content->SetItemText(parent, data.text);
    set_data(content, parent, data);
    struct Level {
        wxTreeItemId item;
        const Structure* snap;
        std::size_t next;
    };
    std::vector<Level> stack{{parent, &data, 0}};
    while (!stack.empty()) {
        Level& top = stack.back();
        if (top.next >= top.snap->children.size()) {
            stack.pop_back();
            continue;
        }
        const Structure& child = top.snap->children[top.next++];
        wxTreeItemId item = content->AppendItem(top.item, "");
        content->SetItemText(item, child.text);
        set_data(content, item, child);
        stack.push_back({item, &child, 0});
    }
}
