// Inserting a new value: first in its container or right after the focused item,
// shown in place in the tree without a refill.
#include <optional>
#include <string>
#include <utility>

#include "app/model/document.h"
#include "app/model/json.h"
#include "app/mywin.h"
#include "app/treemap.h"
#include "app/wxtext.h"
#include "tree/prompts.h"

namespace {

// The child that shows a member's value: a value item for a scalar, or an item
// without data and with the has-children mark for a container.
void add_member_child(wxTreeCtrl* tree, const wxTreeItemId& member, const qv::Value& key,
                      const qv::Value& value) {
    const wxString text = to_wx(qv::make_value(key, value));
    if (value.is_container()) {
        wxTreeItemId child = tree->InsertItem(member, wxTreeItemId(), text);
        tree->SetItemHasChildren(child);
    } else {
        tree->InsertItem(member, wxTreeItemId(), text, -1, -1, new ItemData(qv::corrected(value)));
    }
}

// The member item named `name` among the children of `parent`, one walk over them.
wxTreeItemId member_item(wxTreeCtrl* tree, const wxTreeItemId& parent, const std::string& encoded) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(parent, cookie); child.IsOk();
         child = tree->GetNextChild(parent, cookie)) {
        ItemData* d = item_data(tree, child);
        if (d && d->bytes == encoded) return child;
    }
    return wxTreeItemId();
}

enum class Mode { Root, Inside, After };

}  // namespace

void Mywin::additem(wxEvent* event) {
    qv::Value value = which_type();

    const wxTreeItemId f = focused_item(content, root);
    qv::KeyPath path = keys(f);
    Mode mode = Mode::After;
    if (path.empty()) {
        mode = Mode::Root;
    } else if (content->IsExpanded(f) || expanded == 1) {
        mode = Mode::Inside;
    }
    qv::KeyPath target_path = path;
    std::optional<qv::Value> focused_last;
    if (mode == Mode::After) {
        focused_last = path.back();
        target_path.pop_back();
    }
    qv::Value& target = qv::getFromDict(json, target_path);
    // The target is nested at level path length + 1 (the root is level 1), and a new
    // container one level below it. Past the reader's bound the document could be
    // saved but never opened again.
    if (value.is_container() && target.is_container() && target_path.size() + 2 > qv::kMaxDepth) return;

    if (target.is_object()) {
        const wxString answer = ask("Please enter the key for this new item.");
        if (answer.empty()) return;
        const std::string name = from_wx(answer);
        qv::Object& members = target.as_object();
        std::size_t at = 0;
        if (mode == Mode::After) {
            // The focused item names a member of this object while the tree agrees
            // with the document; when it does not, nothing is changed rather than
            // adding a member the tree would not show.
            if (!focused_last->is_string()) return;
            auto focused_member = members.find(focused_last->as_string());
            if (focused_member == members.end()) return;
            at = static_cast<std::size_t>(focused_member - members.begin()) + 1;
        }
        // `target` is the place in the document (the document itself for the root).
        const std::optional<std::size_t> former = qv::put_member(members, at, name, value);

        const qv::Value key = qv::Value::string(name);
        if (former && *former <= at) {
            // The member keeps its place: its item stays and shows the new value.
            const wxTreeItemId holder = mode == Mode::Root     ? root
                                        : mode == Mode::Inside ? f
                                                               : content->GetItemParent(f);
            wxTreeItemId item = member_item(content, holder, qv::corrected(key));
            if (item.IsOk()) {
                content->DeleteChildren(item);
                add_member_child(content, item, key, value);
            } else {
                append_dict(key, value);
            }
        } else if (former) {
            // The member moved up to the insertion position: a new item stands there
            // and the former one, further down, goes.
            const wxTreeItemId holder = mode == Mode::Root     ? root
                                        : mode == Mode::Inside ? f
                                                               : content->GetItemParent(f);
            wxTreeItemId old_item = member_item(content, holder, qv::corrected(key));
            append_dict(key, value);
            if (old_item.IsOk()) content->Delete(old_item);
        } else {
            append_dict(key, value);
        }
    } else if (target.is_array()) {
        qv::Array& elements = target.as_array();
        std::size_t index = 0;
        if (mode == Mode::After && !elements.empty()) {
            if (!focused_last->is_integer() || !focused_last->int_fits64() || focused_last->as_int64() < 0) return;
            index = std::min(static_cast<std::size_t>(focused_last->as_int64()) + 1, elements.size());
        }
        elements.insert(elements.begin() + static_cast<std::ptrdiff_t>(index), value);
        append_list(qv::Value::integer(static_cast<std::int64_t>(index)), value);
    } else {
        return;
    }
    Refresh();
    content->SetFocus();
}

namespace {

// Where a new element or member item goes: first under the hidden root when nothing
// is focused, first under the focused item when it is expanded or marked for
// insertion inside, else right after the focused item.
wxTreeItemId insert_placed(Mywin& w, const wxString& text, wxTreeItemData* data) {
    const wxTreeItemId f = focused_item(w.content, w.root);
    if (!f.IsOk()) return w.content->InsertItem(w.root, wxTreeItemId(), text, -1, -1, data);
    if (w.content->IsExpanded(f) || w.expanded == 1) {
        return w.content->InsertItem(f, wxTreeItemId(), text, -1, -1, data);
    }
    return w.content->InsertItem(w.content->GetItemParent(f), f, text, -1, -1, data);
}

}  // namespace

void Mywin::append_list(const qv::Value& key, const qv::Value& value) {
    wxTreeItemId item = insert_placed(*this, to_wx(qv::make_value(key, value)), new ItemData(qv::corrected(key)));
    if (value.is_container()) content->SetItemHasChildren(item);

    // Every element item after the new one moves up one place.
    renumber_after(content, item, key.as_int64() + 1);
}

void Mywin::append_dict(const qv::Value& key, const qv::Value& value) {
    wxTreeItemId item = insert_placed(*this, to_wx(key.as_string()), new ItemData(qv::corrected(key)));
    add_member_child(content, item, key, value);
}

// Appends `value` last in a container and adds its item last; kept for callers that
// add at the end rather than at the focused place.
qv::Value& Mywin::append_item(const qv::KeyPath& keys, const qv::Value* key, const qv::Value& value) {
    const wxTreeItemId f = focused_item(content, root);
    const wxString text = to_wx(qv::make_value(key ? *key : qv::Value(), value));
    auto mark = [&](const wxTreeItemId& item) {
        if (value.is_container()) content->SetItemHasChildren(item);
    };
    if (!f.IsOk()) {
        if (!key) {
            qv::Array& elements = json.as_array();
            const qv::Value index = qv::Value::integer(static_cast<std::int64_t>(elements.size()));
            elements.push_back(value);
            mark(content->AppendItem(root, text, -1, -1, new ItemData(qv::corrected(index))));
        } else {
            qv::SetInDict(json, {*key}, value);
            mark(content->AppendItem(root, text, -1, -1, new ItemData(qv::corrected(*key))));
        }
        return json;
    }
    const qv::Value name =
        key ? *key
            : qv::Value::string("Item " + std::to_string(qv::getFromDict(json, keys).size() + 1));
    qv::KeyPath place = keys;
    place.push_back(name);
    qv::Value& result = qv::SetInDict(json, place, value);
    if (content->ItemHasChildren(f)) {
        mark(content->AppendItem(f, text, -1, -1, new ItemData(qv::corrected(name))));
    } else {
        mark(content->AppendItem(content->GetItemParent(f), text));
    }
    return result;
}
