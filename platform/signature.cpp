// The code-signature check of a downloaded installer through the verifier.
#include "platform/signature.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform {

const char* const system_trust_store = "/etc/ssl/certs/ca-certificates.crt";
std::string signature_tool = "/usr/bin/osslsigncode";

namespace {

using Clock = std::chrono::steady_clock;

// Waits for the child until the deadline; kills it when the deadline passes.
// Returns the wait status, or -1 when the child could not be waited for.
int wait_bounded(pid_t pid, Clock::time_point deadline) {
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return status;
        if (r < 0 && errno != EINTR) return -1;
        if (Clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGKILL);
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid, &status, 0);
        if (r == pid) return -1;  // killed: never a valid answer
        if (r < 0 && errno != EINTR) return -1;
    }
}

// Starts the verifier with `args` (its own name first) and no shell: input from
// /dev/null, output and errors to `out_fd` (or /dev/null when it is -1), no other
// descriptor of ours, default signal handling. Returns its pid, or -1.
pid_t spawn_tool(const std::string& tool, std::vector<std::string> args, int out_fd) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    bool ready = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
                 (out_fd < 0 ? posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0)
                             : posix_spawn_file_actions_adddup2(&actions, out_fd, 1)) == 0 &&
                 posix_spawn_file_actions_adddup2(&actions, 1, 2) == 0 &&
                 // The toolkit's and the transfer's descriptors are no business of the verifier.
                 posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0;
    // The verifier starts with default signal handling and nothing blocked, whatever
    // the GUI has set up for itself.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    ready = ready && posix_spawnattr_setsigmask(&attr, &none) == 0 &&
            posix_spawnattr_setsigdefault(&attr, &all) == 0 &&
            posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;

    pid_t pid = -1;
    int rc = ready ? posix_spawn(&pid, tool.c_str(), &actions, &attr, argv.data(), environ) : -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return rc == 0 ? pid : -1;
}

// What the verifier writes for "verify --help", read until it ends or the deadline
// passes; empty when it cannot be run.
std::string verify_help(const std::string& tool, Clock::time_point deadline) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    pid_t pid = spawn_tool(tool, {tool, "verify", "--help"}, fds[1]);
    close(fds[1]);
    std::string text;
    if (pid < 0) {
        close(fds[0]);
        return text;
    }
    constexpr std::size_t kEnough = 1 << 16;  // the help is a few kilobytes
    char buf[4096];
    while (text.size() < kEnough) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    // Its exit status says nothing: one release ends its help with status 0, a later
    // one with 255.
    wait_bounded(pid, deadline);
    return text;
}

// True when the help text lists `option` as a word of its own.
bool lists_option(const std::string& help, const std::string& option) {
    for (std::size_t at = help.find(option); at != std::string::npos; at = help.find(option, at + 1)) {
        const std::size_t end = at + option.size();
        const bool starts = at == 0 || std::strchr(" \t\n[", help[at - 1]) != nullptr;
        const bool ends = end == help.size() || std::strchr(" \t\r\n]=", help[end]) != nullptr;
        if (starts && ends) return true;
    }
    return false;
}

// The options that keep the verifier off the network. Releases from 2.6 on fetch the
// CRL of each distribution point that the signer's certificate names and, from 2.8
// on, refuse the file when that fails; 2.5 fetches nothing and checks revocation only
// against CRL files it is given (none here). "-ignore-crl" (2.9 on) skips the fetch
// and the check, which gives 2.5's verdict. "-ignore-cdp" (2.8 on) skips only the
// fetch and then wants a CRL file, so such a certificate is refused, but the same way
// on every network. An option that a release does not know makes it fail, so an
// option is passed only where the release's own help lists it.
std::vector<std::string> offline_options(const std::string& tool, Clock::time_point deadline) {
    static std::mutex lock;
    static std::string probed_tool;
    static std::vector<std::string> probed;
    static bool done = false;
    std::lock_guard<std::mutex> hold(lock);
    if (done && probed_tool == tool) return probed;
    const std::string help = verify_help(tool, deadline);
    probed.clear();
    if (lists_option(help, "-ignore-crl")) {
        probed.push_back("-ignore-crl");
    } else if (lists_option(help, "-ignore-cdp")) {
        probed.push_back("-ignore-cdp");
    }
    probed_tool = tool;
    done = true;
    return probed;
}

}  // namespace

bool signature_valid(const std::string& path, const std::string& ca_file, int timeout_ms) {
    const std::string tool = signature_tool;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    std::vector<std::string> args = {tool, "verify"};
    for (std::string& o : offline_options(tool, deadline)) args.push_back(std::move(o));
    args.insert(args.end(), {"-CAfile", ca_file, "-in", path});

    pid_t pid = spawn_tool(tool, std::move(args), -1);
    if (pid < 0) return false;
    int status = wait_bounded(pid, deadline);
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace platform
