// Enter on an item: renaming a member or editing a value through the text prompt.
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include <wx/msgdlg.h>

#include "app/model/convert.h"
#include "app/mywin.h"
#include "app/treemap.h"
#include "app/wxtext.h"
#include "tree/prompts.h"

namespace {

void inform(const wxString& text) { wxMessageBox(text, "Information.", wxOK | wxICON_INFORMATION); }

// Stores the new value at the write target; the empty target is the one item of a
// scalar document, whose new value becomes the document.
void write_at(qv::Value& json, const qv::KeyPath& target, qv::Value value) {
    if (target.empty()) {
        json = std::move(value);
    } else {
        qv::SetInDict(json, target, std::move(value));
    }
}

}  // namespace

void Mywin::edit_label() {
    const wxTreeItemId f = content->GetFocusedItem();
    if (!f.IsOk()) return;

    if (f == root) {
        if (is_empty_document(json)) {
            changetype();
        } else {
            inform("You can only change the base JSON type if it is empty.");
        }
        return;
    }

    const qv::KeyPath path = keys(f);
    if (path.empty()) return;
    const qv::KeyPath holder(path.begin(), path.end() - 1);
    const qv::Value* value = &qv::getFromDict(json, holder);

    qv::KeyPath target = holder;
    if (value->is_array() && path.back().is_integer()) {
        value = &qv::getFromDict(json, path);
        target = path;
    } else if (value->is_object() && path.back().is_string() &&
               value->as_object().count(path.back().as_string()) != 0) {
        const std::string oldname = path.back().as_string();
        // An answer that is still the field's own text keeps the name as it is: the
        // field may not hold the name exactly (a lone surrogate shows as U+FFFD).
        bool untouched = false;
        const wxString answer = ask("Please enter the new key.", to_wx(oldname), &untouched);
        if (untouched || answer.empty()) return;
        const std::string newname = from_wx(answer);

        // Two members under one name would keep only one of their values.
        if (!qv::rename_member(qv::getFromDict(json, holder).as_object(), oldname, newname)) {
            inform("Another item already has this key.");
            return;
        }

        content->SetItemText(f, to_wx(newname));
        set_item_data(content, f, qv::corrected(qv::Value::string(newname)));
        Refresh();
        return;
    }

    if (value->is_container()) {
        inform("List and Object types can not be changed, instead add and delete items from them.");
        return;
    }

    if (value->is_null() || value->is_bool()) {
        // The chooser names the member or array that holds the value. An element of
        // the document's own array, and the one item of a scalar document, have no
        // such holder: they are named by their own place among the root's items.
        qv::Value key;
        if (path.size() >= 2) {
            key = path[path.size() - 2];
        } else if (path.back().is_integer() && json.is_array()) {
            key = path.back();
        } else {
            key = qv::Value::integer(0);
        }
        qv::Value chosen = nullprompt(key, *value);
        const wxString text = to_wx(qv::make_value(qv::Value(), chosen));
        write_at(json, target, std::move(chosen));
        content->SetItemText(f, text);
    } else if (value->is_string()) {
        // An answer that is still the field's own text keeps the value as it is: the
        // field may not hold the string exactly (it cuts at a NUL).
        bool untouched = false;
        const wxString answer =
            ask("Please enter the new value for this item.", to_wx(value->as_string()), &untouched);
        if (!untouched) {
            qv::Value typed = qv::Value::string(from_wx(answer));
            const wxString text = to_wx(qv::make_value(qv::Value(), typed));
            write_at(json, target, std::move(typed));
            content->SetItemText(f, text);
        }
    } else {
        const bool integer = value->is_integer();
        bool untouched = false;
        const wxString answer =
            ask("Please enter the new value for this item.", to_wx(qv::plain_text(*value)), &untouched);
        if (!untouched) {
            const std::string typed = from_wx(answer);
            std::optional<qv::Value> converted;
            if (integer) {
                converted = qv::to_integer(typed);
            } else if (std::optional<double> d = qv::to_float(typed)) {
                // No JSON text can hold an infinity or a NaN: the document could no
                // longer be saved or printed.
                if (std::isfinite(*d)) converted = qv::Value::floating(*d);
            }
            const wxString refusal = integer ? "This is not a valid int." : "This is not a valid float.";
            if (!converted) {
                inform(refusal);
                return;
            }
            try {
                const wxString text = to_wx(qv::make_value(qv::Value(), *converted));
                write_at(json, target, std::move(*converted));
                content->SetItemText(f, text);
            } catch (const std::exception&) {
                inform(refusal);
                return;
            }
        }
    }

    Refresh();
    content->SetFocus();
}
