// The JSON reader and writer. No dependency on the GUI toolkit.
//
// Both work with explicit stacks instead of recursion, so the depth of a document is
// limited by kMaxDepth and memory, never by the call stack. The reader's messages and
// positions follow the widely used Python reader closely, so that a user sees the same
// place named whichever tool checked the text: every error points at the start of the
// token that could not be read (the opening quote of an unterminated string, the
// backslash of a bad escape, the first character after a value where a delimiter or the
// end was due).
#include "app/model/json.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "app/model/document.h"
#include "app/model/numtext.h"
#include "app/model/builder.h"
#include "app/model/utf8.h"

namespace qv {

namespace {

std::string describe(const std::string& msg, std::size_t pos, std::size_t lineno, std::size_t colno) {
    return msg + ": line " + std::to_string(lineno) + " column " + std::to_string(colno) + " (char " +
           std::to_string(pos) + ")";
}

}  // namespace

DecodeError::DecodeError(std::string m, std::size_t p, std::size_t l, std::size_t c)
    : std::runtime_error(describe(m, p, l, c)), msg(std::move(m)), pos(p), lineno(l), colno(c) {}

namespace {

// ---------------------------------------------------------------------------- UTF-8

void append_utf8(std::string& out, std::uint32_t cp) {
    // Code points D800..DFFF are written with the three-byte pattern as well: a lone
    // surrogate escape is kept that way and the writer turns it back into \uXXXX.
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// --------------------------------------------------------------------------- reader

inline bool is_ws(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
inline bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

int hex_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Counts the commas and colons of the text, an upper bound for how many values and
// member names the scratch stack can hold at once: each completed item of an open
// container but its last is followed by a comma, each name by a colon.
std::size_t separators(const unsigned char* s, std::size_t n) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < n; ++i) count += (s[i] == ',') + (s[i] == ':');
    return count;
}

class Reader {
public:
    Reader(std::string_view text)
        : s_(reinterpret_cast<const unsigned char*>(text.data())), n_(text.size()) {}

    Value run() {
        std::size_t bad = first_bad_utf8(std::string_view(reinterpret_cast<const char*>(s_), n_));
        if (bad != std::string::npos) fail("Invalid UTF-8 byte", bad);
        try {
            values_.reserve(separators(s_, n_) + 2);
        } catch (const std::bad_alloc&) {
            // Then the stack grows as it needs.
        }
        // A byte order mark is not part of the text; it counts as one character.
        if (n_ >= 3 && s_[0] == 0xEF && s_[1] == 0xBB && s_[2] == 0xBF) i_ = 3;
        skip_ws();
        parse_document();
        skip_ws();
        if (i_ != n_) fail("Extra data", i_);
        return std::move(values_.back());
    }

private:
    struct Frame {
        bool object;
        std::size_t vstart;  // first item of this container on values_
    };

    const unsigned char* s_;
    std::size_t n_;
    std::size_t i_ = 0;
    // The completed items of every open container, innermost last; an object's
    // members stand as name, value, name, value, the layout of its members.
    detail::Scratch values_;
    std::vector<Frame> frames_;
    std::string unescaped_;  // a string with escapes, decoded

    [[noreturn]] void fail(const char* msg, std::size_t byte_off) const {
        // The text before byte_off is valid UTF-8: count lead bytes for characters.
        std::size_t pos = 0, line = 1, col_start = 0;
        for (std::size_t k = 0; k < byte_off && k < n_; ++k) {
            unsigned char c = s_[k];
            if ((c & 0xC0) == 0x80) continue;
            ++pos;
            if (c == '\n') {
                ++line;
                col_start = pos;
            }
        }
        throw DecodeError(msg, pos, line, pos - col_start + 1);
    }

    void skip_ws() {
        while (i_ < n_ && is_ws(s_[i_])) ++i_;
    }

    void parse_document() {
        enum class State { Value, Key, After } st = State::Value;
        for (;;) {
            switch (st) {
                case State::Value: {
                    if (i_ >= n_) fail("Expecting value", i_);
                    unsigned char c = s_[i_];
                    if (c == '{' || c == '[') {
                        if (frames_.size() >= kMaxDepth) fail("Nesting too deep", i_);
                        frames_.push_back(Frame{c == '{', values_.size()});
                        ++i_;
                        skip_ws();
                        if (i_ < n_ && s_[i_] == (c == '{' ? '}' : ']')) {
                            ++i_;
                            close_container();
                            st = State::After;
                        } else {
                            st = c == '{' ? State::Key : State::Value;
                        }
                        continue;
                    }
                    parse_scalar();
                    st = State::After;
                    continue;
                }
                case State::Key: {
                    if (i_ >= n_ || s_[i_] != '"') fail("Expecting property name enclosed in double quotes", i_);
                    values_.push(parse_string());
                    skip_ws();
                    if (i_ >= n_ || s_[i_] != ':') fail("Expecting ':' delimiter", i_);
                    ++i_;
                    skip_ws();
                    st = State::Value;
                    continue;
                }
                case State::After: {
                    if (frames_.empty()) return;
                    skip_ws();
                    const Frame& f = frames_.back();
                    unsigned char close = f.object ? '}' : ']';
                    if (i_ < n_ && s_[i_] == close) {
                        ++i_;
                        close_container();
                        continue;
                    }
                    if (i_ >= n_ || s_[i_] != ',') fail("Expecting ',' delimiter", i_);
                    ++i_;
                    skip_ws();
                    st = f.object ? State::Key : State::Value;
                    continue;
                }
            }
        }
    }

    // Builds the innermost open container at its exact size from the scratch stack.
    void close_container() {
        Frame f = frames_.back();
        frames_.pop_back();
        const std::size_t count = values_.size() - f.vstart;
        Value* items = values_.items() + f.vstart;
        Value built;
        if (f.vstart == 0 && count >= 4096 && count >= values_.capacity() / 2) {
            // A large container that fills most of the stack (the usual case for the
            // document's main list) takes the stack itself instead of a copy of it:
            // for large documents the copy costs more in fresh pages than in moves.
            built = f.object ? detail::Builder::adopt_object(values_) : detail::Builder::adopt_array(values_);
        } else {
            built = f.object ? detail::Builder::object(items, count / 2) : detail::Builder::array(items, count);
            values_.shrink(f.vstart);
        }
        values_.push(std::move(built));
    }

    bool literal(const char* word, std::size_t len) const {
        return n_ - i_ >= len && std::memcmp(s_ + i_, word, len) == 0;
    }

    void parse_scalar() {
        unsigned char c = s_[i_];
        if (c == '"') {
            values_.push(parse_string());
        } else if (c == 'n' && literal("null", 4)) {
            i_ += 4;
            values_.push(Value());
        } else if (c == 't' && literal("true", 4)) {
            i_ += 4;
            values_.push(Value::boolean(true));
        } else if (c == 'f' && literal("false", 5)) {
            i_ += 5;
            values_.push(Value::boolean(false));
        } else {
            parse_number();
        }
    }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][-+]?[0-9]+)? ; a fraction or exponent that is
    // not complete is left unread, so the error names the character after the number.
    void parse_number() {
        std::size_t start = i_;
        std::size_t k = i_;
        if (k < n_ && s_[k] == '-') ++k;
        if (k < n_ && s_[k] >= '1' && s_[k] <= '9') {
            while (k < n_ && is_digit(s_[k])) ++k;
        } else if (k < n_ && s_[k] == '0') {
            ++k;
        } else {
            fail("Expecting value", start);
        }
        bool is_float = false;
        if (k + 1 < n_ && s_[k] == '.' && is_digit(s_[k + 1])) {
            is_float = true;
            k += 2;
            while (k < n_ && is_digit(s_[k])) ++k;
        }
        if (k < n_ && (s_[k] == 'e' || s_[k] == 'E')) {
            std::size_t e = k + 1;
            if (e < n_ && (s_[e] == '+' || s_[e] == '-')) ++e;
            if (e < n_ && is_digit(s_[e])) {
                while (e < n_ && is_digit(s_[e])) ++e;
                is_float = true;
                k = e;
            }
        }
        std::string_view text(reinterpret_cast<const char*>(s_ + start), k - start);
        if (is_float) {
            double d = detail::text_to_double(text);
            // An overflowing number would silently become infinity, which no JSON can hold.
            if (std::isinf(d)) fail("Number out of range", start);
            values_.push(Value::floating(d));
        } else {
            std::int64_t v = 0;
            auto r = std::from_chars(text.data(), text.data() + text.size(), v);
            if (r.ec == std::errc() && r.ptr == text.data() + text.size())
                values_.push(Value::integer(v));
            else
                values_.push(Value::integer_text(text));
        }
        i_ = k;
    }

    // Reads four hex digits after the 'u' at `u`; -1 when they are missing or not hex.
    // A closing quote must still be able to follow, as in the reference reader.
    long hex4(std::size_t u) const {
        if (u + 5 >= n_) return -1;
        long v = 0;
        for (std::size_t k = u + 1; k <= u + 4; ++k) {
            int h = hex_value(s_[k]);
            if (h < 0) return -1;
            v = v * 16 + h;
        }
        return v;
    }

    Value parse_string() {
        std::size_t begin = i_;
        std::size_t k = i_ + 1;
        // Without escapes the string is the bytes between the quotes, taken as they stand.
        while (k < n_) {
            unsigned char c = s_[k];
            if (c == '"' || c == '\\' || c < 0x20) break;
            ++k;
        }
        if (k < n_ && s_[k] == '"') {
            i_ = k + 1;
            return Value::string(std::string_view(reinterpret_cast<const char*>(s_ + begin + 1), k - begin - 1));
        }
        std::string& out = unescaped_;
        out.assign(reinterpret_cast<const char*>(s_ + begin + 1), k - begin - 1);
        for (;;) {
            std::size_t run = k;
            while (k < n_) {
                unsigned char c = s_[k];
                if (c == '"' || c == '\\' || c < 0x20) break;
                ++k;
            }
            out.append(reinterpret_cast<const char*>(s_ + run), k - run);
            if (k >= n_) fail("Unterminated string starting at", begin);
            unsigned char c = s_[k];
            if (c == '"') {
                i_ = k + 1;
                return Value::string(out);
            }
            if (c < 0x20) fail("Invalid control character at", k);
            // A backslash.
            if (k + 1 >= n_) fail("Unterminated string starting at", begin);
            unsigned char e = s_[k + 1];
            if (e != 'u') {
                char r;
                switch (e) {
                    case '"': r = '"'; break;
                    case '\\': r = '\\'; break;
                    case '/': r = '/'; break;
                    case 'b': r = '\b'; break;
                    case 'f': r = '\f'; break;
                    case 'n': r = '\n'; break;
                    case 'r': r = '\r'; break;
                    case 't': r = '\t'; break;
                    default: fail("Invalid \\escape", k);
                }
                out.push_back(r);
                k += 2;
                continue;
            }
            std::size_t u = k + 1;
            long cp = hex4(u);
            if (cp < 0) fail("Invalid \\uXXXX escape", u);
            k = u + 5;
            if (cp >= 0xD800 && cp <= 0xDBFF && k + 6 < n_ && s_[k] == '\\' && s_[k + 1] == 'u') {
                long lo = hex4(k + 1);
                if (lo < 0) fail("Invalid \\uXXXX escape", k + 1);
                if (lo >= 0xDC00 && lo <= 0xDFFF) {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    k += 6;
                }
            }
            append_utf8(out, static_cast<std::uint32_t>(cp));
        }
    }
};

// --------------------------------------------------------------------------- writer

const char kHex[] = "0123456789abcdef";

void write_string(std::string& out, std::string_view s) {
    out.push_back('"');
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
    std::size_t n = s.size(), run = 0;
    for (std::size_t k = 0; k < n; ++k) {
        unsigned char c = p[k];
        // Most bytes stand for themselves.
        if (c >= 0x20 && c != '"' && c != '\\' && c != 0xED) continue;
        const char* esc = nullptr;
        char ubuf[7];
        std::size_t skip = 1;
        switch (c) {
            case '"': esc = "\\\""; break;
            case '\\': esc = "\\\\"; break;
            case '\n': esc = "\\n"; break;
            case '\r': esc = "\\r"; break;
            case '\t': esc = "\\t"; break;
            case '\b': esc = "\\b"; break;
            case '\f': esc = "\\f"; break;
            default:
                if (c < 0x20) {
                    ubuf[0] = '\\'; ubuf[1] = 'u'; ubuf[2] = '0'; ubuf[3] = '0';
                    ubuf[4] = kHex[c >> 4]; ubuf[5] = kHex[c & 15]; ubuf[6] = 0;
                    esc = ubuf;
                } else if (c == 0xED && k + 2 < n && p[k + 1] >= 0xA0) {
                    // A lone surrogate kept from a \uXXXX escape: no UTF-8 can hold it.
                    unsigned cp = ((c & 0x0F) << 12) | ((p[k + 1] & 0x3F) << 6) | (p[k + 2] & 0x3F);
                    ubuf[0] = '\\'; ubuf[1] = 'u';
                    ubuf[2] = kHex[(cp >> 12) & 15]; ubuf[3] = kHex[(cp >> 8) & 15];
                    ubuf[4] = kHex[(cp >> 4) & 15]; ubuf[5] = kHex[cp & 15]; ubuf[6] = 0;
                    esc = ubuf;
                    skip = 3;
                }
        }
        if (esc) {
            out.append(s.data() + run, k - run);
            out.append(esc);
            k += skip - 1;
            run = k + 1;
        }
    }
    out.append(s.data() + run, n - run);
    out.push_back('"');
}

void write_scalar(std::string& out, const Value& v) {
    switch (v.kind()) {
        case Kind::Null: out += "null"; break;
        case Kind::True: out += "true"; break;
        case Kind::False: out += "false"; break;
        case Kind::Integer:
            if (v.int_fits64()) {
                char buf[24];
                auto r = std::to_chars(buf, buf + sizeof buf, v.as_int64());
                out.append(buf, r.ptr);
            } else {
                out += v.int_text();
            }
            break;
        case Kind::Float: {
            double d = v.as_double();
            if (!std::isfinite(d))
                throw WriteError("Out of range float values are not JSON compliant: " + float_text(d));
            out += float_text(d);
            break;
        }
        case Kind::String: write_string(out, v.str()); break;
        default: break;
    }
}

std::size_t written_string_size(std::string_view s) {
    std::size_t n = s.size() + 2;
    for (unsigned char c : s) {
        if (c < 0x20) n += (c == '\n' || c == '\r' || c == '\t' || c == '\b' || c == '\f') ? 1 : 5;
        else if (c == '"' || c == '\\') n += 1;
        else if (c == 0xED) n += 3;  // at most: a kept surrogate takes 6 bytes for 3
    }
    return n;
}

// Close to the written size, a little above (floats are counted at their longest), so
// the text is written into one buffer: growing it step by step would copy it and
// touch twice its pages.
std::size_t written_size(const Value& root, int spaces) {
    std::size_t step = spaces < 0 ? 0 : static_cast<std::size_t>(spaces);
    std::size_t n = 0;
    auto scalar = [&n](const Value& v) {
        switch (v.kind()) {
            case Kind::Null:
            case Kind::True: n += 4; break;
            case Kind::False: n += 5; break;
            case Kind::Integer:
                if (v.int_fits64()) {
                    std::int64_t i = v.as_int64();
                    std::uint64_t u = i < 0 ? 0 - static_cast<std::uint64_t>(i) : static_cast<std::uint64_t>(i);
                    n += i < 0 ? 2 : 1;
                    for (; u >= 10; u /= 10) ++n;
                } else {
                    n += v.int_text().size();
                }
                break;
            case Kind::Float: n += 24; break;
            case Kind::String: n += written_string_size(v.str()); break;
            default: break;
        }
    };
    struct Frame {
        const Value* v;
        std::size_t next;
    };
    std::vector<Frame> stack;
    auto start = [&](const Value& v) {
        if (!v.is_container()) return scalar(v);
        std::size_t count = v.size();
        n += 2 + count;  // brackets and commas
        // One line per item and one for the closing bracket, each indented.
        if (spaces >= 0 && count) n += (count + 1) * (1 + stack.size() * step) + count * step;
        if (count) stack.push_back(Frame{&v, 0});
    };
    start(root);
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next == f.v->size()) {
            stack.pop_back();
            continue;
        }
        std::size_t idx = f.next++;
        if (f.v->is_array()) {
            start(f.v->as_array()[idx]);
        } else {
            const Member& m = f.v->as_object().begin()[static_cast<std::ptrdiff_t>(idx)];
            n += written_string_size(m.first.view()) + 2;
            start(m.second);
        }
    }
    return n;
}

// spaces < 0: the compact form.
std::string write(const Value& root, int spaces) {
    std::string out;
    out.reserve(written_size(root, spaces));
    struct Frame {
        const Value* v;
        std::size_t next;
    };
    std::vector<Frame> stack;
    auto newline = [&](std::size_t depth) {
        out.push_back('\n');
        out.append(depth * static_cast<std::size_t>(spaces), ' ');
    };
    // Writes v, or opens it when it is a non-empty container.
    auto start = [&](const Value& v) {
        if (v.is_container()) {
            if (v.size() == 0) {
                out += v.is_array() ? "[]" : "{}";
            } else {
                out.push_back(v.is_array() ? '[' : '{');
                stack.push_back(Frame{&v, 0});
            }
        } else {
            write_scalar(out, v);
        }
    };
    start(root);
    while (!stack.empty()) {
        Frame& f = stack.back();
        const Value& c = *f.v;
        std::size_t depth = stack.size();
        if (f.next == c.size()) {
            stack.pop_back();
            if (spaces >= 0) newline(depth - 1);
            out.push_back(c.is_array() ? ']' : '}');
            continue;
        }
        if (f.next > 0) out.push_back(',');
        if (spaces >= 0) newline(depth);
        std::size_t idx = f.next++;
        // `f` may dangle once start() pushes a frame: nothing below uses it.
        if (c.is_array()) {
            start(c.as_array()[idx]);
        } else {
            const Member& m = c.as_object().begin()[static_cast<std::ptrdiff_t>(idx)];
            write_string(out, m.first.view());
            out += spaces >= 0 ? ": " : ":";
            start(m.second);
        }
    }
    return out;
}

}  // namespace

// From this size on, a text's blocks come from large-page chunks (see ReadArena);
// the many small texts the tree's item data are read from stay in the C++ allocator.
constexpr std::size_t kArenaFrom = std::size_t(1) << 20;

Value parse(std::string_view utf8) {
    if (utf8.size() < kArenaFrom) return Reader(utf8).run();
    detail::ReadArena arena;
    return Reader(utf8).run();
}

std::string write_compact(const Value& v) { return write(v, -1); }

std::string write_indented(const Value& v, int spaces) { return write(v, spaces < 0 ? 0 : spaces); }

std::string write_string_compact(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    write_string(out, s);
    return out;
}

void append_compact(std::string& out, const Value& v) {
    if (v.is_scalar())
        write_scalar(out, v);
    else
        out += write(v, -1);
}

void append_compact(std::string& out, std::string_view s) { write_string(out, s); }

}  // namespace qv
