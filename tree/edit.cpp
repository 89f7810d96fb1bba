// Enter on an item: renaming a member or editing a value through the text prompt.
#include <cmath>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "app/model/convert.h"
#include "app/mywin.h"
#include "app/treemap.h"
#include "app/wxtext.h"
#include "tree/prompts.h"

namespace {

// What Enter on an item with the key path `path` changes.
struct Edit {
    // The element itself for an element item; for any other item the value that holds
    // it (the object of a member item, the member's value for a value item).
    const qv::Value* value = nullptr;
    // Where a new value is written: the element's own path, or the path less its last
    // element, which for the one item of a scalar document is empty.
    qv::KeyPath target;
    bool rename = false;  // the item is a member item: Enter renames the member
};

Edit edit_of(const qv::Value& json, const qv::KeyPath& path) {
    Edit edit;
    edit.target = qv::KeyPath(path.begin(), path.end() - 1);
    edit.value = &qv::getFromDict(json, edit.target);
    const qv::Value& last = path.back();
    if (edit.value->is_array() && last.is_integer()) {
        edit.value = &qv::getFromDict(json, path);
        edit.target = path;
    } else if (edit.value->is_object() && last.is_string()) {
        edit.rename = edit.value->as_object().count(last.as_string()) != 0;
    }
    return edit;
}

// Enter on the hidden root: an empty document may change its kind, no other.
void edit_root(Mywin& w) {
    if (is_empty_document(w.json)) {
        w.changetype();
    } else {
        inform("You can only change the base JSON type if it is empty.");
    }
}

// Renames the member that the item `f` with the key path `path` shows.
void rename(Mywin& w, const wxTreeItemId& f, const qv::KeyPath& path) {
    const std::string oldname = path.back().as_string();
    // An answer that is still the field's own text keeps the name as it is: the
    // field may not hold the name exactly (a lone surrogate shows as U+FFFD).
    bool untouched = false;
    const wxString answer = w.ask("Please enter the new key.", to_wx(oldname), &untouched);
    if (untouched || answer.empty()) return;
    const std::string newname = from_wx(answer);

    // Two members under one name would keep only one of their values.
    const qv::KeyPath holder(path.begin(), path.end() - 1);
    if (!qv::rename_member(qv::getFromDict(w.json, holder).as_object(), oldname, newname)) {
        inform("Another item already has this key.");
        return;
    }
    w.content->SetItemText(f, to_wx(newname));
    set_item_data(w.content, f, qv::corrected(qv::Value::string(newname)));
    w.Refresh();
}

// Stores `value` at the write target and shows it as the item's text. The empty
// target is the one item of a scalar document, whose new value becomes the document.
void put_value(Mywin& w, const wxTreeItemId& f, const qv::KeyPath& target, qv::Value value) {
    const wxString text = to_wx(qv::make_value(qv::Value(), value));
    if (target.empty()) {
        w.json = std::move(value);
    } else {
        qv::SetInDict(w.json, target, std::move(value));
    }
    w.content->SetItemText(f, text);
}

// The key the true/false/null chooser is labelled with: the member or array that
// holds the value. An element of the document's own array, and the one item of a
// scalar document, have no such holder: they are named by their own place among
// the root's items.
qv::Value chooser_key(const qv::Value& json, const qv::KeyPath& path) {
    if (path.size() >= 2) return path[path.size() - 2];
    if (path.back().is_integer() && json.is_array()) return path.back();
    return qv::Value::integer(0);
}

void choose_value(Mywin& w, const wxTreeItemId& f, const qv::KeyPath& path, const Edit& edit) {
    put_value(w, f, edit.target, nullprompt(chooser_key(w.json, path), *edit.value));
}

void type_string(Mywin& w, const wxTreeItemId& f, const Edit& edit) {
    // An answer that is still the field's own text keeps the value as it is: the
    // field may not hold the string exactly (it cuts at a NUL).
    bool untouched = false;
    const wxString answer =
        w.ask("Please enter the new value for this item.", to_wx(edit.value->as_string()), &untouched);
    if (!untouched) put_value(w, f, edit.target, qv::Value::string(from_wx(answer)));
}

// The typed text as a number of the kind of `old`, or none.
std::optional<qv::Value> typed_number(const qv::Value& old, const std::string& typed) {
    if (old.is_integer()) return qv::to_integer(typed);
    const std::optional<double> d = qv::to_float(typed);
    // No JSON text can hold an infinity or a NaN: the document could no longer be
    // saved or printed.
    if (!d || !std::isfinite(*d)) return std::nullopt;
    return qv::Value::floating(*d);
}

// False when the answer was refused, which ends the command where it stands.
bool type_number(Mywin& w, const wxTreeItemId& f, const Edit& edit) {
    const bool integer = edit.value->is_integer();
    bool untouched = false;
    const wxString answer =
        w.ask("Please enter the new value for this item.", to_wx(qv::plain_text(*edit.value)), &untouched);
    if (untouched) return true;
    const wxString refusal = integer ? "This is not a valid int." : "This is not a valid float.";
    std::optional<qv::Value> converted = typed_number(*edit.value, from_wx(answer));
    if (!converted) {
        inform(refusal);
        return false;
    }
    try {
        put_value(w, f, edit.target, std::move(*converted));
    } catch (const std::exception&) {
        inform(refusal);
        return false;
    }
    return true;
}

}  // namespace

void Mywin::edit_label() {
    const wxTreeItemId f = content->GetFocusedItem();
    if (!f.IsOk()) return;
    if (f == root) {
        edit_root(*this);
        return;
    }
    const qv::KeyPath path = keys(f);
    if (path.empty()) return;
    const Edit edit = edit_of(json, path);
    if (edit.rename) {
        rename(*this, f, path);
        return;
    }
    if (edit.value->is_container()) {
        inform("List and Object types can not be changed, instead add and delete items from them.");
        return;
    }
    if (edit.value->is_null() || edit.value->is_bool()) {
        choose_value(*this, f, path, edit);
    } else if (edit.value->is_string()) {
        type_string(*this, f, edit);
    } else if (!type_number(*this, f, edit)) {
        return;
    }
    Refresh();
    content->SetFocus();
}
