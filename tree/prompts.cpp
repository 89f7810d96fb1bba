// The modal dialogs of tree editing: the text prompt, the choosers and the message box.
#include "tree/prompts.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/mywin.h"
#include "app/wxtext.h"
#include "platform/display.h"

namespace {

// A dialog lives only for one call; this destroys it however the call ends.
struct DestroyDialog {
    void operator()(wxDialog* dialog) const { dialog->Destroy(); }
};
template <typename D>
using DialogPtr = std::unique_ptr<D, DestroyDialog>;

// The text of the list's focused row; the empty text when no row has the focus,
// which the choosers then map as they map any unknown text.
wxString focused_text(const wxListCtrl* types) {
    long row = types->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    return row < 0 ? wxString() : types->GetItemText(row);
}

// Gives `row` the focus, scrolls it into view and selects it.
void focus_row(wxListCtrl* types, long row) {
    types->SetItemState(row, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    types->EnsureVisible(row);
    types->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

// The toolkit's default column is narrower than the heading and some rows, and the
// default list shows fewer rows than the choosers have: the column takes the width
// of its widest text and the list the height of every row.
void show_every_row(wxListCtrl* types) {
    types->SetColumnWidth(0, wxLIST_AUTOSIZE);
    const int rows_width = types->GetColumnWidth(0);
    types->SetColumnWidth(0, wxLIST_AUTOSIZE_USEHEADER);
    const int width = std::max(rows_width, types->GetColumnWidth(0));
    types->SetColumnWidth(0, width);

    wxRect last;
    types->GetItemRect(types->GetItemCount() - 1, last);
    const wxSize frame = types->GetSize() - types->GetClientSize();
    // A few pixels to spare, so that no scroll bar appears for a rounding.
    const int spare = 4;
    types->SetMinSize(wxSize(width + frame.x + spare, last.GetBottom() + 1 + frame.y + spare));
}

// Dialogs have no parent window of their own: they open over the window that the
// toolkit makes them modal for, the main window.
void place(wxDialog* dialog) {
    platform::fit_to_display(dialog, dialog->GetParentForModalDialog());
}

long row_of(const qv::Value& value) {
    switch (value.kind()) {
        case qv::Kind::True: return 0;
        case qv::Kind::False: return 1;
        case qv::Kind::Null: return 2;
        default: throw qv::ModelError("the chooser offers only true, false and null");
    }
}

// An index is shown counted from 1, as "Item 1" for index 0; a name as it is.
wxString key_text(const qv::Value& key) {
    if (key.is_string()) return to_wx(key.as_string());
    if (key.is_integer()) {
        std::int64_t index = key.as_int64();
        std::string shown = index == std::numeric_limits<std::int64_t>::max()
                                ? "9223372036854775808"
                                : std::to_string(index + 1);
        return "Item " + to_wx(shown);
    }
    throw qv::ModelError("the chooser's key must be a member name or an index");
}

}  // namespace

mkm2::mkm2(wxWindow* parent, const wxString& title, const wxString& caption,
           const wxString& default_value)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    auto* text = new wxStaticText(this, wxID_ANY, caption);
    auto* field = new wxTextCtrl(this, wxID_ANY, "");
    field->SetInitialSize(wxSize(400, 300));
    field->SetName(title);
    field->WriteText(default_value);
    wxSizer* buttons = CreateButtonSizer(wxOK | wxCANCEL);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(text, 0, wxALL, 5);
    sizer->Add(field, 1, wxEXPAND | wxALL, 5);
    if (buttons) sizer->Add(buttons, 0, wxEXPAND | wxALL, 5);
    SetSizerAndFit(sizer);
    place(this);

    // The button row gives OK the focus; the field takes it back so that typing
    // goes into it at once.
    input = field;
    input->SetFocus();
}

void mkm2::SetValue(const wxString& value) { input->SetValue(value); }

wxString mkm2::GetValue() const { return input->GetValue(); }

bchoice::bchoice(const qv::Value& key, const qv::Value& value) {
    // Checked before any window exists, so a wrong argument leaves nothing behind.
    const long row = row_of(value);
    const wxString shown_key = key_text(key);
    Create(nullptr, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    const wxString label = "Please select what to insert for " + shown_key + ".";
    sizer->Add(new wxStaticText(this, wxID_ANY, label), 0, wxEXPAND | wxALIGN_LEFT | wxALL, 5);
    types = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    sizer->Add(types, 1, wxEXPAND | wxALIGN_LEFT | wxALL, 5);
    types->InsertColumn(0, "Please select what to insert for ~" + shown_key + ".");
    types->SetName(label);
    types->InsertItem(0, "True");
    types->InsertItem(1, "False");
    types->InsertItem(2, "Null");
    show_every_row(types);
    focus_row(types, row);
    types->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) { endit(&e); });
    if (wxSizer* buttons = CreateButtonSizer(wxOK)) sizer->Add(buttons, 0, wxEXPAND | wxALL, 5);
    SetSizerAndFit(sizer);
    place(this);
    types->SetFocus();
}

void bchoice::endit(wxEvent* event) { EndModal(1); }

qv::Value bchoice::GetValue() const {
    const wxString text = focused_text(types);
    if (text == "True") return qv::Value::boolean(true);
    if (text == "Null") return qv::Value::null();
    return qv::Value::boolean(false);
}

choice_d::choice_d(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Please select what to insert."), 0,
               wxEXPAND | wxALIGN_LEFT | wxALL, 5);
    types = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    sizer->Add(types, 1, wxEXPAND | wxALIGN_LEFT | wxALL, 5);
    types->InsertColumn(0, "Please select what to insert.");
    types->SetName("Please select what to insert.");
    const char* rows[] = {"Boolean True", "Boolean False", "String",        "Array",
                          "Object",       "Intiger",       "Floating Point"};
    for (long i = 0; i < 7; ++i) types->InsertItem(i, rows[i]);
    show_every_row(types);
    focus_row(types, 0);
    types->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) { endit(&e); });
    if (wxSizer* buttons = CreateButtonSizer(wxOK)) sizer->Add(buttons, 0, wxEXPAND | wxALL, 5);
    // The toolkit's default dialog size cuts the heading and the last rows; the
    // dialog takes the size its sizer needs.
    SetSizer(sizer);
    place(this);
    types->SetFocus();
}

void choice_d::endit(wxEvent* event) { EndModal(1); }

qv::Value choice_d::GetValue() const {
    const wxString text = focused_text(types);
    if (text == "Boolean True") return qv::Value::boolean(true);
    if (text == "Boolean False") return qv::Value::boolean(false);
    if (text == "String") return qv::Value::string("");
    if (text == "Array") return qv::Value::array();
    if (text == "Object") return qv::Value::object();
    if (text == "Intiger") return qv::Value::integer(0);
    if (text == "Floating Point") return qv::Value::floating(0.0);
    return qv::Value::null();
}

wxString Mywin::ask(const wxString& msg, const wxString& default_value, bool* untouched) {
    DialogPtr<mkm2> dialog(new mkm2(nullptr, msg, msg, default_value));
    dialog->SetName(msg);
    const wxString filled = dialog->GetValue();
    dialog->ShowModal();
    wxString answer = dialog->GetValue();
    if (untouched) *untouched = answer == filled;
    return answer;
}

qv::Value nullprompt(const qv::Value& key, const qv::Value& value) {
    DialogPtr<bchoice> dialog(new bchoice(key, value));
    dialog->ShowModal();
    return dialog->GetValue();
}

qv::Value which_type() {
    DialogPtr<choice_d> dialog(new choice_d(nullptr));
    dialog->ShowModal();
    return dialog->GetValue();
}

void inform(const wxString& text, const wxString& caption) {
    wxMessageBox(text, caption, wxOK | wxICON_INFORMATION);
}
