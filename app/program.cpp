// The program's entry: the command line, the settings read at start, the toolkit,
// the start text and the main window.
#include <clocale>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/strconv.h>

#include "app/startup/cmdline.h"
#include "app/startup/settings.h"
#include "app/startup/wxg.h"
#include "app/mywin.h"
#include "app/startfile.h"
#include "app/wxtext.h"
#include "platform/host.h"

namespace {

class QuorvixApp : public wxApp {
public:
    // The command line was parsed before the toolkit started; the toolkit's own
    // parser would refuse the program's options, so it is not run.
    bool OnInit() override { return true; }
};

// Step 2 of the start: before the toolkit runs, so nothing can be shown, and every
// failure leaves the default.
void load_settings() {
    // The toolkit takes the user's character set from the environment when it
    // starts; taking it now already makes the home folder read here the same one
    // that the options screen later writes to, also when its name is not ASCII.
    std::setlocale(LC_CTYPE, "");
    std::string working_dir;
    std::string home;
    try {
        std::error_code ec;
        std::filesystem::path cwd = std::filesystem::current_path(ec);
        if (!ec) working_dir = cwd.string();
        home = platform::home_folder();
    } catch (...) {
        return;
    }
    if (std::optional<int> n = settings::load_indent(working_dir, home)) wxg::indent = *n;
}

// The --file name as the window keeps it: converted the way the toolkit converts
// file names back, so a later Save writes to the very file that was named.
wxString window_file_name(const std::string& name) {
    if (name.empty()) return wxString();
    wxString converted(name.c_str(), *wxConvFileName);
    return converted.empty() ? to_wx(name) : converted;
}

int start(int argc, char** argv) {
    // 1. The command line; --help, --version and a refused line end here.
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    cmdline::Outcome parsed = cmdline::parse(args);
    if (parsed.exit) {
        std::fputs(parsed.out.c_str(), stdout);
        std::fputs(parsed.err.c_str(), stderr);
        std::fflush(stdout);
        std::fflush(stderr);
        return parsed.status;
    }

    // 2. The settings file.
    load_settings();

    // 3. and 4. The start text, the file name and the toolkit. The toolkit is given
    // no arguments but the program's name: every word was the program's own.
    StartText start_text;
    std::string file;
    // From the toolkit's start on, a failed assertion of the toolkit is written to
    // standard error and the program goes on.
    wxSetAssertHandler(report_assertion);
    wxApp::SetInstance(new QuorvixApp);
    static char fallback_name[] = "quorvix";
    char* toolkit_argv[] = {argc > 0 && argv[0] ? argv[0] : fallback_name, nullptr};
    int toolkit_argc = 1;
    if (!wxEntryStart(toolkit_argc, toolkit_argv)) {
        throw std::runtime_error("cannot start the toolkit (is a display available?)");
    }
    if (!wxTheApp->CallOnInit()) throw std::runtime_error("cannot start the application");

    // 5. The command line's texts.
    if (parsed.options.raw && !parsed.options.raw->empty()) start_text.bytes = *parsed.options.raw;
    if (parsed.options.file && !parsed.options.file->empty()) file = *parsed.options.file;

    // 6. The file's bytes, whole and unchanged, replace the start text.
    if (!file.empty()) read_start_file(file, start_text);

    // 7. The main window, which shows itself.
    new Mywin(nullptr, "Quorvix Version " + to_wx(wxg::version) + ". By Orvanel.", window_file_name(file),
              start_text);

    // 8. The main loop.
    wxTheApp->OnRun();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return start(argc, argv);
    } catch (const std::exception& e) {
        report_error(e.what());
    } catch (...) {
        report_error("unknown error");
    }
    return 1;
}
