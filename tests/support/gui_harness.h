// Shared pieces of the GUI tests: the toolkit is started once by the test main;
// these helpers let the event loop settle, capture the log, see process exits,
// and build a main window without the update check.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/log.h>
#include <wx/testing.h>
#include <wx/window.h>

namespace testing_support {

// Runs the event loop for about `ms` milliseconds so that GTK settles (sizes,
// focus, pending events).
void settle(int ms = 50);

// Captures what goes to the toolkit's log (wxLogMessage and friends) while alive.
class LogCapture : public wxLog {
public:
    LogCapture();
    ~LogCapture() override;
    std::vector<std::string> messages;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;

private:
    wxLog* previous_;
};

// Thrown by the test's replacement of platform::exit_process.
struct ProcessExit {
    int status;
};

// The status the last exit_process call asked for, -1 when none was made.
extern int last_exit_status;

// Finds a window by its window name anywhere below the top-level windows.
wxWindow* find_by_name(const wxString& name);

}  // namespace testing_support
