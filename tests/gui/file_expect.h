// Answers a file dialog in a test: records its message, sets the chosen folder and
// name the way a user's choice does, and closes it with `id`.
#pragma once

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/testing.h>

class ExpectFileDialog : public wxExpectModalBase<wxFileDialog> {
public:
    ExpectFileDialog(const wxString& path, int id = wxID_OK, wxString* message = nullptr)
        : path_(path), id_(id), message_(message) {}

protected:
    int OnInvoked(wxFileDialog* dlg) const override {
        if (message_) *message_ = dlg->GetMessage();
        if (!path_.empty()) {
            wxFileName name(path_);
            dlg->SetDirectory(name.GetPath());
            dlg->SetFilename(name.GetFullName());
            dlg->SetPath(path_);
        }
        return id_;
    }

private:
    wxString path_;
    int id_;
    wxString* message_;
};
