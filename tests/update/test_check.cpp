// The version check and the offer, against the loopback server.
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include "expect_box.h"
#include "update_fixture.h"
#include "updator/address.h"

using loopback::Route;
using loopback::Server;

namespace {

// The version file's path as the server logs it, spaces encoded, the same text
// version_file_address builds after the base.
const std::string version_path = "/files/update%20files/Quorvix%20Version.txt";

// A 200 answer whose length header is the body's exact size.
Route text(const std::string& body) {
    Route r;
    r.body = body;
    return r;
}

// The window's running version is "1.0" in these tests, as the declined offers check.
std::string offer(const std::string& offered, const std::string& note) {
    return updator::offer_message("1.0", offered, note);
}

}  // namespace

// Each test starts an update window through start_check and then reads the server's request log
// back.
class VersionCheck : public UpdateWindowTest {
protected:
    // What the window does with the result: nothing shown and destroyed, or nothing
    // shown and left hidden and idle with its timer stopped.
    enum class End { destroyed, idle };

    // Requires that the window is never shown, then waits until there_is_an_update holds a result.
    // For the idle end it waits for the timer to stop, settles 50 ms more and checks the window is
    // still there, hidden and stopped, so a late destruction is caught.
    void expect_silent_end(const updator::Source& source, End end, const std::string& what) {
        wxWeakRef<updator::Updator> w = start_check(source);
        ASSERT_TRUE(w);
        EXPECT_FALSE(w->IsShown());
        ASSERT_TRUE(loopback::wait_until([] { return updator::there_is_an_update.load() != nullptr; }))
            << what;
        // The result is acted on at the next tick of the 300 ms timer.
        if (end == End::destroyed) {
            EXPECT_TRUE(loopback::wait_until([&] { return gone(w); })) << what;
        } else {
            ASSERT_TRUE(loopback::wait_until([&] { return gone(w) || !w->dtimer->IsRunning(); })) << what;
            testing_support::settle(50);
            ASSERT_FALSE(gone(w)) << what;
            EXPECT_FALSE(w->IsShown()) << what;
            EXPECT_FALSE(w->dtimer->IsRunning()) << what;
        }
    }
};

// "1.0\n" and "" differ from "1.0" because nothing is trimmed, yet bring no note, so they end idle
// like "2.0".
TEST_F(VersionCheck, NoOfferWithoutADifferentVersionAndANote) {
    struct Case {
        std::string body;
        End end;
    } cases[] = {
        {"1.0", End::destroyed},
        {"1.0/Nothing new", End::destroyed},
        {"2.0", End::idle},        // different, but no note to build the offer from
        {"1.0\n", End::idle},      // the line end belongs to the version
        {"", End::idle},           // one empty field
        {"\xFF\xFE" "2.0/x", End::destroyed},  // not UTF-8: the check failed
    };
    // fresh() runs before each case, and each case gets a new route table.
    for (const auto& c : cases) {
        fresh();
        Server::get().reset({{version_path, text(c.body)}});
        expect_silent_end(loopback::source(), c.end, testing::PrintToString(c.body));
    }
}

TEST_F(VersionCheck, FailedChecksDestroyTheWindowSilently) {
    // The plain server answers with an offer: following it would show a box.
    std::string http_base = Server::get().plain_base();
    Route to_http;
    to_http.status = 302;
    to_http.headers = {{"Location", http_base + "/plain"}};
    // The "2.0/" prefix plus max_version_file bytes of 'x' puts the body four bytes past that
    // size.
    Route too_big = text("2.0/" + std::string(updator::max_version_file, 'x'));

    struct Case {
        std::string what;
        Route route;
        std::string ca, base;
    } cases[] = {
        {"redirect to plain http", to_http, "ca.pem", ""},
        {"version file over 64 KiB", too_big, "ca.pem", ""},
        {"untrusted certificate", text("2.0/x"), "other.pem", ""},
        {"no server", text("2.0/x"), "ca.pem", "https://127.0.0.1:" + std::to_string(loopback::closed_port())},
        {"plain http base", text("2.0/x"), "ca.pem", http_base},
    };
    for (const auto& c : cases) {
        fresh();
        // /plain is registered in every case, so a followed redirect or a plain base would bring a
        // real offer and a box the test does not expect.
        Server::get().reset({{version_path, c.route}, {"/plain", text("2.0/x")}});
        updator::Source source = loopback::source();
        // Only the TLS trust file changes here; a non-empty base replaces the loopback base.
        source.ca_file = loopback::fixture(c.ca);
        if (!c.base.empty()) source.base = c.base;
        expect_silent_end(source, End::destroyed, c.what);
    }
}

TEST_F(VersionCheck, OfferShowsTheVersionsAndTheNote) {
    // The redirect's own body names another version, so the offer shows which body was read.
    Route redirect;
    redirect.status = 301;
    redirect.headers = {{"Location", "/moved/version.txt"}};
    redirect.body = "0.1/the redirect's own body";
    Route error_page = text("3.0/served with an error status");
    // A 500 answer is still read as the version file.
    error_page.status = 500;
    Route slow = text("2.5/late");
    // 0.8 s stays well inside the source's 10 s header timeout.
    slow.delay = 0.8;

    struct Case {
        std::string what;
        std::map<std::string, Route> routes;
        std::string message;
    } cases[] = {
        {"note", {{version_path, text("2.0/Bug fixes")}}, offer("2.0", "Bug fixes")},
        {"note with '/'", {{version_path, text("2.0/first/second")}}, offer("2.0", "first")},
        {"line end kept in the note", {{version_path, text("2.0/fixes\n")}}, offer("2.0", "fixes\n")},
        {"lower version", {{version_path, text("0.9/older")}}, offer("0.9", "older")},
        {"blank before the version", {{version_path, text(" 1.0/x")}}, offer(" 1.0", "x")},
        {"non-ASCII", {{version_path, text("2.0/caf\xC3\xA9")}}, offer("2.0", "caf\xC3\xA9")},
        {"redirect", {{version_path, redirect}, {"/moved/version.txt", text("2.1/moved")}}, offer("2.1", "moved")},
        {"error status", {{version_path, error_page}}, offer("3.0", "served with an error status")},
        {"answer after a while", {{version_path, slow}}, offer("2.5", "late")},
    };
    for (const auto& c : cases) {
        fresh();
        Server::get().reset(c.routes);
        wxWeakRef<updator::Updator> w;
        bool shown = false;
        // The block starts the check and waits for the box; the expectation answers No and sets
        // shown, which ends the wait.
        wxTEST_DIALOG(
            {
                w = start_check(loopback::source());
                loopback::wait_until([&] { return shown; });
            },
            ExpectBox(c.message, "Update Available.", yes_no_box, wxID_NO, [&] { shown = true; }));
        EXPECT_TRUE(shown) << c.what;
        // Declined: the window stays hidden and idle, and nothing is downloaded.
        testing_support::settle(350);
        // 350 ms covers a full 300 ms timer tick, so anything the window does after No has
        // happened by now.
        ASSERT_FALSE(gone(w)) << c.what;
        EXPECT_FALSE(w->IsShown()) << c.what;
        EXPECT_FALSE(w->dtimer->IsRunning()) << c.what;
        EXPECT_EQ(w->version, "1.0") << c.what;
        // No request path contains "setup", so declining fetched no installer.
        for (const auto& path : Server::get().paths()) EXPECT_EQ(path.find("setup"), std::string::npos);
    }
}

TEST_F(VersionCheck, RequestIsTheEncodedAddressWithoutCompression) {
    Server::get().reset({{version_path, text("1.0")}});
    expect_silent_end(loopback::source(), End::destroyed, "same version");
    // Exactly one request, to the encoded path.
    ASSERT_EQ(Server::get().paths(), std::vector<std::string>{version_path});
    auto headers = Server::get().headers().at(0);
    // The log's header names are lower-case, so these counts hold however the client spells them.
    EXPECT_EQ(headers.count("accept-encoding"), 0u);
    EXPECT_EQ(headers.count("user-agent"), 0u);
}

TEST_F(VersionCheck, PortableBuildIsSentToTheSoftwarePage) {
    const std::string message = updator::portable_message("1.0", "2.0", "Fixes");
    // Each case gives the box answer, whether the page is opened, and whether opening it succeeds.
    struct Case {
        int answer;
        bool opens;
        bool open_works;
    } cases[] = {{wxID_NO, false, true}, {wxID_YES, true, true}, {wxID_YES, true, false}};
    for (const auto& c : cases) {
        fresh();
        Server::get().reset({{version_path, text("2.0/Fixes")}});
        // open_works feeds open_result, so the third case sees opening the page fail.
        open_result = c.open_works;
        wxWeakRef<updator::Updator> w;
        bool shown = false;
        wxTEST_DIALOG(
            {
                w = start_check(loopback::source(), 1);
                loopback::wait_until([&] { return shown; });
            },
            ExpectBox(message, "Update Available.", yes_no_box, c.answer, [&] { shown = true; }));
        testing_support::settle(50);
        // The page is the HTTPS base plus /orvanelsoftware.php, as software_page builds it.
        EXPECT_EQ(opened_urls,
                  c.opens ? std::vector<std::string>{Server::get().base() + "/orvanelsoftware.php"}
                          : std::vector<std::string>{});
        // A page that cannot be opened ends the handler without a word.
        EXPECT_EQ(gone(w), c.opens && c.open_works) << c.answer << c.open_works;
        EXPECT_TRUE(opened_files.empty());
        // Only the version file is ever requested.
        EXPECT_EQ(Server::get().paths(), std::vector<std::string>{version_path});
    }
}
