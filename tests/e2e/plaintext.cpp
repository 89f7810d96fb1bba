// A frame holding one plain multi-line text control, made as the raw screen's text
// would be with the toolkit's own text control: the end-to-end runs press the same
// keys here and in the editor's raw text and compare what each one typed.
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace {

class PlainTextApp : public wxApp {
public:
    bool OnInit() override {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Plain text.", wxDefaultPosition, wxSize(400, 300));
        auto* text = new wxTextCtrl(frame, wxID_ANY, "", wxDefaultPosition, wxSize(380, 280),
                                    wxTE_MULTILINE | wxHSCROLL);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(text, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        text->SetFocus();
        return true;
    }
};

}  // namespace

wxIMPLEMENT_APP(PlainTextApp);
