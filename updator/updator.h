// The update checker: asks the update server for the current version at start,
// offers a different one, downloads its installer and hands over to it.
// It calls nothing of the editor. Its worker threads make no toolkit calls and hand
// their results to the hidden update window through atomics, without locks.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <wx/accel.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/timer.h>

namespace updator {

namespace http {
class Stream;
}

// Starts the update check and returns at once. `portable` is 1 for a portable build,
// which is sent to the maker's page instead of downloading an installer.
void run(const std::string& title, const std::string& version, int portable = 0);

// Test seam: when set, run calls it instead of starting the check.
extern std::function<void(const std::string&, const std::string&, int)> run_hook;

// Where the update comes from and what is trusted for it. The program has one, fixed
// when it is built; tests point the checker at a server of their own.
struct Source {
    std::string base;            // the update server's HTTPS origin, without a trailing "/"
    std::string ca_file;         // authorities trusted for the server's certificate
    std::string signer_ca_file;  // authorities trusted for the installer's signer
    long connect_timeout_ms = 10000;
    long stall_timeout_s = 60;         // a transfer under 1 byte/s for this long fails
    long header_timeout_ms = 15000;    // the GUI's longest wait for the installer's headers
    int signature_timeout_ms = 30000;  // the verifier's longest run

    static Source program();
};

// The version file may be at most this big; a bigger one fails the check.
constexpr size_t max_version_file = 64 * 1024;
// The installer's body is read and written in chunks of at most this size.
constexpr size_t chunk_size = 1048576;

// The version check's result. The check thread builds it whole and stores its
// address once; until then the variable holds nullptr (pending).
struct CheckResult {
    bool ok = false;                  // false: the check failed
    std::vector<std::string> fields;  // the version file cut at "/", when ok
};
extern std::atomic<const CheckResult*> there_is_an_update;

// The download's progress: 0 at the start, then the running byte count, -1 once the
// whole body is written, -2 when a write failed.
extern std::atomic<long long> is_there_an_update;

// Creates the hidden update window and starts the version-check thread; returns at once.
void check_update(const std::string& title, const std::string& version, long pid, int portable,
                  const Source& source = Source::program());

// The body of the version-check thread: its only effect is the store into
// there_is_an_update.
void check_thread(std::string title, std::string version, Source source);

// The update window: hidden while it waits for the version check, then the offer,
// and after an accepted offer the download window.
class Updator : public wxFrame {
public:
    Updator(wxWindow* parent, const std::string& title, const std::string& version, long pid,
            int portable = 0, const Source& source = Source::program());
    ~Updator() override;

    void checkstuff(wxEvent* event);
    void runstuff();
    void showpanel(wxPanel* panel);
    void update2(const std::string& title, const std::string& version);
    void dodownload();
    void download_update(wxEvent* event);

    std::string title;
    std::string version;  // the running version; the offered one once accepted
    long pid;
    int portable;
    wxTimer* dtimer = nullptr;  // the check timer, later the download timer

    std::unique_ptr<http::Stream> urlfile;  // the installer's streamed response
    int openfile = -1;                      // the installer file, written by the download thread
    long long file_size = 0;                // the final response's content length, 0 without one
    long long file_size_dl = 0;             // bytes written, stored by the thread before -1
    std::string target;                     // the installer's path in the downloads folder
    wxPanel* panel = nullptr;
    wxGauge* progress = nullptr;
    wxAcceleratorTable accel_tbl;

private:
    void start_timer(std::unique_ptr<wxTimer>& slot, void (Updator::*handler)(wxEvent*), int ms);
    void fail_start(const std::string& why);
    void close_file();
    void on_close(wxCloseEvent& event);
    void stop_download();

    Source source_;
    std::unique_ptr<wxTimer> check_timer_;
    std::unique_ptr<wxTimer> download_timer_;
    std::thread download_thread_;
};

}  // namespace updator
