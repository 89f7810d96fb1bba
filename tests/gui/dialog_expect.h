// Answers the value dialogs and message boxes in a test: each expectation records
// what the dialog showed, types an answer into the prompt's field or moves the
// chooser's focused row, and closes the dialog with the given code.
#pragma once

#include <optional>
#include <vector>

#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/testing.h>

#include "tree/prompts.h"

namespace dialog_expect {

// The label of the first static text among the dialog's children.
inline wxString caption_of(wxWindow* dlg) {
    for (wxWindow* child : dlg->GetChildren()) {
        if (auto* text = dynamic_cast<wxStaticText*>(child)) return text->GetLabel();
    }
    return "<no caption>";
}

struct PromptSeen {
    wxString title, caption, name, field_name, value;
    bool field_focused = false;
};

struct ChooserSeen {
    wxString title, label, heading, list_name;
    std::vector<wxString> rows;
    long focused = -1, selected = -1;
    bool list_focused = false;
};

}  // namespace dialog_expect

// The text prompt: `answer` replaces the field's text unless it is absent.
template <>
class wxExpectModal<mkm2> : public wxExpectModalBase<mkm2> {
public:
    explicit wxExpectModal(std::optional<wxString> answer = std::nullopt, int id = wxID_OK,
                           dialog_expect::PromptSeen* seen = nullptr)
        : answer_(std::move(answer)), id_(id), seen_(seen) {}

protected:
    int OnInvoked(mkm2* dlg) const override {
        if (seen_) {
            seen_->title = dlg->GetTitle();
            seen_->caption = dialog_expect::caption_of(dlg);
            seen_->name = dlg->GetName();
            seen_->field_name = dlg->input->GetName();
            seen_->value = dlg->GetValue();
            seen_->field_focused = wxWindow::FindFocus() == dlg->input;
        }
        if (answer_) dlg->SetValue(*answer_);
        return id_;
    }

private:
    std::optional<wxString> answer_;
    int id_;
    dialog_expect::PromptSeen* seen_;
};

namespace dialog_expect {

// The two choosers: `focus_row` moves the keyboard focus to that row without
// selecting it, as Ctrl with an arrow key does.
template <typename T>
class ExpectChooser : public wxExpectModalBase<T> {
public:
    explicit ExpectChooser(std::optional<long> focus_row, int id, ChooserSeen* seen)
        : focus_row_(focus_row), id_(id), seen_(seen) {}

protected:
    int OnInvoked(T* dlg) const override {
        wxListCtrl* list = dlg->types;
        if (seen_) {
            seen_->title = dlg->GetTitle();
            seen_->label = caption_of(dlg);
            wxListItem column;
            column.SetMask(wxLIST_MASK_TEXT);
            list->GetColumn(0, column);
            seen_->heading = column.GetText();
            seen_->list_name = list->GetName();
            seen_->rows.clear();
            for (long i = 0; i < list->GetItemCount(); ++i) seen_->rows.push_back(list->GetItemText(i));
            seen_->focused = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
            seen_->selected = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
            seen_->list_focused = wxWindow::FindFocus() == list;
        }
        if (focus_row_) list->SetItemState(*focus_row_, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
        return id_;
    }

private:
    std::optional<long> focus_row_;
    int id_;
    ChooserSeen* seen_;
};

}  // namespace dialog_expect

template <>
class wxExpectModal<bchoice> : public dialog_expect::ExpectChooser<bchoice> {
public:
    explicit wxExpectModal(std::optional<long> focus_row = std::nullopt, int id = wxID_OK,
                           dialog_expect::ChooserSeen* seen = nullptr)
        : ExpectChooser(focus_row, id, seen) {}
};

template <>
class wxExpectModal<choice_d> : public dialog_expect::ExpectChooser<choice_d> {
public:
    explicit wxExpectModal(std::optional<long> focus_row = std::nullopt, int id = wxID_OK,
                           dialog_expect::ChooserSeen* seen = nullptr)
        : ExpectChooser(focus_row, id, seen) {}
};

namespace dialog_expect {

// A message box with exactly this text and caption, closed with OK.
class ExpectInfo : public wxExpectModalBase<wxMessageDialog, ExpectInfo> {
public:
    ExpectInfo(const wxString& message, const wxString& caption = "Information.")
        : message_(message), caption_(caption) {}

protected:
    int OnInvoked(wxMessageDialog* dlg) const override {
        EXPECT_EQ(dlg->GetMessage(), message_);
        EXPECT_EQ(dlg->GetTitle(), caption_);
        EXPECT_TRUE(dlg->GetMessageDialogStyle() & wxICON_INFORMATION) << message_;
        return wxID_OK;
    }

private:
    wxString message_, caption_;
};

}  // namespace dialog_expect
