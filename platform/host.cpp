// What the host provides: folders, desktop launch and the process's end.
#include "platform/host.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <wx/filename.h>
#include <wx/mimetype.h>
#include <wx/utils.h>

namespace platform {

// When set, a hook takes the place of the desktop launch or of ending the process, and its result
// is returned as is; an empty hook leaves the default.
std::function<bool(const std::string&)> open_file_hook;
std::function<bool(const std::string&)> open_url_hook;
std::function<void(int)> exit_hook;

std::string home_folder() {
    wxString home = wxGetHomeDir();
    std::string s(home.utf8_str());
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

std::string join(const std::string& a, const std::string& b) {
    // An empty base gives `b` unchanged; a base already ending in the separator gets none added,
    // so "/x/" and "y" give "/x/y".
    if (a.empty()) return b;
    std::string sep(1, static_cast<char>(wxFileName::GetPathSeparator()));
    if (a.size() >= 1 && a.substr(a.size() - 1) == sep) return a + b;
    return a + sep + b;
}

std::string downloads_folder() {
#ifdef _WIN32
    return join(home_folder(), "downloads");
#else
    return join(home_folder(), "Downloads");
#endif
}

long own_pid() { return static_cast<long>(getpid()); }

bool open_file(const std::string& path) {
    if (open_file_hook) return open_file_hook(path);
    return wxLaunchDefaultApplication(wxString::FromUTF8(path));
}

bool open_url(const std::string& url) {
    if (open_url_hook) return open_url_hook(url);
    return wxLaunchDefaultBrowser(wxString::FromUTF8(url));
}

void exit_process(int status) {
    if (exit_hook) {
        exit_hook(status);
        // A hook that returns would let the caller run on as if the process had ended.
        std::abort();
    }
    // _exit skips stdio's own flushing and atexit handlers, so buffered output is written here
    // first.
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(status);
}

}  // namespace platform
