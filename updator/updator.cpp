// The update checker: the version request at start and the offer.
#include "updator/updator.h"

#include <stdexcept>

#include <wx/msgdlg.h>

#include "platform/host.h"
#include "platform/signature.h"
#include "updator/address.h"
#include "updator/http.h"

#ifndef QUORVIX_UPDATE_BASE
#define QUORVIX_UPDATE_BASE "https://www.orvanel.example"
#endif

namespace updator {

std::function<void(const std::string&, const std::string&, int)> run_hook;

std::atomic<const CheckResult*> there_is_an_update{nullptr};
std::atomic<long long> is_there_an_update{0};

Source Source::program() {
    Source s;
    s.base = QUORVIX_UPDATE_BASE;
    s.ca_file = platform::system_trust_store;
    s.signer_ca_file = platform::system_trust_store;
    return s;
}

void run(const std::string& title, const std::string& version, int portable) {
    if (run_hook) {
        run_hook(title, version, portable);
        return;
    }
    check_update(title, version, platform::own_pid(), portable);
}

void check_update(const std::string& title, const std::string& version, long pid, int portable,
                  const Source& source) {
    http::init();
    // The window is the toolkit's: only its own handlers destroy it.
    new Updator(nullptr, title, version, pid, portable, source);
    std::thread(check_thread, title, version, source).detach();
}

void check_thread(std::string title, std::string version, Source source) {
    auto* result = new CheckResult;
    try {
        http::Options options{source.ca_file, source.connect_timeout_ms, source.stall_timeout_s};
        std::string body, error;
        if (http::get(version_file_address(source.base, title), options, max_version_file, body,
                      error) &&
            valid_utf8(body)) {
            result->fields = split_fields(body);
            result->ok = true;
        }
    } catch (...) {
        result->ok = false;
        result->fields.clear();
    }
    // Published once and never changed or freed afterwards: the reader sees either
    // nothing or the finished result.
    there_is_an_update.store(result, std::memory_order_release);
}

namespace {

// The update checker's handlers are silent: an error ends the handler and nothing is
// shown, printed or logged.
template <typename Body>
void silently(Body&& body) {
    try {
        body();
    } catch (...) {
    }
}

}  // namespace

Updator::Updator(wxWindow* parent, const std::string& title, const std::string& version, long pid,
                 int portable, const Source& source)
    : wxFrame(parent, wxID_ANY, wxString::FromUTF8(title), wxDefaultPosition, wxSize(350, 250),
              wxDEFAULT_FRAME_STYLE),
      title(title),
      version(version),
      pid(pid),
      portable(portable),
      source_(source) {
    Bind(wxEVT_CLOSE_WINDOW, &Updator::on_close, this);
    start_timer(check_timer_, &Updator::checkstuff, 300);
}

Updator::~Updator() {
    stop_download();
    close_file();
}

void Updator::start_timer(std::unique_ptr<wxTimer>& slot, void (Updator::*handler)(wxEvent*),
                          int ms) {
    // Each timer gets an id of its own so that its handler sees its ticks only.
    int id = wxWindow::NewControlId();
    slot = std::make_unique<wxTimer>(this, id);
    Bind(
        wxEVT_TIMER, [this, handler](wxTimerEvent& event) { silently([&] { (this->*handler)(&event); }); },
        id);
    dtimer = slot.get();
    dtimer->Start(ms);
}

void Updator::checkstuff(wxEvent*) {
    const CheckResult* result = there_is_an_update.load(std::memory_order_acquire);
    if (!result) return;  // still pending: the timer goes on ticking
    dtimer->Stop();
    if (!result->ok) {
        Destroy();
        return;
    }
    // An error from here on ends the handler and leaves the window hidden and idle.
    silently([&] {
        const std::vector<std::string>& fields = result->fields;
        const std::string& offered = fields.at(0);
        if (offered == version) {
            Destroy();
            return;
        }
        const std::string& note = fields.at(1);
        if (portable == 0) {
            int answer = wxMessageBox(wxString::FromUTF8(offer_message(version, offered, note)),
                                      "Update Available.", wxYES_NO);
            if (answer == wxYES) {
                version = offered;
                runstuff();
            }
        } else {
            int answer = wxMessageBox(wxString::FromUTF8(portable_message(version, offered, note)),
                                      "Update Available.", wxYES_NO);
            if (answer == wxYES) {
                if (!platform::open_url(software_page(source_.base)))
                    throw std::runtime_error("cannot open the software page");
                Destroy();
            }
        }
    });
}

}  // namespace updator
