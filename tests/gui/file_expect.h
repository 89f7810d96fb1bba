// Answers the file dialogs and the save confirmation in a test.
#pragma once

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

// Records the dialog's message and style, sets the chosen folder and name the way a
// user's choice does, and closes it with `id`. A dialog that is never shown has no
// path on GTK, only that folder and name; what a real dialog gives is checked by the
// end-to-end run of the dialogs.
class ExpectFileDialog : public wxExpectModalBase<wxFileDialog> {
public:
    ExpectFileDialog(const wxString& path, int id = wxID_OK, wxString* message = nullptr, long* style = nullptr)
        : path_(path), id_(id), message_(message), style_(style) {}

protected:
    int OnInvoked(wxFileDialog* dlg) const override {
        if (message_) *message_ = dlg->GetMessage();
        if (style_) *style_ = dlg->GetWindowStyle();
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
    long* style_;
};

// Expects the confirmation that Save shows.
class ExpectSaved : public wxExpectModalBase<wxMessageDialog> {
protected:
    int OnInvoked(wxMessageDialog* dlg) const override {
        EXPECT_EQ(dlg->GetMessage(), "File Saved!");
        EXPECT_EQ(dlg->GetTitle(), "Great!");
        return wxID_OK;
    }
};
