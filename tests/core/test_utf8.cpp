/*
 * Checks that replace_bad_utf8 turns each bad byte or encoded surrogate into one U+FFFD and keeps
 * valid text and NUL bytes, and that first_bad_utf8 finds nothing in its output.
 */
#include <gtest/gtest.h>

#include "app/model/utf8.h"

TEST(Utf8, BadBytesAndSurrogatesBecomeOneReplacementEach) {
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        const char* what;
        std::string in, out;
    } cases[] = {
        {"well-formed text stays", "caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80"},
        {"a NUL byte stays", std::string("a\0b", 3), std::string("a\0b", 3)},
        {"a lone bad byte", "[\"ab\xFF\"]", "[\"ab" + r + "\"]"},
        {"each byte of a cut sequence", "x\xE4\xB8", "x" + r + r},
        {"an overlong form", "\xC0\xAF", r + r},
        {"a surrogate as one", "a\xED\xA0\x80z", "a" + r + "z"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qv::replace_bad_utf8(c.in), c.out) << c.what;
        EXPECT_EQ(qv::first_bad_utf8(qv::replace_bad_utf8(c.in)), std::string::npos) << c.what;
    }
    // Returns a byte offset: "ok " takes bytes 0 to 2 and é takes 3 to 4, so the 0xFF byte is at
    // 5.
    EXPECT_EQ(qv::first_bad_utf8("ok \xC3\xA9\xFF"), 5u);
}
