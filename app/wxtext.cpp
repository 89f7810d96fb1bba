#include "app/wxtext.h"

namespace {

// Length of the valid UTF-8 sequence at s[i] and its code point, or 0 when the byte
// there starts no valid sequence. Surrogate code points (the reader's WTF-8 form of
// lone surrogate escapes) are reported with their value so the caller can replace them.
std::size_t decode_one(const std::string& s, std::size_t i, char32_t& cp) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) { cp = c; return 1; }
    std::size_t len;
    char32_t min;
    if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; min = 0x80; }
    else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; min = 0x800; }
    else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; min = 0x10000; }
    else return 0;
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF) return 0;
    return len;
}

}  // namespace

wxString to_wx(const std::string& utf8) {
    // The common case: valid UTF-8 without surrogates converts in one call.
    wxString fast = wxString::FromUTF8(utf8.data(), utf8.size());
    if (!fast.empty() || utf8.empty()) {
        bool surrogate = false;
        for (std::size_t i = 0; i + 1 < utf8.size(); ++i) {
            if (static_cast<unsigned char>(utf8[i]) == 0xED &&
                static_cast<unsigned char>(utf8[i + 1]) >= 0xA0) {
                surrogate = true;
                break;
            }
        }
        if (!surrogate) return fast;
    }
    std::u32string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        std::size_t len = decode_one(utf8, i, cp);
        if (len == 0) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp >= 0xD800 && cp <= 0xDFFF ? char32_t(0xFFFD) : cp);
        i += len;
    }
    wxString result;
    result.reserve(out.size());
    for (char32_t cp : out) result.append(wxUniChar(static_cast<wxUint32>(cp)));
    return result;
}

std::string from_wx(const wxString& s) {
    wxScopedCharBuffer buf = s.utf8_str();
    return std::string(buf.data(), buf.length());
}

void code_points(const wxString& s, std::u32string& out) {
    out.clear();
    for (wxString::const_iterator it = s.begin(); it != s.end(); ++it) {
        out.push_back(static_cast<char32_t>((*it).GetValue()));
    }
}

std::u32string code_points(const wxString& s) {
    std::u32string out;
    out.reserve(s.length());
    code_points(s, out);
    return out;
}
