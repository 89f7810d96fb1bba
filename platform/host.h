// What the host provides: the home folder and the fixed folders below it, opening a
// file or an address through the desktop, and ending the process. Each action that
// leaves the program can be replaced by tests, which then see the call instead.
#pragma once

#include <functional>
#include <string>

namespace platform {

// The user's home folder, without a trailing separator.
std::string home_folder();

// Joins path components with the native separator.
std::string join(const std::string& a, const std::string& b);

// The user's downloads folder below the home folder; it is never created here.
std::string downloads_folder();

// The program's own process id.
long own_pid();

// Opens a file or a web address with the desktop's default program; false on failure.
bool open_file(const std::string& path);
bool open_url(const std::string& url);

// Flushes standard output and standard error, then ends the process at once with
// `status`, without running static destructors or waiting for worker threads.
[[noreturn]] void exit_process(int status);

// Test seams: when set, they are called instead of the real action. A replaced
// exit_process must not return normally either; tests make it throw.
extern std::function<bool(const std::string&)> open_file_hook;
extern std::function<bool(const std::string&)> open_url_hook;
extern std::function<void(int)> exit_hook;

}  // namespace platform
