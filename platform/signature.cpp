#include "platform/signature.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {

const char* const system_trust_store = "/etc/ssl/certs/ca-certificates.crt";
std::string signature_tool = "/usr/bin/osslsigncode";

namespace {

// Waits for the child until the deadline; kills it when the deadline passes.
// Returns the wait status, or -1 when the child could not be waited for.
int wait_bounded(pid_t pid, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return status;
        if (r < 0 && errno != EINTR) return -1;
        if (std::chrono::steady_clock::now() >= deadline) break;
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

}  // namespace

bool signature_valid(const std::string& path, const std::string& ca_file, int timeout_ms) {
    // Only options that every verifier release in use accepts: an older one exits
    // with an error on options it does not know, which would read as "unsigned".
    std::string tool = signature_tool;
    std::string verb = "verify", ca_opt = "-CAfile", in_opt = "-in";
    std::string ca = ca_file, file = path;
    char* argv[] = {tool.data(), verb.data(), ca_opt.data(), ca.data(), in_opt.data(), file.data(),
                    nullptr};

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    bool ready = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
                 posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0) == 0 &&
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
    int rc = ready ? posix_spawn(&pid, tool.c_str(), &actions, &attr, argv, environ) : -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return false;

    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    int status = wait_bounded(pid, deadline);
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace platform
