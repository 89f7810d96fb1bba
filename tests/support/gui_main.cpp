// Test main for the GUI tests: starts the toolkit once, turns toolkit asserts and
// unexpected modal dialogs into test failures instead of hangs.
#include <chrono>
#include <iostream>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include "platform/host.h"
#include "support/gui_harness.h"
#include "updator/updator.h"

namespace testing_support {

int last_exit_status = -1;

void settle(int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        wxTheApp->ProcessPendingEvents();
        wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        if (loop) {
            while (loop->Pending()) loop->Dispatch();
        }
        wxYield();
        wxMilliSleep(2);
    } while (std::chrono::steady_clock::now() < end);
}

LogCapture::LogCapture() { previous_ = wxLog::SetActiveTarget(this); }
LogCapture::~LogCapture() { wxLog::SetActiveTarget(previous_); }

// The record's own text, without the time stamp that formatting would put before it.
void LogCapture::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) {
    messages.push_back(std::string(msg.utf8_str()));
}

static wxWindow* find_in(wxWindow* w, const wxString& name) {
    if (w->GetName() == name) return w;
    for (wxWindow* child : w->GetChildren()) {
        if (wxWindow* found = find_in(child, name)) return found;
    }
    return nullptr;
}

wxWindow* find_by_name(const wxString& name) {
    for (wxWindow* top : wxTopLevelWindows) {
        if (wxWindow* found = find_in(top, name)) return found;
    }
    return nullptr;
}

}  // namespace testing_support

namespace {

// Registered first, so it is asked last: any dialog no expectation claimed fails the
// test and is closed at once rather than waiting for a user who is not there.
class FailUnexpectedDialogs : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override {
        wxString what = dialog->GetTitle();
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) what += " / " + box->GetMessage();
        ADD_FAILURE() << "unexpected modal dialog: " << what.utf8_str();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

void assert_handler(const wxString& file, int line, const wxString& func, const wxString& cond,
                    const wxString& msg) {
    ADD_FAILURE_AT(file.utf8_str(), line)
        << "toolkit assert in " << func.utf8_str() << ": " << cond.utf8_str() << " "
        << msg.utf8_str();
}

class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::cerr << "cannot start the toolkit (is there a display?)" << std::endl;
        return 1;
    }
    wxSetAssertHandler(assert_handler);
    FailUnexpectedDialogs fail_unexpected;
    fail_unexpected.Register();
    // Windows made by the tests never start the real update check, and no test ends
    // the process: the exit is recorded and thrown instead.
    updator::run_hook = [](const std::string&, const std::string&, int) {};
    platform::exit_hook = [](int status) {
        testing_support::last_exit_status = status;
        throw testing_support::ProcessExit{status};
    };
    platform::open_file_hook = [](const std::string&) { return true; };
    platform::open_url_hook = [](const std::string&) { return true; };
    int rc = RUN_ALL_TESTS();
    fail_unexpected.Unregister();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
