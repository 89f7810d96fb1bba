// Conversions between the document's UTF-8 text and the toolkit's strings.
#pragma once

#include <string>

#include <wx/string.h>

// UTF-8 (or the WTF-8 form the reader keeps for lone surrogate escapes) to a toolkit
// string. A byte sequence that is not valid UTF-8 becomes U+FFFD, one per bad byte,
// so nothing turns silently into an empty text.
wxString to_wx(const std::string& utf8);

// The code points of a toolkit string, into `out` (cleared first, so that a walk over
// many strings reuses one buffer), or as a new string.
void code_points(const wxString& s, std::u32string& out);
std::u32string code_points(const wxString& s);

// A toolkit string to UTF-8.
std::string from_wx(const wxString& s);
