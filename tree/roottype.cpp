// Changing the type of an empty root between an object and an array.
#include <wx/menu.h>

#include "app/mywin.h"
#include "app/treemap.h"
#include "tree/prompts.h"

void Mywin::changerootnode(wxEvent* event) {
    if (!is_empty_document(json)) {
        inform("You can only change the base JSON type if it is empty.");
    } else if (json == qv::Value::array()) {
        json = qv::Value::object();
        inform("Base JSON is now an object.");
    } else {
        json = qv::Value::array();
        inform("Base JSON is now an array.");
    }
}

void Mywin::changetype() {
    // The previous popup's ids are never sent again.
    drop_menu_id(yib1);
    drop_menu_id(yib2);
    yib1 = menu_id(&Mywin::todict);
    yib2 = menu_id(&Mywin::tolist);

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
