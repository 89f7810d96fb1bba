// Conversions between the document's UTF-8 text and the toolkit's strings.
#include "app/wxtext.h"

#include "app/model/utf8.h"

wxString to_wx(const std::string& utf8) {
    // Well-formed UTF-8, the common case, converts in one call. The toolkit would take
    // the reader's WTF-8 surrogates as they are, so those are replaced as bad bytes are.
    if (qv::first_bad_utf8(utf8) == std::string::npos) return wxString::FromUTF8(utf8.data(), utf8.size());
    const std::string shown = qv::replace_bad_utf8(utf8);
    return wxString::FromUTF8(shown.data(), shown.size());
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
