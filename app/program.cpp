#include <wx/app.h>

#include "app/core/wxg.h"
#include "app/mywin.h"

// Start-up is not built yet: a window with the title and no command line.
class QuorvixApp : public wxApp {
public:
    bool OnInit() override {
        new Mywin(nullptr, "Quorvix Version " + wxString::FromUTF8(wxg::version) + ". By Orvanel.", "",
                  StartText());
        return true;
    }
};

wxIMPLEMENT_APP(QuorvixApp);
