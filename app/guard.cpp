// The handler guard: an exception escaping an event handler is reported on stderr and
// the event ends there; a failed toolkit assertion is reported the same way.
#include <cstdio>
#include <exception>
#include <string>

#include "app/mywin.h"

void report_error(const char* what) {
    // One write of the whole line, so that it stays whole beside other output.
    const std::string line = std::string("quorvix: ") + what + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void run_guarded(const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& e) {
        report_error(e.what());
    } catch (...) {
        report_error("unknown error");
    }
}

void report_assertion(const wxString& file, int line, const wxString& func, const wxString& cond,
                      const wxString& msg) {
    wxString text = "toolkit assertion failed in " + func + " (" + file + ":" + wxString::Format("%d", line) +
                    "): " + cond;
    if (!msg.empty()) text += ": " + msg;
    report_error(text.utf8_str());
}
