// The handler guard: an exception escaping an event handler is reported on stderr and
// the event ends there; a failed toolkit assertion is reported the same way.
#include <cstdio>
#include <exception>
#include <iostream>

#include "app/mywin.h"

void run_guarded(const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& e) {
        std::cerr << "quorvix: " << e.what() << std::endl;
    } catch (...) {
        std::cerr << "quorvix: unknown error" << std::endl;
    }
}

void report_assertion(const wxString& file, int line, const wxString& func, const wxString& cond,
                      const wxString& msg) {
    // One write of the whole line, so that it stays whole beside other output.
    wxString text = "quorvix: toolkit assertion failed in " + func + " (" + file + ":" +
                    wxString::Format("%d", line) + "): " + cond;
    if (!msg.empty()) text += ": " + msg;
    text += "\n";
    const wxScopedCharBuffer bytes = text.utf8_str();
    std::fwrite(bytes.data(), 1, bytes.length(), stderr);
    std::fflush(stderr);
}
