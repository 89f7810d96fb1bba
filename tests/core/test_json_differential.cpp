// The reader against python3's json module (made strict by differential_oracle.py) on
// the conformance suite and on thousands of broken and mutated texts: the same texts
// accepted, the same message and position for each refused one, the same written forms.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "app/model/json.h"

namespace fs = std::filesystem;

namespace {

// Each byte becomes two lowercase hex digits, high half first, so any text, including newlines,
// NUL bytes and invalid UTF-8, fits on one line of the inputs file. For example "\n" (byte 0x0a)
// becomes "0a".
std::string to_hex(const std::string& s) {
    static const char h[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out.push_back(h[c >> 4]);
        out.push_back(h[c & 15]);
    }
    return out;
}

// Reads the digits two at a time, so an odd last digit is dropped by the loop test i + 1 < size.
// std::stoi throws on a pair that holds no hex digit.
std::string from_hex(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) out.push_back(static_cast<char>(std::stoi(s.substr(i, 2), nullptr, 16)));
    return out;
}

// Splits at every tab and keeps empty fields. "a\t\tb" gives "a", "" and "b", and a line with no
// tab gives one field, so the result always has at least one entry.
std::vector<std::string> split_tabs(const std::string& line) {
    std::vector<std::string> f;
    std::size_t start = 0;
    for (;;) {
        std::size_t t = line.find('\t', start);
        f.push_back(line.substr(start, t == std::string::npos ? std::string::npos : t - start));
        if (t == std::string::npos) return f;
        start = t + 1;
    }
}

// The output is the seven hand-written seeds, then each suite file of at most 4096 bytes, then 24
// mutants of every seed in seed order. Each mutant carries one to three random edits.
std::vector<std::string> corpus() {
    std::vector<std::string> seeds = {
        R"({"a": [1, 2.5, -3e4, {"b": null}], "c": "x\u00e9\ud83d\ude00", "d": true, "e": false})",
        R"([0, -0, -0.0, 1E5, 1e-7, 123456789012345678901234567890, 0.1, 1.5e+300, 2e-320])",
        R"({"k\n": "\"\\\/\b\f\n\r\t", "dup": 1, "dup": [2], "\ud800": "\udc00\ud800\ud800\udc00"})",
        "[\n  {\"name\": \"\xc3\xa9l\xc3\xa8ve\", \"id\": 7},\n  [[], {}, [[[]]]],\n  \"\xf0\x9f\x98\x80\"\n]",
        "  \"plain\"  ",
        "[1e400, -1e400, NaN, Infinity, -Infinity]",
        "{\"a\":{\"b\":{\"c\":{\"d\":[1,[2,[3,[4]]]]}}}}",
    };
    fs::path dir = fs::path(QUORVIX_TESTDATA) / "JSONTestSuite" / "test_parsing";
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        if (ss.str().size() <= 4096) seeds.push_back(ss.str());
    }
    // Sorting starts after the seven hand-written seeds, so they keep their places. Only the file
    // contents are put in byte order. Mutants are drawn from one fixed-seed generator in seed
    // order, so an unsorted list would give different mutants on each run.
    std::sort(seeds.begin() + 7, seeds.end());  // directory order varies; the corpus must not

    // Pieces that make the mutants reach every branch of the reader.
    const std::vector<std::string> pieces = {
        "{", "}", "[", "]", ":", ",", "\"", "\\", " ", "\n", "\t", "\r", "0", "1", "9", "-", "+", ".", "e", "E",
        "t", "n", "f", "null", "true", "u", "\\u", "\\ud800", "\\udc00", "\\u00", "\x01", "\x1f", "\x7f",
        "\xc3\xa9", "\xf0\x9f\x98\x80", "\xe2\x82", "\xff", "x", "NaN", "1e999", "\"a\":", "[]", "{}"};
    std::mt19937 rng(20240611);
    // Gives a value in 0..n-1. An n of zero is treated as 1, so it returns 0 instead of taking a
    // remainder by zero.
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % (n ? n : 1)); };
    std::vector<std::string> out = seeds;
    for (const std::string& seed : seeds) {
        for (int m = 0; m < 24; ++m) {
            std::string s = seed;
            int edits = 1 + static_cast<int>(pick(3));
            for (int e = 0; e < edits; ++e) {
                // at runs from 0 to size. At size it points past the last byte, which the erase,
                // replace and swap cases check for before they touch a byte.
                std::size_t at = pick(s.size() + 1);
                switch (pick(6)) {
                    case 0: if (!s.empty() && at < s.size()) s.erase(at, 1); break;
                    case 1: s.insert(at, pieces[pick(pieces.size())]); break;
                    case 2: if (at < s.size()) s[at] = pieces[pick(pieces.size())][0]; break;
                    // Cuts the text at at. When at equals size, the text stays as it is.
                    case 3: s.resize(at); break;
                    case 4: if (at + 1 < s.size()) std::swap(s[at], s[at + 1]); break;
                    case 5: {
                        std::size_t len = pick(8) + 1;
                        // Copies up to len bytes from a random start to position at. substr stops
                        // at the end, and a start equal to size copies nothing.
                        s.insert(at, s.substr(pick(s.size() + 1), len));
                        break;
                    }
                }
            }
            out.push_back(s);
        }
    }
    return out;
}

}  // namespace

// Inputs go out one hex line each. The oracle writes one tab-separated answer line per input, in
// the same order, and the first field names the outcome.
TEST(JsonDifferential, AgreesWithPythonOnBrokenAndMutatedTexts) {
    std::vector<std::string> inputs = corpus();
    // The process id in the folder name keeps runs that happen at the same time apart.
    fs::path work = fs::temp_directory_path() / ("quorvix-differential-" + std::to_string(getpid()));
    fs::create_directories(work);
    fs::path in_path = work / "inputs.txt", out_path = work / "answers.txt";
    {
        std::ofstream in(in_path, std::ios::binary);
        for (const std::string& s : inputs) in << to_hex(s) << '\n';
    }
    fs::path oracle = fs::path(QUORVIX_SOURCE_DIR) / "tests" / "core" / "differential_oracle.py";
    // Single quotes keep paths with spaces as one shell word each.
    std::string cmd = "python3 '" + oracle.string() + "' '" + in_path.string() + "' '" + out_path.string() + "'";
    // Any non-zero status, whether python3 is missing or the script fails, ends the test here.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "python3 must be installed to run " << cmd;

    std::ifstream answers(out_path, std::ios::binary);
    std::string line;
    std::size_t k = 0, compared = 0, refused = 0;
    // The loop stops at the end of the inputs or the end of the answers, whichever comes first.
    // The check after the loop catches an answer list that is too short.
    for (; k < inputs.size() && std::getline(answers, line); ++k) {
        const std::string& text = inputs[k];
        std::vector<std::string> f = split_tabs(line);
        SCOPED_TRACE("input " + std::to_string(k) + ": " + text.substr(0, 200));
        const std::string& kind = f[0];
        // Answers of kind "bom" and "deep" are neither compared nor counted.
        if (kind == "bom" || kind == "deep") continue;
        ++compared;
        // For "ok", fields 1 and 2 hold the hex of python's compact form and of its form indented
        // by 2.
        if (kind == "ok") {
            qv::Value v;
            try {
                v = qv::parse(text);
            } catch (const qv::DecodeError& e) {
                ADD_FAILURE() << "refused what python reads: " << e.what();
                continue;
            }
            EXPECT_EQ(qv::write_compact(v), from_hex(f[1]));
            EXPECT_EQ(qv::write_indented(v, 2), from_hex(f[2]));
            continue;
        }
        // Every kind other than the skipped ones and "ok" counts as a refusal, including an
        // unknown kind.
        ++refused;
        try {
            qv::parse(text);
            ADD_FAILURE() << "read what python refuses (" << kind << ")";
        } catch (const qv::DecodeError& e) {
            // A "decode" answer carries the message, position, line and column. A "utf8" answer
            // carries only the position. "range" and "constant" only fix the message.
            if (kind == "decode") {
                EXPECT_EQ(e.msg, f[1]);
                EXPECT_EQ(std::to_string(e.pos), f[2]);
                EXPECT_EQ(std::to_string(e.lineno), f[3]);
                EXPECT_EQ(std::to_string(e.colno), f[4]);
            } else if (kind == "utf8") {
                EXPECT_EQ(e.msg, "Invalid UTF-8 byte");
                EXPECT_EQ(std::to_string(e.pos), f[1]);
            } else if (kind == "range") {
                EXPECT_EQ(e.msg, "Number out of range");
            } else if (kind == "constant") {
                EXPECT_EQ(e.msg, "Expecting value");
            } else {
                ADD_FAILURE() << "unknown answer " << line;
            }
        }
        // Once a failure is recorded, k stops short of the input count, so the check below also
        // fails.
        if (HasFailure()) break;  // one disagreement is enough to look at
    }
    EXPECT_EQ(k, inputs.size()) << "the oracle answered fewer inputs";
    // The corpus exercises both sides.
    EXPECT_GT(compared, 5000u);
    // More than a third of the compared inputs must be refusals. For example, 6000 compared needs
    // more than 2000 refused.
    EXPECT_GT(refused, compared / 3);
    fs::remove_all(work);
}
