/*
 * Builds the update tests' bench: one fixture folder filled once by the script's make step, and
 * one serve process started on the first Server::get call, whose first output line gives its HTTPS
 * and plain ports. Tests steer that server only through files in the fixture folder. reset writes
 * routes.json and clears requests.log and the gate files, paths and headers read requests.log
 * back, and open_gate creates a gate file. Folders from temp_dir are removed when the binary ends,
 * and wait_until pumps the event loop in 10 ms steps while a test waits.
 */
#include "loopback.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/app.h>

#include "platform/signature.h"
#include "support/gui_harness.h"

// Passed to posix_spawnp, so each child gets this process's environment as it stands at spawn
// time.
extern char** environ;

namespace loopback {

namespace {

// The make and serve steps both run this one script, found under the folder QUORVIX_TEST_DIR
// names.
const std::string script = std::string(QUORVIX_TEST_DIR) + "/loopback.py";

// Runs argv and returns its exit status; a pipe to its standard input and one from its
// standard output are handed back when asked for.
int spawn(const std::vector<std::string>& args, int* to_child = nullptr, int* from_child = nullptr,
          pid_t* pid_out = nullptr) {
    // argv points into args, so args must outlive the spawn call; the trailing null ends the list
    // as exec requires.
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int in[2] = {-1, -1}, out[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (to_child) {
        // Both pipe ends are close-on-exec, so the child keeps only the copy put onto descriptor
        // 0, which loses that flag, and later children never inherit the parent's write end; a
        // single writer is what lets the child see end of file when this process exits.
        if (pipe2(in, O_CLOEXEC) != 0) return -1;
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    } else {
        // Without a pipe the child reads /dev/null instead of sharing the test's own standard
        // input.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    if (from_child) {
        if (pipe2(out, O_CLOEXEC) != 0) return -1;
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    }
    pid_t pid = -1;
    // posix_spawnp searches PATH for argv[0], so "python3" needs no full path; rc is an error
    // number, not an exit status.
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the child's ends at once; otherwise reading from_child would never see end
    // of file after the child exits.
    if (to_child) close(in[0]);
    if (from_child) close(out[1]);
    if (rc != 0) return -1;
    if (to_child) *to_child = in[1];
    if (from_child) *from_child = out[0];
    // With pid_out the child is left running and 0 means only that it started; the caller then
    // holds the pid and the pipe ends.
    if (pid_out) {
        *pid_out = pid;
        return 0;
    }
    int status = 0;
    // A child ended by a signal reports -1, the same as a failed spawn.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string& fixture_dir() {
    // Runs once, on the first fixture or server use; a failed make is recorded as a test failure
    // but the folder is still returned, so later tests fail on missing files.
    static const std::string dir = [] {
        std::string d = temp_dir();
        if (spawn({"python3", script, "make", d}) != 0) {
            ADD_FAILURE() << "cannot make the test certificates and files in " << d;
        }
        // A test run may check the verifier of another release.
        if (const char* tool = std::getenv("QUORVIX_TEST_OSSLSIGNCODE")) platform::signature_tool = tool;
        return d;
    }();
    return dir;
}

std::string json_string(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        // High nibble first, lower case: byte 0xA7 becomes "a7", so the output is always twice the
        // input's length.
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

}  // namespace

// Only joins the name to the folder; nothing checks that the file exists.
std::string fixture(const std::string& name) { return fixture_dir() + "/" + name; }

// A missing file yields an empty string, which paths and headers rely on after reset has removed
// the log.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// body_file wins over body when set. Length::exact adds no length key, none sends false, and given
// sends length_value as a string. An empty gate name in parts becomes null. Example: status 200,
// no headers, body "A" gives {"status": 200, "headers": [], "body_hex": "41", "length_name":
// "Content-Length", "delay": 0.000000}.
std::string Route::json() const {
    std::string j = "{\"status\": " + std::to_string(status) + ", \"headers\": [";
    for (size_t i = 0; i < headers.size(); ++i) {
        if (i) j += ", ";
        j += "[" + json_string(headers[i].first) + ", " + json_string(headers[i].second) + "]";
    }
    j += "]";
    if (!body_file.empty())
        j += ", \"body_file\": " + json_string(body_file);
    else
        j += ", \"body_hex\": \"" + hex(body) + "\"";
    if (length == Length::none) j += ", \"length\": false";
    if (length == Length::given) j += ", \"length\": " + json_string(length_value);
    j += ", \"length_name\": " + json_string(length_name);
    j += ", \"delay\": " + std::to_string(delay);
    if (!parts.empty()) {
        j += ", \"parts\": [";
        for (size_t i = 0; i < parts.size(); ++i) {
            if (i) j += ", ";
            j += "[" + std::to_string(parts[i].first) + ", " +
                 (parts[i].second.empty() ? std::string("null") : json_string(parts[i].second)) + "]";
        }
        j += "]";
    }
    return j + "}";
}

Server& Server::get() {
    // The first call spawns the server; every later call reuses the same ports.
    static Server server;
    return server;
}

Server::Server() {
    // fixture_dir runs first so the serve step gets a folder the make step has already filled.
    const std::string& dir = fixture_dir();
    // The pipe to the server's standard input stays open for the whole run; when this
    // process ends, the server sees it close and ends too.
    int to_child = -1, from_child = -1;
    pid_t pid = -1;
    if (spawn({"python3", script, "serve", dir}, &to_child, &from_child, &pid) != 0) {
        ADD_FAILURE() << "cannot start the test server";
        return;
    }
    // The bytes up to the first newline hold the two ports; end of file before them leaves both
    // ports 0.
    std::string line;
    char c;
    while (read(from_child, &c, 1) == 1 && c != '\n') line += c;
    // Only the first line is read, so the read end is closed here.
    close(from_child);
    std::istringstream ports(line);
    ports >> port_ >> plain_port_;
    if (port_ == 0 || plain_port_ == 0) ADD_FAILURE() << "the test server did not report its port";
}

void Server::reset(const std::map<std::string, Route>& routes) {
    const std::string& dir = fixture_dir();
    // Paths are keys of a std::map, so they are written sorted and each at most once.
    std::string j = "{";
    bool first = true;
    for (const auto& [path, route] : routes) {
        if (!first) j += ", ";
        first = false;
        j += json_string(path) + ": " + route.json();
    }
    j += "}";
    std::string tmp = dir + "/routes.json.tmp";
    // Written under a temporary name and renamed over routes.json, so a reader sees either the old
    // table or the whole new one.
    std::ofstream(tmp, std::ios::binary) << j;
    std::rename(tmp.c_str(), (dir + "/routes.json").c_str());
    // Clearing the log and the three gate files makes paths and headers start empty, and no gate
    // opened earlier stays open.
    std::remove((dir + "/requests.log").c_str());
    for (const char* gate : {"gate1", "gate2", "gate3"}) std::remove((dir + "/" + gate).c_str());
}

std::vector<std::string> Server::paths() const {
    std::vector<std::string> out;
    std::istringstream log(read_file(fixture_dir() + "/requests.log"));
    // The path is everything before the first tab; a line with no tab is kept whole.
    for (std::string line; std::getline(log, line);) out.push_back(line.substr(0, line.find('\t')));
    return out;
}

std::vector<std::map<std::string, std::string>> Server::headers() const {
    std::vector<std::map<std::string, std::string>> out;
    std::istringstream log(read_file(fixture_dir() + "/requests.log"));
    for (std::string line; std::getline(log, line);) {
        std::map<std::string, std::string> h;
        std::istringstream fields(line);
        std::string field;
        std::getline(fields, field, '\t');  // the path
        // Each later field is split at its first ": "; a field without it is skipped, and a
        // repeated name keeps its last value.
        while (std::getline(fields, field, '\t')) {
            size_t colon = field.find(": ");
            if (colon != std::string::npos) h[field.substr(0, colon)] = field.substr(colon + 2);
        }
        out.push_back(h);
    }
    return out;
}

void Server::open_gate(const std::string& name) {
    // Creates or overwrites the gate file in the fixture folder; reset deletes it again.
    std::ofstream(fixture_dir() + "/" + name) << "open";
}

// The TLS trust file and the signer's trust file are both ca.pem; tests swap either one for
// other.pem to make that check fail.
updator::Source source() {
    updator::Source s;
    s.base = Server::get().base();
    s.ca_file = fixture("ca.pem");
    s.signer_ca_file = fixture("ca.pem");
    s.connect_timeout_ms = 5000;
    s.stall_timeout_s = 20;
    s.header_timeout_ms = 10000;
    s.signature_timeout_ms = 20000;
    return s;
}

int closed_port() {
    // Bound and closed again: the port was free a moment ago and nothing listens on it.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    // addr is zeroed, so bind asks for port 0 and the kernel picks a free port, which getsockname
    // then reads back.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

namespace {
// Every folder a test made is removed when the test binary ends.
struct Made {
    std::vector<std::string> dirs;
    ~Made() {
        // The error_code overload keeps remove_all from throwing inside a destructor run at exit.
        std::error_code ignored;
        for (const auto& d : dirs) std::filesystem::remove_all(d, ignored);
    }
};
Made made;
}  // namespace

std::string temp_dir() {
    const char* tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp; mkdtemp replaces the six X's in place and
    // creates the folder with mode 0700.
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorvix-update-XXXXXX";
    if (!mkdtemp(templ.data())) ADD_FAILURE() << "cannot make a temporary folder";
    // Recorded so Made's destructor removes it at exit.
    made.dirs.push_back(templ);
    return templ;
}

bool wait_until(const std::function<bool()>& done, int ms) {
    // With ms 25, done runs at waited 0, 10 and 20, each followed by settle(10), and once more
    // after the loop: four calls in all.
    for (int waited = 0; waited < ms; waited += 10) {
        if (done()) return true;
        testing_support::settle(10);
    }
    return done();
}

}  // namespace loopback
