// The raw screen: its layout, Print Raw, Parse and the start-up parse of the start text.
#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/model/json.h"
#include "app/model/rawpos.h"
#include "app/mywin.h"
#include "app/wxtext.h"

void Mywin::rawscreen() {
    wxBoxSizer* hbox = nullptr;
    rawpanel = new_screen(hbox, true);
    // The raw text alone grows with the window; the label and the button keep the
    // size their texts need.
    const int fixed = wxALIGN_LEFT | wxALL;

    auto* label = new wxStaticText(rawpanel, wxID_ANY, "JSON File content.");
    hbox->Add(label, 0, fixed, 5);

    rawcontent = new RawText(rawpanel, wxID_ANY, wxSize(900, 900));
    rawcontent->SetName("JSON File Content");
    hbox->Add(rawcontent, 1, wxEXPAND | wxALIGN_LEFT | wxALL, 5);

    auto* parse = new wxButton(rawpanel, wxID_ANY, "Parse");
    bind_guarded(parse, wxEVT_BUTTON, [this](wxCommandEvent& e) { parsecontent(&e); });
    hbox->Add(parse, 0, fixed, 5);
}

void Mywin::printify(wxEvent* event) {
    const int spaces = indent->GetValue();
    // A document the writer refuses (a non-finite number) throws here, before the
    // raw text is touched.
    std::string printed = spaces == 0 ? qv::write_compact(json) : qv::write_indented(json, spaces);
    // The control must get LF line breaks only; the writer's own are LF already, so
    // the text is copied only when it does hold a CR LF.
    if (printed.find("\r\n") != std::string::npos) {
        std::string text;
        text.reserve(printed.size());
        for (std::size_t i = 0; i < printed.size(); ++i) {
            if (printed[i] == '\r' && i + 1 < printed.size() && printed[i + 1] == '\n') continue;
            text.push_back(printed[i]);
        }
        printed.swap(text);
    }
    rawcontent->Clear();
    rawcontent->set_bytes(printed);
    Refresh();
    screen2(nullptr);
}

void Mywin::parsecontent(wxEvent* event) {
    parse_into_document(rawcontent->bytes());
}

void Mywin::start_parse(const StartText& raw) {
    // A file's own bytes are what the document must hold: the raw text shows a bad
    // byte as a replacement character (one per byte, so an error's position still
    // lands on the right character there), and parsing that text would accept it.
    if (raw.from_file) {
        parse_into_document(raw.bytes);
    } else {
        parsecontent(nullptr);
    }
}

void Mywin::parse_into_document(std::string_view utf8) {
    qv::Value parsed;
    try {
        parsed = qv::parse(utf8);
    } catch (const qv::DecodeError& e) {
        try {
            const std::string_view text = rawcontent->bytes();
            rawcontent->SetInsertionPoint(
                static_cast<long>(qv::control_position(text, qv::raw_position(text, e.pos))));
        } catch (...) {
            // Placing the caret is a help only; the message still follows.
        }
        wxMessageBox(to_wx(e.msg) + ", Line " + wxString::Format("%zu", e.lineno) + ", column " +
                         wxString::Format("%zu", e.colno),
                     "Information.", wxOK | wxICON_INFORMATION, nullptr);
        return;
    }
    json = std::move(parsed);
    start_file_unparsed = false;
    filljson();
    screen1(nullptr);
}
