// The command line: options, help and version texts, and the refusals with their
// exit statuses. No dependency on the GUI toolkit.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cmdline {

// The values the command line gave; each is absent when its option is not there.
struct Options {
    std::optional<std::string> raw;
    std::optional<std::string> file;
};

// What parsing decided. When `exit` is set the program writes `out` to standard
// output and `err` to standard error and ends with `status`, doing nothing else.
struct Outcome {
    bool exit = false;
    int status = 0;
    std::string out;
    std::string err;
    Options options;
};

// The last component of the command's first word; "quorvix" when there is none.
std::string program_name(const std::string& argv0);

// The usage line and the whole help text, each line ended by a line end.
std::string usage_line(const std::string& prog);
std::string help_text(const std::string& prog);

// Parses the whole command line, `args[0]` being the command itself. Options are
// handled from left to right: --help and --version act as soon as they are reached,
// an option that lacks its value is refused there, and words that are neither an
// option nor a value are refused only once the whole line has been read.
Outcome parse(const std::vector<std::string>& args);

}  // namespace cmdline
