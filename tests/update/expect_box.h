// An expected message box for wxTEST_DIALOG: checks its text, caption, buttons and
// icon, then answers it.
#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

class ExpectBox : public wxExpectModalBase<wxMessageDialog, ExpectBox> {
public:
    // `style` as the box shows it: the buttons and the icon (a Yes/No box gets the
    // question icon from the toolkit).
    ExpectBox(std::string message, std::string caption, long style, int answer,
              std::function<void()> on_show = {})
        : message_(std::move(message)),
          caption_(std::move(caption)),
          style_(style),
          answer_(answer),
          on_show_(std::move(on_show)) {}

protected:
    int OnInvoked(wxMessageDialog* box) const override {
        EXPECT_EQ(std::string(box->GetMessage().utf8_str()), message_);
        EXPECT_EQ(std::string(box->GetCaption().utf8_str()), caption_);
        EXPECT_EQ(box->GetMessageDialogStyle() & (wxOK | wxYES_NO | wxCANCEL | wxICON_MASK), style_)
            << message_;
        if (on_show_) on_show_();
        return answer_;
    }

    wxString GetDefaultDescription() const override {
        return "message box \"" + wxString::FromUTF8(message_) + "\"";
    }

private:
    std::string message_, caption_;
    long style_;
    int answer_;
    std::function<void()> on_show_;
};

inline const std::string unable_to_download = "Unable to download update.";
constexpr long info_box = wxOK | wxICON_INFORMATION;
constexpr long yes_no_box = wxYES_NO | wxICON_QUESTION;
