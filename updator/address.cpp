// The update server's addresses, the installer's name and the texts built from them.
#include "updator/address.h"

#include <climits>
#include <cstddef>

namespace updator {

// Each unreserved byte is copied as is, and each other byte becomes three characters, so the
// reserved three times the input is the most the output can need.
std::string percent_encode(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high four bits, then the low four, pick the two hex digits: "/" (0x2F) becomes
            // "%2F", a space "%20".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool plain_name(const std::string& version) {
    if (version.find('/') != std::string::npos || version.find('\\') != std::string::npos ||
        version.find("..") != std::string::npos) {
        return false;
    }
    // The bytes are tested one at a time, so the check needs no valid UTF-8 and rejects any name
    // containing these sequences.
    for (std::size_t i = 0; i < version.size(); ++i) {
        const auto c = static_cast<unsigned char>(version[i]);
        if (c < 0x20 || c == 0x7F) return false;
        // U+0080 to U+009F are 0xC2 0x80 to 0xC2 0x9F; in UTF-8 0xC2 only ever leads.
        if (c == 0xC2 && i + 1 < version.size()) {
            const auto next = static_cast<unsigned char>(version[i + 1]);
            if (next >= 0x80 && next <= 0x9F) return false;
        }
    }
    return true;
}

// The folder part is written already encoded; the title and " Version.txt" are encoded together as
// one segment, so title "Ab" ends the address in "/update%20files/Ab%20Version.txt".
std::string version_file_address(const std::string& base, const std::string& title) {
    return base + "/files/update%20files/" + percent_encode(title + " Version.txt");
}

std::string installer_name(const std::string& title, const std::string& version) {
    return title + " v" + version + " setup.exe";
}

std::string installer_address(const std::string& base, const std::string& title,
                              const std::string& version) {
    return base + "/files/" + percent_encode(installer_name(title, version));
}

std::string software_page(const std::string& base) { return base + "/orvanelsoftware.php"; }

bool valid_utf8(const std::string& bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size(), i = 0;
    while (i < n) {
        unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        unsigned cp;
        // 0xC0 and 0xC1 are not accepted as lead bytes, since they could only start an overlong
        // two-byte form of an ASCII character; 0x80 to 0xBF cannot lead, and 0xF5 and above would
        // pass U+10FFFF.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text fails here, before its missing bytes are read.
        if (n - i < len) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // The decoded code point must need its length: E0 80 80 decodes to 0, below 0x800, and
        // fails; F4 90 80 80 decodes to 0x110000 and fails.
        if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

// There is one more field than there are slashes: "a/b/" gives "a", "b" and "".
std::vector<std::string> split_fields(const std::string& body) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t slash = body.find('/', start);
        if (slash == std::string::npos) {
            fields.push_back(body.substr(start));
            return fields;
        }
        fields.push_back(body.substr(start, slash - start));
        start = slash + 1;
    }
}

static std::string offer_start(const std::string& running, const std::string& offered,
                               const std::string& note) {
    return "An update is available. You are running version " + running + ", but version " +
           offered + " is available. " + note;
}

std::string offer_message(const std::string& running, const std::string& offered,
                          const std::string& note) {
    return offer_start(running, offered, note) + ". Would you like to download it now?";
}

std::string portable_message(const std::string& running, const std::string& offered,
                             const std::string& note) {
    return offer_start(running, offered, note) +
           ". Would you like to visit the Orvanel website and download it?";
}

int gauge_value(long long total, long long size) {
    // 150 bytes of 400 gives 0.375 times 100, 37.5, truncated to 37; no clamping happens here, and
    // download_update clamps the value to 0..100 and calls this only when the size is non-zero.
    return static_cast<int>(static_cast<double>(total) / static_cast<double>(size) * 100.0);
}

bool parse_content_length(const std::string& value, long long& out) {
    size_t b = value.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return false;
    size_t e = value.find_last_not_of(" \t\r\n");
    // Only the blanks at either end are skipped, so "  42\r\n" gives 42, while "4 2" fails at the
    // inner blank; on any failure `out` keeps its old value.
    long long n = 0;
    for (size_t i = b; i <= e; ++i) {
        char c = value[i];
        if (c < '0' || c > '9') return false;
        // The test n*10 + d <= LLONG_MAX is rearranged so that it cannot overflow itself; for d =
        // 7, n may be at most (LLONG_MAX - 7) / 10.
        if (n > (LLONG_MAX - (c - '0')) / 10) return false;
        n = n * 10 + (c - '0');
    }
    out = n;
    return true;
}

}  // namespace updator
