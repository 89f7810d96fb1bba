#include <wx/menu.h>
#include <wx/msgdlg.h>

#include "app/mywin.h"

namespace {

void inform(const wxString& text, const wxString& caption) {
    wxMessageBox(text, caption, wxOK | wxICON_INFORMATION);
}

// Only an empty container may change its kind: a scalar root (the empty string, 0,
// false, null) holds a value and is refused like any other filled document.
bool is_empty_document(const qv::Value& json) {
    return json == qv::Value::array() || json == qv::Value::object();
}

}  // namespace

void Mywin::changerootnode(wxEvent* event) {
    if (!is_empty_document(json)) {
        inform("You can only change the base JSON type if it is empty.", "Information.");
    } else if (json == qv::Value::array()) {
        json = qv::Value::object();
        inform("Base JSON is now an object.", "Information.");
    } else {
        json = qv::Value::array();
        inform("Base JSON is now an array.", "Information.");
    }
}

void Mywin::changetype() {
    yib1 = wxWindow::NewControlId();
    yib2 = wxWindow::NewControlId();
    bind_guarded(this, wxEVT_MENU, [this](wxCommandEvent& e) { todict(&e); }, yib1);
    bind_guarded(this, wxEVT_MENU, [this](wxCommandEvent& e) { tolist(&e); }, yib2);

    wxMenu menu;
    menu.Append(yib1, "Change to object.");
    menu.Append(yib2, "Change to array.");
    if (popup_menu) {
        popup_menu(&menu);
    } else {
        PopupMenu(&menu);
    }
}

void Mywin::todict(wxEvent* event) {
    json = qv::Value::object();
    inform("Base type is now object.", "Done!");
}

void Mywin::tolist(wxEvent* event) {
    json = qv::Value::array();
    inform("Base type is now array.", "Done!");
}
