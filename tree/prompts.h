// The modal dialogs of tree editing: the text prompt `mkm2`, the chooser of true,
// false or null `bchoice`, the chooser of a new value's kind `choice_d`, with the
// functions that show one, read its answer and destroy it, and the message box that
// tells the user what a command did or why it did nothing.
#pragma once

#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include "app/model/value.h"

// The text prompt: a caption, one field and OK and Cancel.
class mkm2 : public wxDialog {
public:
    mkm2(wxWindow* parent, const wxString& title, const wxString& caption,
         const wxString& default_value = "");
    void SetValue(const wxString& value);
    wxString GetValue() const;

    wxTextCtrl* input = nullptr;
};

// The chooser of true, false or null for the member or element `key`.
class bchoice : public wxDialog {
public:
    // `key` is a member name or an array index; `value` is true, false or null and
    // starts focused. Any other key or value throws before a window is made.
    bchoice(const qv::Value& key, const qv::Value& value);
    void endit(wxEvent* event);
    // The focused row's value, whatever is selected.
    qv::Value GetValue() const;

    wxListCtrl* types = nullptr;
};

// The chooser of the kind of a new value.
class choice_d : public wxDialog {
public:
    explicit choice_d(wxWindow* parent = nullptr);
    void endit(wxEvent* event);
    // A new value of the focused row's kind; a new container at every call.
    qv::Value GetValue() const;

    wxListCtrl* types = nullptr;
};

// Shows a `bchoice` and returns true, false or null however it was closed.
qv::Value nullprompt(const qv::Value& key, const qv::Value& value = qv::Value::boolean(true));

// Shows a `choice_d` and returns a new value of the chosen kind however it was closed.
qv::Value which_type();

// Shows `text` in a modal message box with an OK button and the information icon.
void inform(const wxString& text, const wxString& caption = "Information.");
