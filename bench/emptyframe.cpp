// The start-up floor: the least a toolkit program does to show a window, an empty
// frame of the main window's size.
#include <wx/app.h>
#include <wx/frame.h>

class EmptyFrameApp : public wxApp {
public:
    bool OnInit() override {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "empty", wxDefaultPosition, wxSize(350, 250));
        frame->Show();
        return true;
    }
};

wxIMPLEMENT_APP(EmptyFrameApp);
