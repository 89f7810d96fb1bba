/*
 * Checks the command-line reader against fixed texts: the help and usage texts built from the
 * program name, the option values it takes, and the outcomes that end the program with a status
 * and the text written. Every case goes through run, which puts a program path in front of the
 * words, so parse gets the same shape as a real argument list. An accepted line leaves exit false
 * and fills options.raw and options.file. An ending line sets exit, status, out and err; an
 * error's err is the usage line, then the program name, "error: " and the message.
 */
#include "app/startup/cmdline.h"

#include <gtest/gtest.h>

namespace {

// The full help for the name quorvix. help_text must give it byte for byte, so any change of
// wording or column width in the reader's help has to be made here as well.
const char kHelp[] =
    "usage: quorvix [-h] [-r RAW] [-f FILE] [-v]\n"
    "\n"
    "Quorvix\n"
    "\n"
    "options:\n"
    "  -h, --help       show this help message and exit\n"
    "  -r, --raw RAW    Parse in some raw JSON content on the command line.\n"
    "  -f, --file FILE  Specify an input file.\n"
    "  -v, --version    Show program version and exit.\n";

// The usage line alone, which starts every error text; the ending cases build the expected err
// from it and the message.
const char kUsage[] = "usage: quorvix [-h] [-r RAW] [-f FILE] [-v]\n";
const char kVersion[] = "Quorvix version 1.0\n";

// Takes the words by value so the program path can be put in front; the path's last part, quorvix,
// is the name every expected text uses.
cmdline::Outcome run(std::vector<std::string> words) {
    words.insert(words.begin(), "/usr/local/bin/quorvix");
    return cmdline::parse(words);
}

TEST(CommandLine, HelpTextAndProgramName) {
    EXPECT_EQ(cmdline::help_text("quorvix"), kHelp);
    // program_name keeps only what follows the last separator, and a bare word comes back
    // unchanged.
    EXPECT_EQ(cmdline::program_name("/opt/x/bin/qv-2"), "qv-2");
    EXPECT_EQ(cmdline::program_name("quorvix"), "quorvix");
    EXPECT_EQ(cmdline::usage_line(cmdline::program_name("./build/qv")), "usage: qv [-h] [-r RAW] [-f FILE] [-v]\n");
    // The name the program was started under is the one its texts show.
    cmdline::Outcome r = cmdline::parse({"/tmp/other-name", "-x"});
    EXPECT_EQ(r.err, "usage: other-name [-h] [-r RAW] [-f FILE] [-v]\nother-name: error: unrecognized arguments: -x\n");
}

// One line the reader accepts: the words after the program path, and the raw and file values
// expected, nullopt where the option is absent.
struct Accepted {
    std::vector<std::string> words;
    std::optional<std::string> raw;
    std::optional<std::string> file;
};

// A value comes as the next word, joined to a short option, or after '=' on a long one. A long
// option may be cut to any prefix that names only it, so --r and --ra both mean --raw. A joined
// short value keeps its '=': -r=x gives "=x". A later occurrence replaces an earlier one. A next
// word starting with '-' still counts as a value when it reads as a negative number, is "-" alone
// or holds a blank.
TEST(CommandLine, ValuesAreTaken) {
    const Accepted cases[] = {
        {{}, std::nullopt, std::nullopt},
        {{"-r", "[1]"}, "[1]", std::nullopt},
        {{"--raw", "[1]", "--file", "a.json"}, "[1]", "a.json"},
        {{"--ra", "x"}, "x", std::nullopt},
        {{"--r", "x", "--fi", "y"}, "x", "y"},
        {{"-r[1, 2]"}, "[1, 2]", std::nullopt},
        {{"-fdoc.json"}, std::nullopt, "doc.json"},
        {{"-r=x"}, "=x", std::nullopt},
        {{"--raw=-x"}, "-x", std::nullopt},
        {{"--ra=a=b"}, "a=b", std::nullopt},
        {{"--file="}, std::nullopt, ""},
        {{"-r", ""}, "", std::nullopt},
        {{"-r", "-1"}, "-1", std::nullopt},
        {{"-r", "-0.5"}, "-0.5", std::nullopt},
        {{"-r", "-.5"}, "-.5", std::nullopt},
        {{"-f", "-"}, std::nullopt, "-"},
        {{"-r", "-x y"}, "-x y", std::nullopt},
        // A word holding a blank is a value even when it reads as an option.
        {{"-r", "-f x"}, "-f x", std::nullopt},
        {{"-r", "-v x"}, "-v x", std::nullopt},
        {{"-f", "--raw=a b"}, std::nullopt, "--raw=a b"},
        {{"-r", "-- x"}, "-- x", std::nullopt},
        {{"-r", "-h "}, "-h ", std::nullopt},
        {{"-r", "{\"a\": 1}"}, "{\"a\": 1}", std::nullopt},
        {{"-r", "1", "-r", "2"}, "2", std::nullopt},
        {{"-f", "a", "--file=b"}, std::nullopt, "b"},
    };
    for (const Accepted& c : cases) {
        cmdline::Outcome r = run(c.words);
        // Each word is bracketed so that an empty word, or one with blanks, is visible in a
        // failure message.
        std::string shown;
        for (const auto& w : c.words) shown += "[" + w + "]";
        EXPECT_FALSE(r.exit) << shown << " " << r.err;
        EXPECT_EQ(r.options.raw, c.raw) << shown;
        EXPECT_EQ(r.options.file, c.file) << shown;
    }
}

// A line that ends the program. err_message is empty when nothing goes to standard error;
// otherwise the loop below wraps it in the usage line and the error prefix.
struct Ending {
    std::vector<std::string> words;
    int status;
    std::string out;
    std::string err_message;  // the text after "quorvix: error: ", empty when none
};

// Help and version end with status 0 and their text on standard output only; errors end with
// status 2 and text on standard error only. The first of -h and -v met decides, even inside a
// joined group such as -vr. Unrecognized words are gathered and reported together only when
// nothing ended the line before. After "--" every word is positional, so -r there is a stray word
// too.
TEST(CommandLine, EndsWithTextsAndStatus) {
    const std::string raw_missing = "argument -r/--raw: expected one argument";
    const std::string file_missing = "argument -f/--file: expected one argument";
    const Ending cases[] = {
        {{"-h"}, 0, kHelp, ""},
        {{"--help"}, 0, kHelp, ""},
        {{"--he"}, 0, kHelp, ""},
        {{"-v"}, 0, kVersion, ""},
        {{"--version"}, 0, kVersion, ""},
        {{"--ver"}, 0, kVersion, ""},
        // --help and --version act where they stand; stray words wait for the end.
        {{"data.json", "--version"}, 0, kVersion, ""},
        {{"--version", "data.json"}, 0, kVersion, ""},
        {{"-x", "-h"}, 0, kHelp, ""},
        {{"-v", "-h"}, 0, kVersion, ""},
        {{"-h", "-v"}, 0, kHelp, ""},
        {{"-v", "-r"}, 0, kVersion, ""},
        {{"-vh"}, 0, kVersion, ""},
        {{"-vr"}, 0, kVersion, ""},
        {{"-vx"}, 0, kVersion, ""},
        {{"-hv"}, 0, kHelp, ""},
        // An option lacking its value before them is refused first.
        {{"-r", "-v"}, 2, "", raw_missing},
        {{"-f", "--help"}, 2, "", file_missing},
        {{"-r"}, 2, "", raw_missing},
        {{"--file"}, 2, "", file_missing},
        {{"-r", "-x"}, 2, "", raw_missing},
        {{"-r", "--"}, 2, "", raw_missing},
        {{"-r", "-f", "a"}, 2, "", raw_missing},
        {{"data.json"}, 2, "", "unrecognized arguments: data.json"},
        {{"a", "-r", "[1]", "--bogus", "b"}, 2, "", "unrecognized arguments: a --bogus b"},
        {{"-x"}, 2, "", "unrecognized arguments: -x"},
        {{"-1"}, 2, "", "unrecognized arguments: -1"},
        {{"--", "-r", "x"}, 2, "", "unrecognized arguments: -r x"},
        {{"--version=1"}, 2, "", "argument -v/--version: ignored explicit argument '1'"},
        // A missing value ends the line before later stray words are looked at.
        {{"stray", "-f"}, 2, "", file_missing},
    };
    for (const Ending& c : cases) {
        cmdline::Outcome r = run(c.words);
        std::string shown;
        for (const auto& w : c.words) shown += "[" + w + "]";
        EXPECT_TRUE(r.exit) << shown;
        EXPECT_EQ(r.status, c.status) << shown;
        EXPECT_EQ(r.out, c.out) << shown;
        // The parentheses make the inner sums std::string first; kUsage plus a string literal
        // alone would add two pointers and not compile.
        EXPECT_EQ(r.err, c.err_message.empty() ? "" : kUsage + ("quorvix: error: " + c.err_message + "\n"))
            << shown;
    }
}

}  // namespace
