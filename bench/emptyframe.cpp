// The start-up floors. Alone: the least a toolkit program does to show a window, an
// empty frame of the main window's size. With "screens": the toolkit work the editor's
// start cannot leave out, done by a bare frame: the libraries the editor loads (the
// styled text control, the HTTP library, started as the update check starts it), the
// widgets of its three screens (the tree screen shown, the raw and options screens
// built and hidden) and its menu bar, then shown.
//
//   qvbench_emptyframe [screens]
#include <cstring>

#include <curl/curl.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/treectrl.h>

namespace {

wxPanel* screen(wxFrame* frame, wxBoxSizer*& row) {
    auto* panel = new wxPanel(frame, wxID_ANY);
    auto* column = new wxBoxSizer(wxVERTICAL);
    row = new wxBoxSizer(wxHORIZONTAL);
    column->Add(row, 1, wxEXPAND);
    panel->SetSizer(column);
    return panel;
}

void build_screens(wxFrame* frame) {
    wxBoxSizer* row = nullptr;
    wxPanel* raw = screen(frame, row);
    row->Add(new wxStaticText(raw, wxID_ANY, "JSON File content."), 0, wxALL, 5);
    row->Add(new wxStyledTextCtrl(raw, wxID_ANY, wxDefaultPosition, wxSize(900, 900)), 1, wxEXPAND | wxALL, 5);
    row->Add(new wxButton(raw, wxID_ANY, "Parse"), 0, wxALL, 5);
    raw->Hide();

    wxPanel* options = screen(frame, row);
    row->Add(new wxStaticText(options, wxID_ANY, "Indentation,."), 0, wxALL, 5);
    row->Add(new wxSpinCtrl(options, wxID_ANY, "0", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 10), 0,
             wxALL, 5);
    options->Hide();

    curl_global_init(CURL_GLOBAL_DEFAULT);

    wxPanel* tree_screen = screen(frame, row);
    row->Add(new wxStaticText(tree_screen, wxID_ANY, "JSON File content."), 0, wxALL, 5);
    auto* tree = new wxTreeCtrl(tree_screen, wxID_ANY, wxDefaultPosition, wxSize(480, 640),
                                wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT);
    tree->AddRoot("JSON.");
    row->Add(tree, 1, wxEXPAND | wxALL, 5);
    for (const char* text : {"Insert item.", "Change root node.", "Print Raw", "Exit!"}) {
        row->Add(new wxButton(tree_screen, wxID_ANY, text), 0, wxALL, 5);
    }
    auto* bar = new wxMenuBar();
    auto* menu = new wxMenu();
    menu->Append(wxWindow::NewControlId(), "Open.");
    menu->Append(wxWindow::NewControlId(), "Save.");
    menu->Append(wxWindow::NewControlId(), "Exit.");
    bar->Append(menu, "File.");
    frame->SetMenuBar(bar);
    tree_screen->Fit();
    frame->SetClientSize(tree_screen->GetSize());
}

}  // namespace

class EmptyFrameApp : public wxApp {
public:
    bool OnInit() override {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "empty", wxDefaultPosition, wxSize(350, 250));
        if (argc > 1 && std::strcmp(argv[1].utf8_str(), "screens") == 0) build_screens(frame);
        frame->Show();
        return true;
    }
};

wxIMPLEMENT_APP(EmptyFrameApp);
