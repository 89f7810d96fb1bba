#include "app/treemap.h"

#include <algorithm>
#include <vector>

#include "app/core/document.h"
#include "app/core/json.h"
#include "app/mywin.h"
#include "app/wxtext.h"

namespace {

wxTreeItemId append(wxTreeCtrl* tree, const wxTreeItemId& parent, const wxString& text, std::string data) {
    return tree->AppendItem(parent, text, -1, -1, new ItemData(std::move(data)));
}

// One container whose items are being appended: the walk keeps these on a stack of
// its own so that deep documents cannot overflow the call stack.
struct Pending {
    wxTreeItemId parent;
    const qv::Value* container;
    std::size_t next = 0;
};

}  // namespace

void create_tree_from_json(const wxTreeItemId& parent, const qv::Value& data, wxTreeCtrl* tree) {
    if (data.is_scalar()) {
        append(tree, parent, to_wx(qv::plain_text(data)), qv::corrected(data));
        return;
    }
    std::vector<Pending> stack;
    stack.push_back({parent, &data});
    while (!stack.empty()) {
        Pending& top = stack.back();
        const qv::Value& c = *top.container;
        if (top.next >= c.size()) {
            stack.pop_back();
            continue;
        }
        const std::size_t i = top.next++;
        const wxTreeItemId where = top.parent;  // `top` may move when the stack grows
        if (c.is_object()) {
            const auto& member = *(c.as_object().begin() + static_cast<std::ptrdiff_t>(i));
            const qv::Value& value = member.second;
            wxTreeItemId item = append(tree, where, to_wx(member.first), qv::write_string_compact(member.first));
            if (value.is_scalar()) {
                append(tree, item, to_wx(qv::plain_text(value)), qv::corrected(value));
            } else {
                stack.push_back({item, &value});
            }
        } else {
            const qv::Value& e = c.as_array()[i];
            std::string index = std::to_string(i);
            if (e.is_array()) {
                stack.push_back({append(tree, where, "List Node:", std::move(index)), &e});
            } else if (e.is_object()) {
                stack.push_back({append(tree, where, "Object Node:", std::move(index)), &e});
            } else {
                append(tree, where, to_wx(qv::plain_text(e)), std::move(index));
            }
        }
    }
}

void Mywin::filljson() {
    content->DeleteAllItems();
    root = content->AddRoot("JSON.");
    create_tree_from_json(root, json, content);
    Refresh();
}

std::vector<wxTreeItemId> Mywin::get_children(const wxTreeItemId& c) { return getkids(content, c); }

qv::KeyPath Mywin::keys(const wxTreeItemId& f, bool kf) {
    qv::KeyPath path;
    if (!f.IsOk() || f == root) return path;
    for (wxTreeItemId item = f; item != root; item = content->GetItemParent(item)) {
        if (!item.IsOk()) throw qv::ModelError("the item is not in the tree");
        auto* data = dynamic_cast<ItemData*>(content->GetItemData(item));
        if (!data) throw qv::ModelError("the item carries no data");
        path.push_back(qv::uncorrected(data->bytes));
    }
    std::reverse(path.begin(), path.end());
    if (kf) path.pop_back();
    return path;
}
