// Writes the benchmark inputs: the same bytes for the same arguments on every run,
// so timings of different runs and machines compare like with like.
//
//   qvbench_gen nested  OUT BYTES   arrays of objects with strings, integers, floats
//                                   and nested arrays, about BYTES long
//   qvbench_gen object  OUT N       an object of N members (name -> small integer)
//   qvbench_gen pairs   OUT N       an array of the object's N names and N values in
//                                   turn: the same bytes, with commas for its colons
//   qvbench_gen ints    OUT N       an array of N small integers
//   qvbench_gen strings OUT N       a flat array of N strings
//   qvbench_gen cjk     OUT BYTES   records like nested, their texts mostly CJK, about
//                                   BYTES long: a minified document beyond ASCII
//   qvbench_gen records OUT BYTES   one flat array of nested's records, about BYTES long
//   qvbench_gen names8  OUT N       an object of N members with distinct random names
//                                   of 8 letters and digits (name -> small integer)
//   qvbench_gen crafted OUT N       the same with N names of 8 bytes that share one
//                                   value of the name hash the model once had
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "tests/support/crafted_names.h"

namespace {

struct Rng {
    std::uint64_t s;
    std::uint64_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    std::uint64_t below(std::uint64_t n) { return next() % n; }
};

const char* const kWords[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel",
                              "india", "juliett", "kilo", "lima", "mike", "november", "oscar", "papa"};
// Text the writers must agree on byte for byte: escapes, non-ASCII and a control.
const char* const kOdd[] = {"caf\xc3\xa9 cr\xc3\xa8me", "quote \\\" and backslash \\\\", "tab\\tnew\\nline",
                            "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", "emoji \xf0\x9f\x99\x82", "ctrl \\u0001 end",
                            "slash / kept"};

// Words of three-byte characters (CJK and kana), with a Latin word now and then.
const char* const kCjkWords[] = {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", "\xe4\xb8\xad\xe6\x96\x87",
                                 "\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4", "\xe6\x9d\xb1\xe4\xba\xac",
                                 "\xe5\x8c\x97\xe4\xba\xac", "\xe3\x83\x87\xe3\x83\xbc\xe3\x82\xbf",
                                 "\xe6\x96\x87\xe5\xad\x97\xe5\x88\x97", "\xe6\xa4\x9c\xe7\xb4\xa2",
                                 "\xe7\xb7\xa8\xe9\x9b\x86", "\xe4\xbf\x9d\xe5\xad\x98",
                                 "\xe6\x95\xb0\xe5\x80\xa4", "\xe9\x85\x8d\xe5\x88\x97",
                                 "caf\xc3\xa9", "na\xc3\xafve", "data", "\xe5\xaf\xb9\xe8\xb1\xa1"};

void words(std::string& out, Rng& r, int n, const char* const* list = kWords) {
    out += '"';
    for (int i = 0; i < n; ++i) {
        if (i) out += ' ';
        out += list[r.below(16)];
    }
    out += '"';
}

// Floats whose shortest form is the same in every correct writer: a few decimals,
// and now and then one that needs an exponent.
void number_float(std::string& out, Rng& r) {
    char buf[64];
    switch (r.below(8)) {
        case 0: std::snprintf(buf, sizeof buf, "%de-%d", int(r.below(9) + 1), int(r.below(20) + 5)); break;
        case 1: std::snprintf(buf, sizeof buf, "%d.5e+%d", int(r.below(9) + 1), int(r.below(40) + 17)); break;
        default: std::snprintf(buf, sizeof buf, "%d.%03d", int(r.below(100000)) - 50000, int(r.below(999) + 1));
    }
    out += buf;
}

void record(std::string& out, Rng& r, std::uint64_t id, const char* const* list = kWords) {
    out += "{\"id\":" + std::to_string(id) + ",\"name\":";
    words(out, r, 2, list);
    out += ",\"score\":";
    number_float(out, r);
    out += ",\"count\":" + std::to_string(static_cast<long long>(r.below(2000000)) - 1000000);
    if (r.below(16) == 0) out += ",\"big\":123456789012345678901234567890";
    out += ",\"active\":";
    out += r.below(2) ? "true" : "false";
    out += ",\"note\":null,\"text\":";
    if (r.below(4) == 0) {
        out += '"';
        out += kOdd[r.below(7)];
        out += '"';
    } else {
        words(out, r, 6, list);
    }
    out += ",\"tags\":[";
    for (int i = 0, n = int(r.below(4)); i < n; ++i) {
        if (i) out += ',';
        words(out, r, 1, list);
    }
    out += "],\"points\":[";
    for (int i = 0, n = int(r.below(3) + 1); i < n; ++i) {
        if (i) out += ',';
        out += "[" + std::to_string(r.below(1000)) + ",";
        number_float(out, r);
        out += "]";
    }
    out += "],\"child\":{\"level\":" + std::to_string(r.below(10)) + ",\"empty\":{},\"list\":[]}}";
}

std::string name(std::uint64_t i) {
    // Unique, with spread-out prefixes so that no hash or order is favoured.
    char buf[64];
    std::snprintf(buf, sizeof buf, "m%08llx-%07llu", static_cast<unsigned long long>((i * 2654435761u) & 0xffffffffu),
                  static_cast<unsigned long long>(i));
    return buf;
}

void object_of(std::string& out, const std::vector<std::string>& names) {
    out += '{';
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) out += ',';
        out += '"' + names[i] + "\":" + std::to_string(i % 1000);
    }
    out += '}';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: qvbench_gen nested|cjk|records|object|pairs|ints|strings|names8|crafted OUT SIZE\n");
        return 2;
    }
    const std::string kind = argv[1];
    const std::uint64_t n = std::strtoull(argv[3], nullptr, 10);
    Rng r{0x9e3779b97f4a7c15ull};
    std::string out;
    if (kind == "nested" || kind == "cjk") {
        const char* const* list = kind == "cjk" ? kCjkWords : kWords;
        // Groups of records, so the document nests: [[{...}, ...], ...].
        out.reserve(n + 4096);
        out += '[';
        std::uint64_t id = 0;
        while (out.size() < n) {
            if (id) out += ',';
            out += '[';
            for (int k = 0; k < 50; ++k) {
                if (k) out += ',';
                record(out, r, id++, list);
            }
            out += ']';
        }
        out += ']';
    } else if (kind == "records") {
        out += '[';
        for (std::uint64_t id = 0; out.size() < n; ++id) {
            if (id) out += ',';
            record(out, r, id);
        }
        out += ']';
    } else if (kind == "names8") {
        static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        std::unordered_set<std::string> seen;
        std::vector<std::string> names;
        while (names.size() < n) {
            std::string s(8, ' ');
            for (char& c : s) c = kChars[r.below(sizeof kChars - 1)];
            if (seen.insert(s).second) names.push_back(s);
        }
        object_of(out, names);
    } else if (kind == "crafted") {
        const std::vector<std::string> names = crafted_names(n);
        if (names.size() < n) {
            std::fprintf(stderr, "qvbench_gen: only %zu crafted names\n", names.size());
            return 1;
        }
        object_of(out, names);
    } else if (kind == "object" || kind == "pairs") {
        const bool object = kind == "object";
        out += object ? '{' : '[';
        for (std::uint64_t i = 0; i < n; ++i) {
            if (i) out += ',';
            out += '"' + name(i) + '"';
            out += (object ? ':' : ',') + std::to_string(i % 1000);
        }
        out += object ? '}' : ']';
    } else if (kind == "ints") {
        out += '[';
        for (std::uint64_t i = 0; i < n; ++i) {
            if (i) out += ',';
            out += std::to_string(r.below(1000));
        }
        out += ']';
    } else if (kind == "strings") {
        out += '[';
        for (std::uint64_t i = 0; i < n; ++i) {
            if (i) out += ',';
            out += "\"item " + std::to_string(i) + " ";
            out += kWords[r.below(16)];
            out += '"';
        }
        out += ']';
    } else {
        std::fprintf(stderr, "qvbench_gen: unknown kind %s\n", kind.c_str());
        return 2;
    }
    FILE* f = std::fopen(argv[2], "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
