// Inserting a new value: first in its container or right after the focused item,
// shown in place in the tree without a refill.
#include <algorithm>
#include <cstdint>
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

// A new item goes inside the focused item when it is expanded or marked for insertion
// inside, else after it.
bool inserts_inside(Mywin& w, const wxTreeItemId& f) { return w.content->IsExpanded(f) || w.expanded == 1; }

enum class Mode { Root, Inside, After };

// Where an insertion goes, decided from the focused item before anything changes.
struct Placement {
    Mode mode = Mode::After;
    wxTreeItemId focused;  // invalid in root mode
    qv::KeyPath target;    // the key path of the container that receives the value
    qv::Value last;        // in after mode, the focused item's own path element
};

Placement placement(Mywin& w) {
    Placement place;
    place.focused = focused_item(w.content, w.root);
    place.target = w.keys(place.focused);
    if (place.target.empty()) {
        place.mode = Mode::Root;
    } else if (inserts_inside(w, place.focused)) {
        place.mode = Mode::Inside;
    } else {
        place.last = place.target.back();
        place.target.pop_back();
    }
    return place;
}

// The item whose children show the receiving container's members or elements.
wxTreeItemId holder_item(Mywin& w, const Placement& place) {
    switch (place.mode) {
        case Mode::Root: return w.root;
        case Mode::Inside: return place.focused;
        case Mode::After: break;
    }
    return w.content->GetItemParent(place.focused);
}

// Shows the member `key` that put_member has just given `value`: a new member gets
// its item at the insertion place. A member that keeps its former place keeps its
// item, which then shows the new value; one that moved up to the insertion place gets
// a new item there, and its former item, further down, goes.
void show_member(Mywin& w, const Placement& place, const qv::Value& key, const qv::Value& value,
                 std::optional<std::size_t> former, std::size_t at) {
    if (!former) {
        w.append_dict(key, value);
        return;
    }
    const wxTreeItemId old_item = member_item(w.content, holder_item(w, place), qv::corrected(key));
    const bool kept = *former <= at;
    if (kept && old_item.IsOk()) {
        w.content->DeleteChildren(old_item);
        add_member_child(w.content, old_item, key, value);
        return;
    }
    w.append_dict(key, value);
    if (!kept && old_item.IsOk()) w.content->Delete(old_item);
}

// Asks for the new member's name and puts the member in place; false when nothing
// was changed.
bool insert_member(Mywin& w, const Placement& place, qv::Object& members, const qv::Value& value) {
    const wxString answer = w.ask("Please enter the key for this new item.");
    if (answer.empty()) return false;
    const std::string name = from_wx(answer);
    std::size_t at = 0;
    if (place.mode == Mode::After) {
        // The focused item names a member of this object while the tree agrees
        // with the document; when it does not, nothing is changed rather than
        // adding a member the tree would not show.
        if (!place.last.is_string()) return false;
        auto focused_member = members.find(place.last.as_string());
        if (focused_member == members.end()) return false;
        at = static_cast<std::size_t>(focused_member - members.begin()) + 1;
    }
    const std::optional<std::size_t> former = qv::put_member(members, at, name, value);
    show_member(w, place, qv::Value::string(name), value, former, at);
    return true;
}

// Puts the new element in place; false when nothing was changed.
bool insert_element(Mywin& w, const Placement& place, qv::Array& elements, const qv::Value& value) {
    std::size_t index = 0;
    if (place.mode == Mode::After && !elements.empty()) {
        const qv::Value& last = place.last;
        if (!last.is_integer() || !last.int_fits64() || last.as_int64() < 0) return false;
        index = std::min(static_cast<std::size_t>(last.as_int64()) + 1, elements.size());
    }
    elements.insert(elements.begin() + static_cast<std::ptrdiff_t>(index), value);
    w.append_list(qv::Value::integer(static_cast<std::int64_t>(index)), value);
    return true;
}

// Where a new element or member item goes: first under the hidden root when nothing
// is focused, first under the focused item when it is expanded or marked for
// insertion inside, else right after the focused item.
wxTreeItemId insert_placed(Mywin& w, const wxString& text, wxTreeItemData* data) {
    const wxTreeItemId f = focused_item(w.content, w.root);
    if (!f.IsOk()) return w.content->InsertItem(w.root, wxTreeItemId(), text, -1, -1, data);
    if (inserts_inside(w, f)) return w.content->InsertItem(f, wxTreeItemId(), text, -1, -1, data);
    return w.content->InsertItem(w.content->GetItemParent(f), f, text, -1, -1, data);
}

}  // namespace

void Mywin::additem(wxEvent* event) {
    const qv::Value value = which_type();
    const Placement place = placement(*this);
    qv::Value& target = qv::getFromDict(json, place.target);
    // The target is nested at level path length + 1 (the root is level 1), and a new
    // container one level below it. Past the reader's bound the document could be
    // saved but never opened again.
    if (value.is_container() && target.is_container() && place.target.size() + 2 > qv::kMaxDepth) return;

    bool inserted = false;
    if (target.is_object()) {
        inserted = insert_member(*this, place, target.as_object(), value);
    } else if (target.is_array()) {
        inserted = insert_element(*this, place, target.as_array(), value);
    }
    if (!inserted) return;
    Refresh();
    content->SetFocus();
}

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
