// The JSON reader never crashes: it gives a document or a decode error whose offset,
// line and column agree with each other and lie inside the text. Whatever it reads,
// the compact and the indented forms read back as the very same document.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/model/json.h"
#include "check.h"

namespace {

// Checks pos/lineno/colno against the text: `pos` characters (counted as UTF-8 lead
// bytes, which is exact for the valid text that stands before any error) must exist,
// and the line and column must be those of that character.
void check_position(std::string_view text, const qv::DecodeError& e) {
    FUZZ_CHECK(!e.msg.empty());
    std::size_t chars = 0, line = 1, line_start = 0, at = 0;
    bool reached = e.pos == 0;
    for (std::size_t b = 0; b < text.size() && !reached; ++b) {
        unsigned char c = static_cast<unsigned char>(text[b]);
        if ((c & 0xC0) == 0x80) continue;
        ++chars;
        if (c == '\n') {
            ++line;
            line_start = chars;
        }
        if (chars == e.pos) reached = true;
    }
    at = chars;
    FUZZ_CHECK(reached);  // the offset lies inside the text (its end included)
    FUZZ_CHECK(at == e.pos);
    FUZZ_CHECK(e.lineno == line);
    FUZZ_CHECK(e.colno == e.pos - line_start + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    qv::Value doc;
    try {
        doc = qv::parse(text);
    } catch (const qv::DecodeError& e) {
        check_position(text, e);
        return 0;
    }
    // Anything else thrown escapes and libFuzzer reports it.
    const std::string compact = qv::write_compact(doc);
    FUZZ_CHECK(qv::parse(compact).identical(doc));
    FUZZ_CHECK(qv::write_compact(qv::parse(compact)) == compact);
    const std::string indented = qv::write_indented(doc, 2);
    FUZZ_CHECK(qv::parse(indented).identical(doc));
    return 0;
}
