// The command line: options, help and version texts, and the refusals.
#include "app/startup/cmdline.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

#include "app/startup/wxg.h"

namespace cmdline {

namespace {

enum class Action { Help, Raw, File, Version };

struct Option {
    Action action;
    const char* short_form;
    const char* long_form;
    const char* metavar;  // nullptr for an option without a value
    const char* help;
};

const Option kOptions[] = {
    {Action::Help, "-h", "--help", nullptr, "show this help message and exit"},
    {Action::Raw, "-r", "--raw", "RAW", "Parse in some raw JSON content on the command line."},
    {Action::File, "-f", "--file", "FILE", "Specify an input file."},
    {Action::Version, "-v", "--version", nullptr, "Show program version and exit."},
};

const char kDescription[] = "Quorvix";

bool starts_with(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// -1, -25, -0.5, -.5: text that a user means as a value, not as an option.
bool is_negative_number(const std::string& w) {
    if (w.size() < 2 || w[0] != '-') return false;
    std::size_t i = 1;
    std::size_t int_digits = 0;
    while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) ++i, ++int_digits;
    if (i == w.size()) return int_digits > 0;
    if (w[i] != '.') return false;
    ++i;
    std::size_t frac_digits = 0;
    while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) ++i, ++frac_digits;
    return i == w.size() && frac_digits > 0;
}

// How one word reads on its own.
struct Word {
    enum Kind { Value, Known, Unknown } kind = Value;
    const Option* option = nullptr;
    bool short_form = false;           // the option was written in its short form
    std::optional<std::string> joined;  // a value or further short options in the word
};

Word classify(const std::string& w) {
    Word word;
    if (w.size() < 2 || w[0] != '-') return word;  // "-" alone is a value too
    if (starts_with(w, "--")) {
        std::string name = w;
        std::optional<std::string> joined;
        std::size_t eq = w.find('=');
        if (eq != std::string::npos) {
            name = w.substr(0, eq);
            joined = w.substr(eq + 1);
        }
        // Every long form differs from the others in its first letter, so any prefix
        // after "--" names at most one option.
        for (const Option& o : kOptions) {
            if (name.size() > 2 && starts_with(o.long_form, name)) {
                word.kind = Word::Known;
                word.option = &o;
                word.joined = joined;
                return word;
            }
        }
    } else {
        for (const Option& o : kOptions) {
            if (w[1] == o.short_form[1]) {
                word.kind = Word::Known;
                word.option = &o;
                word.short_form = true;
                if (w.size() > 2) word.joined = w.substr(2);
                return word;
            }
        }
    }
    if (is_negative_number(w) || w.find(' ') != std::string::npos) return word;
    word.kind = Word::Unknown;
    return word;
}

// The word after an option that needs a value. A word holding a blank is a value
// whatever it starts with ("-r '-f x'"); otherwise it is one unless it reads as an
// option or is "--".
bool is_value_word(const std::string& w) {
    if (w.find(' ') != std::string::npos) return true;
    return w != "--" && classify(w).kind == Word::Value;
}

std::string both_forms(const Option& o) { return std::string(o.short_form) + "/" + o.long_form; }

Outcome refuse(const std::string& prog, const std::string& message) {
    Outcome r;
    r.exit = true;
    r.status = 2;
    r.err = usage_line(prog) + prog + ": error: " + message + "\n";
    return r;
}

Outcome finish(int status, std::string out) {
    Outcome r;
    r.exit = true;
    r.status = status;
    r.out = std::move(out);
    return r;
}

}  // namespace

std::string program_name(const std::string& argv0) {
#ifdef _WIN32
    std::size_t cut = argv0.find_last_of("/\\");
#else
    std::size_t cut = argv0.rfind('/');
#endif
    std::string name = cut == std::string::npos ? argv0 : argv0.substr(cut + 1);
    return name.empty() ? "quorvix" : name;
}

std::string usage_line(const std::string& prog) {
    std::string line = "usage: " + prog;
    for (const Option& o : kOptions) {
        line += " [";
        line += o.short_form;
        if (o.metavar) {
            line += " ";
            line += o.metavar;
        }
        line += "]";
    }
    return line + "\n";
}

std::string help_text(const std::string& prog) {
    std::vector<std::string> entries;
    std::size_t width = 0;
    for (const Option& o : kOptions) {
        std::string entry = std::string(o.short_form) + ", " + o.long_form;
        if (o.metavar) entry += std::string(" ") + o.metavar;
        width = std::max(width, entry.size());
        entries.push_back(entry);
    }
    std::string text = usage_line(prog) + "\n" + kDescription + "\n\noptions:\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        text += "  " + entries[i] + std::string(width - entries[i].size(), ' ') + "  " + kOptions[i].help + "\n";
    }
    return text;
}

Outcome parse(const std::vector<std::string>& args) {
    const std::string prog = program_name(args.empty() ? std::string() : args[0]);
    Options options;
    std::vector<std::string> unrecognized;
    bool only_values = false;  // after "--" no word is an option

    std::size_t i = 1;
    while (i < args.size()) {
        const std::string& w = args[i];
        if (only_values) {
            unrecognized.push_back(w);
            ++i;
            continue;
        }
        if (w == "--") {
            only_values = true;
            ++i;
            continue;
        }
        Word word = classify(w);
        if (word.kind != Word::Known) {
            unrecognized.push_back(w);
            ++i;
            continue;
        }

        const Option& o = *word.option;
        ++i;
        if (o.metavar) {
            std::string value;
            if (word.joined) {
                value = *word.joined;
            } else if (i < args.size() && is_value_word(args[i])) {
                value = args[i++];
            } else {
                return refuse(prog, "argument " + both_forms(o) + ": expected one argument");
            }
            (o.action == Action::Raw ? options.raw : options.file) = value;
            continue;
        }
        if (word.joined && !word.short_form) {
            return refuse(prog, "argument " + both_forms(o) + ": ignored explicit argument '" + *word.joined + "'");
        }
        // The options without a value act as soon as they are reached, so whatever
        // follows in the same word ("-vx", "-hr") is never looked at.
        if (o.action == Action::Help) return finish(0, help_text(prog));
        return finish(0, "Quorvix version " + wxg::version + "\n");
    }

    if (!unrecognized.empty()) {
        std::string message = "unrecognized arguments:";
        for (const std::string& w : unrecognized) message += " " + w;
        return refuse(prog, message);
    }
    Outcome r;
    r.options = std::move(options);
    return r;
}

}  // namespace cmdline
