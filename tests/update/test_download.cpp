// The installer's download, its tests and the hand-over, against the loopback server.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/testing.h>

#include "expect_box.h"
#include "platform/display.h"
#include "update_fixture.h"
#include "updator/address.h"

using loopback::Route;
using loopback::Server;

namespace {

const std::string version_path = "/files/update%20files/Quorvix%20Version.txt";
// The installer's path for offered version 2.0, encoded as installer_address builds it.
const std::string installer_path = "/files/Quorvix%20v2.0%20setup.exe";
const std::string success =
    "The download is now complete. We will now launch the installer for you and exit the program.";

// A 200 route serving a fixture file by name, with an exact length.
Route file(const std::string& name) {
    Route r;
    r.body_file = name;
    return r;
}

bool exists(const std::string& path) {
    struct stat st;
    // lstat, not stat, so a symlink counts even when its target is missing or a device.
    return lstat(path.c_str(), &st) == 0;
}

}  // namespace

class Download : public UpdateWindowTest {
protected:
    // HOME points at a fresh temporary folder with Downloads inside, so the installer lands at
    // target and each test starts with no file there; signed_exe keeps the bytes the download must
    // match.
    void SetUp() override {
        UpdateWindowTest::SetUp();
        if (const char* h = std::getenv("HOME")) saved_home = h;
        home = loopback::temp_dir();
        setenv("HOME", home.c_str(), 1);
        downloads = home + "/Downloads";
        mkdir(downloads.c_str(), 0755);
        target = downloads + "/Quorvix v2.0 setup.exe";
        signed_exe = loopback::read_file(loopback::fixture("signed.exe"));
    }

    void TearDown() override {
        UpdateWindowTest::TearDown();
        // HOME is restored after the base class's teardown.
        setenv("HOME", saved_home.c_str(), 1);
    }

    // An update window whose offer of `version` was accepted, as checkstuff leaves it:
    // the check timer stopped, then runstuff.
    wxWeakRef<updator::Updator> accept(const std::string& version,
                                       const updator::Source& source = loopback::source()) {
        // wx owns the window, not the test; the weak reference turns null once it is destroyed.
        auto* u = new updator::Updator(nullptr, "Quorvix", version, 4242, 0, source);
        u->dtimer->Stop();
        wxWeakRef<updator::Updator> w(u);
        u->runstuff();
        return w;
    }

    // The window's gauge, while the download window exists.
    static wxGauge* gauge() {
        return dynamic_cast<wxGauge*>(testing_support::find_by_name("File Progress"));
    }

    std::string saved_home, home, downloads, target, signed_exe;
};

// The whole path from check through offer, download and signature test to the hand-over.
TEST_F(Download, AcceptedSignedUpdateStartsTheInstallerAndEnds) {
    Server::get().reset({{version_path, [] { Route r; r.body = "2.0/Fixes"; return r; }()},
                         {installer_path, file("signed.exe")}});
    bool named = false;
    // Captured because the download prints its running byte totals to standard output.
    testing::internal::CaptureStdout();
    wxTEST_DIALOG(
        {
            start_check(loopback::source());
            loopback::wait_until([] { return testing_support::last_exit_status != -1; });
        },
        ExpectBox(updator::offer_message("1.0", "2.0", "Fixes"), "Update Available.", yes_no_box, wxID_YES),
        ExpectBox(success, "Success!", info_box, wxID_OK, [&] {
            // Checked while the success box is up: the window named after the update is shown,
            // titled with the program name, and nothing has been opened yet.
            auto* u = dynamic_cast<updator::Updator*>(testing_support::find_by_name("Updating Quorvix to 2.0"));
            named = u && u->GetTitle() == "Quorvix" && u->IsShown();
            EXPECT_TRUE(opened_files.empty()) << "the installer starts after the box";
        }));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(named);
    // The program's end was recorded with status 15, and afterwards the single opened file is
    // target, byte for byte signed.exe.
    EXPECT_EQ(testing_support::last_exit_status, 15);
    EXPECT_EQ(opened_files, std::vector<std::string>{target});
    EXPECT_EQ(loopback::read_file(target), signed_exe);
    EXPECT_EQ(Server::get().paths(), (std::vector<std::string>{version_path, installer_path}));
    // The installer request, second in the log, also asks for no compression.
    EXPECT_EQ(Server::get().headers().at(1).count("accept-encoding"), 0u);
    // The running totals, the last one the whole file.
    EXPECT_EQ(out, std::to_string(signed_exe.size()) + "\n");
    // No update window is left once the program has ended.
    EXPECT_TRUE(update_windows().empty());
}

// The redirect's own body must not reach the file. The length is read from the mirror's answer,
// whose header name is in odd case, so names must be matched without regard to case.
TEST_F(Download, RedirectedInstallerTakesTheFinalResponsesLength) {
    Route redirect;
    redirect.status = 302;
    redirect.headers = {{"Location", "/mirror/setup.exe"}};
    redirect.body = "moved elsewhere";
    Route final_response = file("signed.exe");
    final_response.length_name = "cONTENT-lENGTH";
    Server::get().reset({{installer_path, redirect}, {"/mirror/setup.exe", final_response}});
    wxTEST_DIALOG(
        {
            accept("2.0");
            loopback::wait_until([] { return testing_support::last_exit_status != -1; });
        },
        ExpectBox(success, "Success!", info_box, wxID_OK));
    EXPECT_EQ(testing_support::last_exit_status, 15);
    EXPECT_EQ(loopback::read_file(target), signed_exe);
}

TEST_F(Download, OnlyACompleteValidlySignedFileIsStarted) {
    Route no_length = file("signed.exe");
    no_length.length = Route::Length::none;
    Route zero_length = file("signed.exe");
    zero_length.length = Route::Length::given;
    zero_length.length_value = "0";
    Route error_page;  // the server's own 404 page
    struct Case {
        std::string what;
        Route route;
        std::string ca;
        std::string expect_file;
    } cases[] = {
        {"no content length", no_length, "ca.pem", "signed.exe"},
        {"zero content length", zero_length, "ca.pem", ""},
        {"a tampered byte", file("tampered.exe"), "ca.pem", "tampered.exe"},
        {"unsigned", file("unsigned.exe"), "ca.pem", "unsigned.exe"},
        {"signed under an untrusted authority", file("foreign.exe"), "ca.pem", "foreign.exe"},
        {"signer's authority not the one trusted", file("signed.exe"), "other.pem", "signed.exe"},
    };
    // Only the signer's trust file varies, so the last case fails on trust while the file itself
    // is the good one.
    for (const auto& c : cases) {
        fresh();
        Server::get().reset({{installer_path, c.route}});
        updator::Source source = loopback::source();
        source.signer_ca_file = loopback::fixture(c.ca);
        wxWeakRef<updator::Updator> w;
        bool shown = false;
        wxTEST_DIALOG(
            {
                w = accept("2.0", source);
                loopback::wait_until([&] { return shown; });
            },
            ExpectBox(unable_to_download, "Warning.", info_box, wxID_OK, [&] { shown = true; }));
        testing_support::settle(20);
        EXPECT_TRUE(gone(w)) << c.what;
        EXPECT_TRUE(opened_files.empty()) << c.what;
        EXPECT_EQ(testing_support::last_exit_status, -1) << c.what;
        // The file was written whole and stays on disk.
        std::string expected = c.expect_file.empty() ? "" : loopback::read_file(loopback::fixture(c.expect_file));
        EXPECT_EQ(loopback::read_file(target), expected) << c.what;
    }
    // An error page is written to the file and then fails the signature test.
    fresh();
    // No routes at all, so the installer request gets the server's own 404 page, and that body is
    // downloaded.
    Server::get().reset();
    wxTEST_DIALOG(
        {
            accept("2.0");
            loopback::wait_until([&] { return update_windows().empty(); });
        },
        ExpectBox(unable_to_download, "Warning.", info_box, wxID_OK));
    EXPECT_NE(loopback::read_file(target).find("404 Not Found"), std::string::npos);
    EXPECT_TRUE(opened_files.empty());
}

TEST_F(Download, FailuresAtTheStartShowTheWarningAndDestroyTheWindow) {
    Route bad_length = file("signed.exe");
    bad_length.length = Route::Length::given;
    bad_length.length_value = "12abc";
    Route silent = file("signed.exe");
    silent.delay = 3;
    struct Case {
        std::string what, version;
        bool requested;  // the request was sent
        bool downloads;  // the downloads folder exists
        Route route;
        long header_timeout_ms;
    } cases[] = {
        {"backslash", "..\\evil", false, true, file("signed.exe"), 10000},
        {"slash", "2.0/x", false, true, file("signed.exe"), 10000},
        {"two dots", "1..2", false, true, file("signed.exe"), 10000},
        {"NUL", std::string("2.0\0x", 5), false, true, file("signed.exe"), 10000},
        {"line feed", "2.0\nx", false, true, file("signed.exe"), 10000},
        {"C0 control", "2.0\x01", false, true, file("signed.exe"), 10000},
        {"DEL", "2.0\x7f", false, true, file("signed.exe"), 10000},
        {"C1 control", "2.0\xC2\x85", false, true, file("signed.exe"), 10000},
        {"missing downloads folder", "2.0", true, false, file("signed.exe"), 10000},
        {"content length not an integer", "2.0", true, true, bad_length, 10000},
        {"no headers in time", "2.0", true, true, silent, 300},
    };
    for (const auto& c : cases) {
        fresh();
        // Removing Downloads makes this case fail after its request has been sent.
        if (!c.downloads) rmdir(downloads.c_str());
        // The v1..2 address is also served, so a request for that refused version would show up in
        // paths().
        Server::get().reset({{installer_path, c.route}, {"/files/Quorvix%20v1..2%20setup.exe", c.route}});
        updator::Source source = loopback::source();
        source.header_timeout_ms = c.header_timeout_ms;
        wxWeakRef<updator::Updator> w;
        testing::internal::CaptureStdout();
        // The box must appear while accept runs, so runstuff reports each of these failures, the
        // 300 ms header timeout included, before it returns.
        wxTEST_DIALOG(w = accept(c.version, source),
                      ExpectBox(unable_to_download, "Warning.", info_box, wxID_OK, [&] {
                          // Never shown: the failure comes before the download window.
                          EXPECT_FALSE(w && w->IsShown()) << c.what;
                          EXPECT_EQ(gauge(), nullptr) << c.what;
                      }));
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(out.empty()) << c.what << ": the reason goes to standard output";
        testing_support::settle(20);
        EXPECT_TRUE(gone(w)) << c.what;
        // Refused versions send nothing; every other case sends exactly one request.
        EXPECT_EQ(Server::get().paths().size(), c.requested ? 1u : 0u) << c.what;
        if (!c.requested) {
            // Nothing named after a refused version was made anywhere.
            EXPECT_FALSE(exists(downloads + "/Quorvix v" + c.version + " setup.exe")) << c.what;
            // The backslash case must not reach one level up as "evil setup.exe" in HOME.
            EXPECT_FALSE(exists(home + "/evil setup.exe")) << c.what;
        }
        // Recreates Downloads after the case that removed it.
        mkdir(downloads.c_str(), 0755);
    }
}

TEST_F(Download, AFailedWriteShowsTheWriteError) {
    // The disk is full from the first byte.
    ASSERT_EQ(symlink("/dev/full", target.c_str()), 0);
    Server::get().reset({{installer_path, file("signed.exe")}});
    wxWeakRef<updator::Updator> w;
    testing::internal::CaptureStdout();
    wxTEST_DIALOG(
        {
            w = accept("2.0");
            loopback::wait_until([&] { return gone(w); });
        },
        ExpectBox("Unable to write to file.", "Error!", info_box, wxID_OK));
    // The captured output is dropped; only the box and the state after it are checked.
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(gone(w));
    EXPECT_TRUE(opened_files.empty());
    EXPECT_EQ(updator::is_there_an_update.load(), -2);
}

TEST_F(Download, GaugeFollowsTheBytesReceived) {
    Route paced;
    paced.body = std::string(100, 'x');
    // 29 bytes, wait for gate1, 28 more, wait for gate2, then the last 43: 29 + 28 + 43 = 100, the
    // body's length.
    paced.parts = {{29, "gate1"}, {28, "gate2"}, {43, ""}};
    Server::get().reset({{installer_path, paced}});
    wxWeakRef<updator::Updator> w = accept("2.0");
    ASSERT_TRUE(w);
    ASSERT_NE(gauge(), nullptr);
    EXPECT_TRUE(w->IsShown());
    // The range is the content length, 100 here, so the value reads as a percentage.
    EXPECT_EQ(gauge()->GetRange(), 100);
    EXPECT_EQ(w->GetName(), "Updating Quorvix to 2.0");
    EXPECT_EQ(w->GetTitle(), "Quorvix");
    bool labelled = false;
    // labelled keeps the result of the last static text only, so the check holds when that text is
    // the label.
    for (wxWindow* child : w->panel->GetChildren())
        if (auto* t = dynamic_cast<wxStaticText*>(child)) labelled = t->GetLabel() == "Downloading Update.";
    EXPECT_TRUE(labelled);
    // The download window lies inside the display's work area, centred there.
    const wxRect area = platform::work_area(w);
    const wxRect rect = w->GetScreenRect();
    EXPECT_TRUE(area.Contains(rect));
    // A tolerance of 1 pixel, since halving an odd width or height truncates.
    EXPECT_NEAR(rect.x + rect.width / 2, area.x + area.width / 2, 1);
    EXPECT_NEAR(rect.y + rect.height / 2, area.y + area.height / 2, 1);

    // After 29 of 100 bytes the gauge shows 28 and after 57 it shows 56, the truncation the
    // address tests pin.
    EXPECT_TRUE(loopback::wait_until([] { return gauge() && gauge()->GetValue() == 28; })) << gauge()->GetValue();
    Server::get().open_gate("gate1");
    EXPECT_TRUE(loopback::wait_until([] { return gauge() && gauge()->GetValue() == 56; })) << gauge()->GetValue();
    wxTEST_DIALOG(
        {
            Server::get().open_gate("gate2");
            loopback::wait_until([&] { return gone(w); });
        },
        // Complete, but not an installer.
        ExpectBox(unable_to_download, "Warning.", info_box, wxID_OK));
    // The unsigned body still stays on disk whole.
    EXPECT_EQ(loopback::read_file(target), std::string(100, 'x'));
}

TEST_F(Download, ABodyCutShortStopsTheGaugeAndClosingRemovesThePartialFile) {
    Route cut = file("signed.exe");
    cut.parts = {{1000, ""}};  // then the connection closes
    Server::get().reset({{installer_path, cut}});
    wxWeakRef<updator::Updator> w = accept("2.0");
    ASSERT_TRUE(w);
    // The value the gauge should stop at, from 1000 bytes out of signed.exe's size.
    int expected = updator::gauge_value(1000, static_cast<long long>(signed_exe.size()));
    EXPECT_TRUE(loopback::wait_until([&] { return gauge() && gauge()->GetValue() == expected; }));
    // Nothing is said, nothing started; the window stays and goes on polling.
    testing_support::settle(400);
    // Still there after settling longer than one 300 ms tick.
    ASSERT_FALSE(gone(w));
    EXPECT_TRUE(w->IsShown());
    EXPECT_TRUE(w->dtimer->IsRunning());
    EXPECT_TRUE(opened_files.empty());
    // The partial file stays until the window closes.
    EXPECT_TRUE(exists(target));

    w->Close();
    testing_support::settle(20);
    EXPECT_TRUE(gone(w));
    EXPECT_FALSE(exists(target));
}

TEST_F(Download, ClosingTheWindowCancelsARunningDownload) {
    Route stalled = file("signed.exe");
    // 500 bytes, then a wait on gate1, which stays shut until after the window has closed.
    stalled.parts = {{500, "gate1"}, {100000, ""}};
    Server::get().reset({{installer_path, stalled}});
    wxWeakRef<updator::Updator> w = accept("2.0");
    ASSERT_TRUE(w);
    // The counter reaching 500 shows that the first part has arrived.
    ASSERT_TRUE(loopback::wait_until([] { return updator::is_there_an_update.load() == 500; }));
    // The thread is waiting on the socket when the window closes.
    w->Close();
    testing_support::settle(20);
    EXPECT_TRUE(gone(w));
    EXPECT_FALSE(exists(target));
    // The gate opens only after the close; the counter staying at 500 shows no further bytes were
    // taken in.
    Server::get().open_gate("gate1");
    testing_support::settle(300);
    EXPECT_EQ(updator::is_there_an_update.load(), 500);
    EXPECT_TRUE(opened_files.empty());
}

TEST_F(Download, AnInstallerTheDesktopCannotOpenDoesNotEndTheProgram) {
    // Opening the installer is made to fail, so the warning follows the success box and the
    // program does not end.
    open_result = false;
    Server::get().reset({{installer_path, file("signed.exe")}});
    wxWeakRef<updator::Updator> w;
    wxTEST_DIALOG(
        {
            w = accept("2.0");
            loopback::wait_until([&] { return gone(w); });
        },
        ExpectBox(success, "Success!", info_box, wxID_OK),
        ExpectBox(unable_to_download, "Warning.", info_box, wxID_OK));
    EXPECT_EQ(opened_files, std::vector<std::string>{target});
    EXPECT_EQ(testing_support::last_exit_status, -1);
    EXPECT_EQ(loopback::read_file(target), signed_exe);
}

TEST_F(Download, ALargeBodyGoesToTheFileInChunksOfAtMostOneMebibyte) {
    std::string big;
    // Decimal counters with commas until the body is 12345 bytes past three chunks, so it needs at
    // least four chunks and has no repeating pattern.
    for (size_t i = 0; big.size() < 3 * updator::chunk_size + 12345; ++i) big += std::to_string(i) + ",";
    // Written into the fixture folder so a route can serve it by name.
    std::ofstream(loopback::fixture("big.bin"), std::ios::binary) << big;
    Server::get().reset({{installer_path, file("big.bin")}});
    wxWeakRef<updator::Updator> w;
    testing::internal::CaptureStdout();

    // The body is not a signed installer, so this download ends with the warning box.
    wxTEST_DIALOG(
        {
            w = accept("2.0");
            loopback::wait_until([&] { return gone(w); });
        },
        ExpectBox(unable_to_download, "Warning.", info_box, wxID_OK));
    std::istringstream out(testing::internal::GetCapturedStdout());
    long long previous = 0, total = 0;
    // Each line is a running total: each must grow, by at most chunk_size, and the last must be
    // the whole size.
    for (std::string line; std::getline(out, line);) {
        total = std::stoll(line);
        EXPECT_GT(total, previous);
        EXPECT_LE(total - previous, static_cast<long long>(updator::chunk_size));
        previous = total;
    }
    EXPECT_EQ(total, static_cast<long long>(big.size()));
    // EXPECT_TRUE on == reports only the result, not both multi-megabyte strings.
    EXPECT_TRUE(loopback::read_file(target) == big);
}
