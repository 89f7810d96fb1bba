// The options screen: the indentation field and its write to the settings file.
#include <filesystem>
#include <system_error>

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/startup/settings.h"
#include "app/startup/wxg.h"
#include "app/mywin.h"
#include "platform/host.h"

void Mywin::optionsscreen() {
    wxBoxSizer* hbox = nullptr;
    optionspanel = new_screen(hbox, false);
    const int flags = wxEXPAND | wxALIGN_LEFT | wxALL;

    auto* label = new wxStaticText(optionspanel, wxID_ANY, "Indentation,.");
    hbox->Add(label, 0, flags, 5);

    indent = new wxSpinCtrl(optionspanel, wxID_ANY, "0", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 10);
    indent->SetName("indentation");
    // The start value is no change by the user: it is set before the handler is
    // bound, so it writes nothing.
    indent->SetValue(wxg::indent);
    bind_guarded(indent, wxEVT_SPINCTRL, [this](wxSpinEvent& e) { save_settings(&e); });
    hbox->Add(indent, 0, flags, 5);
}

void Mywin::save_settings(wxEvent* event) {
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    // Without a readable working directory the local name is looked up relative to
    // it all the same, as the process itself would.
    std::string working_dir = ec ? std::string() : cwd.string();
    settings::save_indent(working_dir, platform::home_folder(), indent->GetValue());
}
