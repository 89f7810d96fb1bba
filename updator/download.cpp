// The accepted offer: the installer's download into the downloads folder, its tests
// (complete, validly signed) and the hand-over to it.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "platform/display.h"
#include "platform/host.h"
#include "platform/signature.h"
#include "updator/address.h"
#include "updator/http.h"
#include "updator/updator.h"

namespace updator {

namespace {

void unable_to_download() {
    wxMessageBox("Unable to download update.", "Warning.", wxOK | wxICON_INFORMATION);
}

bool write_all(int fd, const std::string& data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

void Updator::runstuff() {
    SetName(wxString::FromUTF8("Updating " + title + " to " + version));
    update2(title, version);
}

void Updator::fail_start(const std::string& why) {
    std::printf("%s\n", why.c_str());
    std::fflush(stdout);
    close_file();
    urlfile.reset();
    unable_to_download();
    Destroy();
}

void Updator::update2(const std::string& title, const std::string& version) {
    // The offered version comes from the server: it names a file only when it cannot
    // leave the downloads folder, and no request is sent for any other.
    if (!plain_name(version)) {
        fail_start("the offered version is not a plain file name");
        return;
    }
    http::Options options{source_.ca_file, source_.connect_timeout_ms, source_.stall_timeout_s};
    auto stream = std::make_unique<http::Stream>();
    std::string error;
    if (!stream->open(installer_address(source_.base, title, version), options,
                      source_.header_timeout_ms, error)) {
        fail_start(error);
        return;
    }
    urlfile = std::move(stream);

    target = platform::join(platform::downloads_folder(), installer_name(title, version));
    openfile = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (openfile < 0) {
        fail_start(std::strerror(errno));
        return;
    }

    file_size = 0;
    std::string length;
    if (urlfile->header("content-length", length) && !parse_content_length(length, file_size)) {
        fail_start("invalid content-length: " + length);
        return;
    }
    file_size_dl = 0;

    panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS);
    auto* vbox = new wxBoxSizer(wxVERTICAL);
    auto* hbox = new wxBoxSizer(wxHORIZONTAL);
    auto* label = new wxStaticText(panel, wxID_ANY, "Downloading Update.");
    hbox->Add(label, 0, wxEXPAND | wxALIGN_LEFT | wxALL, 5);
    progress = new wxGauge(panel, wxID_ANY, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL,
                           wxDefaultValidator, "File Progress");
    progress->SetFocus();
    hbox->Add(progress, 1, wxEXPAND | wxALIGN_LEFT | wxALL, 5);
    vbox->Add(hbox, 0, 0, 0);
    panel->SetSizer(vbox);
    showpanel(panel);

    is_there_an_update.store(0);
    download_thread_ = std::thread(&Updator::dodownload, this);
    start_timer(download_timer_, &Updator::download_update, 300);
}

void Updator::showpanel(wxPanel* panel) {
    accel_tbl = wxAcceleratorTable(0, nullptr);
    SetAcceleratorTable(accel_tbl);
    panel->Show();
    panel->Fit();
    panel->Layout();
    panel->Update();
    // Sized before it is first shown, so that the window manager's frame does not
    // take room from the content.
    platform::fit_to_display(this);
    Show();
    Update();
    Refresh();
}

void Updator::dodownload() {
    // The download thread: only the response, the file and the atomics, never the toolkit.
    std::string chunk;
    long long total = 0;
    for (;;) {
        http::Stream::Read r = urlfile->read(chunk, chunk_size);
        if (r == http::Stream::Read::data) {
            total += static_cast<long long>(chunk.size());
            is_there_an_update.store(total);
            if (!write_all(openfile, chunk)) {
                is_there_an_update.store(-2);
                return;
            }
            std::printf("%lld\n", total);
            std::fflush(stdout);
        } else if (r == http::Stream::Read::end) {
            // The total first: the window reads it only after it has seen -1.
            file_size_dl = total;
            is_there_an_update.store(-1);
            return;
        } else {
            // A failed body, or a cancel: the count stays at its last total.
            return;
        }
    }
}

void Updator::download_update(wxEvent*) {
    dtimer->Stop();
    long long state = is_there_an_update.load();
    if (state == -1) {
        if (download_thread_.joinable()) download_thread_.join();
        close_file();
        urlfile.reset();
        // Without a content length a body cut short looks like a whole one, so only a
        // count equal to a stated length is complete.
        bool complete = file_size != 0 && file_size_dl == file_size;
        bool is_signed = complete && platform::signature_valid(target, source_.signer_ca_file,
                                                               source_.signature_timeout_ms);
        if (complete && is_signed) {
            panel->Destroy();
            panel = nullptr;
            progress = nullptr;
            wxMessageBox(
                "The download is now complete. We will now launch the installer for you and exit "
                "the program.",
                "Success!", wxOK | wxICON_INFORMATION);
            if (!platform::open_file(target)) {
                // Ending the program now would leave the user with neither the installer
                // nor the editor.
                unable_to_download();
                Destroy();
                return;
            }
            Destroy();
            platform::exit_process(15);
        }
        unable_to_download();
        Destroy();
        return;
    }
    if (state == -2) {
        if (download_thread_.joinable()) download_thread_.join();
        close_file();
        urlfile.reset();
        wxMessageBox("Unable to write to file.", "Error!", wxOK | wxICON_INFORMATION);
        Destroy();
        return;
    }
    if (file_size != 0 && progress) {
        progress->SetValue(std::clamp(gauge_value(state, file_size), 0, 100));
        Refresh();
    }
    // Without a content length the gauge cannot show a share, but the end of the body
    // must still be noticed.
    dtimer->Start(100);
}

void Updator::close_file() {
    if (openfile >= 0) ::close(openfile);
    openfile = -1;
}

void Updator::stop_download() {
    if (download_thread_.joinable()) {
        if (urlfile) urlfile->cancel();
        download_thread_.join();
    }
}

void Updator::on_close(wxCloseEvent&) {
    if (dtimer) dtimer->Stop();
    // A download the window has not seen to its end is abandoned: the thread stops,
    // and what it wrote is removed.
    bool abandoned = openfile >= 0;
    stop_download();
    close_file();
    urlfile.reset();
    if (abandoned) ::unlink(target.c_str());
    Destroy();
}

}  // namespace updator
