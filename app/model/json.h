// The JSON reader and writer on the document model. No dependency on the GUI toolkit.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/model/value.h"

namespace qv {

// Deepest nesting of arrays and objects that the reader accepts. The toolkit's tree
// code recurses once per level, so a deeper document is refused with a decode error.
constexpr std::size_t kMaxDepth = 1000;

// A text that is not JSON. `pos` counts code points of the text before the offending
// token, `lineno` is 1 plus the line feeds before it, `colno` counts from 1 after the
// last line feed. `msg` says what was expected or found and holds no position.
class DecodeError : public std::runtime_error {
public:
    DecodeError(std::string msg, std::size_t pos, std::size_t lineno, std::size_t colno);
    std::string msg;
    std::size_t pos;
    std::size_t lineno;
    std::size_t colno;
};

// A value the writer cannot write (a non-finite float).
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads one JSON text (UTF-8 bytes). Throws DecodeError. Bytes that are not valid
// UTF-8 are a decode error at the first bad byte.
Value parse(std::string_view utf8);

// The compact form: no whitespace between tokens. Non-ASCII text is written as UTF-8.
std::string write_compact(const Value& v);

// The indented form: `spaces` blanks per level of nesting, one item per line with LF
// line breaks, members written as "name": value; empty containers as [] and {}.
std::string write_indented(const Value& v, int spaces);

// The compact form of the string `s`, as write_compact gives it for a string value;
// the tree's fill writes member names this way without wrapping each in a value.
std::string write_string_compact(std::string_view s);

// Append the compact form of `v`, or of the string `s`, to `out`: a caller writing
// many short texts keeps one buffer.
void append_compact(std::string& out, const Value& v);
void append_compact(std::string& out, std::string_view s);

}  // namespace qv
