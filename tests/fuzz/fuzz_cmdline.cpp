// The command-line parser never crashes, and every outcome has the shape the program
// relies on: help and version go to standard output with status 0, a refusal goes to
// standard error as the usage line and one error line with status 2, and a command
// line that starts the editor writes nothing and carries only words it was given.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/startup/cmdline.h"
#include "check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Words are separated by NUL bytes, as they are in a real argument vector.
    std::vector<std::string> args;
    std::string word;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(word);
            word.clear();
        } else {
            word.push_back(static_cast<char>(data[i]));
        }
    }
    args.push_back(word);

    const cmdline::Outcome out = cmdline::parse(args);
    const std::string prog = cmdline::program_name(args[0]);
    FUZZ_CHECK(!prog.empty());
    if (!out.exit) {
        FUZZ_CHECK(out.status == 0 && out.out.empty() && out.err.empty());
        auto given = [&](const std::string& value) {
            // The value is a word, or the tail of one (joined to its option).
            return std::any_of(args.begin() + 1, args.end(), [&](const std::string& a) {
                return a.size() >= value.size() && a.compare(a.size() - value.size(), value.size(), value) == 0;
            });
        };
        if (out.options.raw) FUZZ_CHECK(given(*out.options.raw));
        if (out.options.file) FUZZ_CHECK(given(*out.options.file));
        return 0;
    }
    if (out.status == 0) {
        FUZZ_CHECK(out.err.empty());
        FUZZ_CHECK(out.out == cmdline::help_text(prog) || out.out == "Quorvix version 1.0\n");
    } else {
        FUZZ_CHECK(out.status == 2);
        FUZZ_CHECK(out.out.empty());
        const std::string usage = cmdline::usage_line(prog);
        FUZZ_CHECK(out.err.compare(0, usage.size(), usage) == 0);
        const std::string rest = out.err.substr(usage.size());
        FUZZ_CHECK(rest.compare(0, prog.size() + 9, prog + ": error: ") == 0);
        FUZZ_CHECK(!rest.empty() && rest.back() == '\n');
    }
    return 0;
}
