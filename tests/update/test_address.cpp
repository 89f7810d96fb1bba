// Addresses, file names and texts built from what the update server says.
#include <gtest/gtest.h>

#include "updator/address.h"

using namespace updator;

// The version is placed inside "Quorvix v<version> setup.exe" and the whole name is encoded as one
// segment. Spaces become %20, while '.', '~', '_' and '-' stay. '?', '#', '%', '&', '+', ':' and
// the non-ASCII bytes of the third case are percent-encoded, so a version cannot add a query, a
// fragment or a path level.
TEST(UpdateAddress, OfferedVersionIsOneEncodedPathSegment) {
    struct Case {
        std::string version, address;
    } cases[] = {
        {"2.0", "https://h/files/Quorvix%20v2.0%20setup.exe"},
        {"2.0 beta~1_x-y", "https://h/files/Quorvix%20v2.0%20beta~1_x-y%20setup.exe"},
        {"\xC3\xA9?#%&+:", "https://h/files/Quorvix%20v%C3%A9%3F%23%25%26%2B%3A%20setup.exe"},
    };
    for (const auto& c : cases) EXPECT_EQ(installer_address("https://h", "Quorvix", c.version), c.address);
    EXPECT_EQ(version_file_address("https://h", "Quorvix"),
              "https://h/files/update%20files/Quorvix%20Version.txt");
    EXPECT_EQ(installer_name("Quorvix", "2.0"), "Quorvix v2.0 setup.exe");
    EXPECT_EQ(software_page("https://h"), "https://h/orvanelsoftware.php");
}

// Empty text and ". ." pass, so only a ".." pair is refused, not dots as such; the NUL case builds
// its string with an explicit length so the byte after it is kept.
TEST(UpdateAddress, PlainNameRule) {
    struct Case {
        std::string version;
        bool plain;
    } cases[] = {
        {"2.0", true},         {"1.2.3", true},        {". .", true},         {"", true},
        {"a/b", false},        {"..\\x", false},       {"a\\b", false},       {"1..2", false},
        {"..", false},         {std::string("2\0x", 3), false},
        // Control characters: C0, DEL and C1 (U+0080 to U+009F, two bytes in UTF-8).
        {"2.0\n", false},      {"\x01" "2", false},     {"2\t0", false},     {"2\x1f", false},
        {"2\x7f", false},      {"2\xC2\x80", false},    {"2\xC2\x85", false}, {"2\xC2\x9F", false},
        // Other text beyond ASCII, its continuation bytes in 0x80..0x9F included.
        {"2\xC2\xA0", true},   {"\xC3\xA9", true},      {"\xE2\x80\x94", true}, {"2 beta~1", true},
    };
    for (const auto& c : cases) EXPECT_EQ(plain_name(c.version), c.plain) << c.version;
}

// Splits on every '/' and trims nothing: an empty body is one empty field, a trailing '/' adds an
// empty last field, and line ends and leading bytes stay in their field.
TEST(UpdateAddress, VersionFileFields) {
    struct Case {
        std::string body;
        std::vector<std::string> fields;
    } cases[] = {
        {"", {""}},
        {"1.0", {"1.0"}},
        {"1.0\r\n", {"1.0\r\n"}},
        {"2.0/Fixes.\n", {"2.0", "Fixes.\n"}},
        {"2.0/a/b/", {"2.0", "a", "b", ""}},
        {"\xEF\xBB\xBF" "2.0/ x ", {"\xEF\xBB\xBF" "2.0", " x "}},
    };
    for (const auto& c : cases) EXPECT_EQ(split_fields(c.body), c.fields) << c.body;
}

// The overlong, surrogate and above-range cases have well-formed lead and continuation bytes, so
// they are refused only by a check of the decoded value.
TEST(UpdateAddress, StrictUtf8) {
    struct Case {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"2.0/caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true},
        {"\xEF\xBB\xBF" "2.0", true},
        {"\xFF", false},
        {"\xC3", false},                // cut short
        {"\xC0\xAF", false},            // overlong "/"
        {"\xE0\x80\xAF", false},        // overlong "/"
        {"\xED\xA0\x80", false},        // a surrogate
        {"\xF4\x90\x80\x80", false},    // above U+10FFFF
        {"\x80", false},                // a lone continuation byte
    };
    for (const auto& c : cases) EXPECT_EQ(valid_utf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

// The note is followed by a full stop and a space; the two texts differ only in their closing
// question.
TEST(UpdateAddress, Messages) {
    EXPECT_EQ(offer_message("1.0", "2.0", "Fixes"),
              "An update is available. You are running version 1.0, but version 2.0 is available. "
              "Fixes. Would you like to download it now?");
    EXPECT_EQ(portable_message("1.0", "2.0", "Fixes"),
              "An update is available. You are running version 1.0, but version 2.0 is available. "
              "Fixes. Would you like to visit the Orvanel website and download it?");
}

// The expected values match dividing first, scaling by 100 in floating point and truncating:
// 29/100 times 100 lands just below 29 and gives 28, and 1/3 gives 33.
TEST(UpdateAddress, GaugeDividesBeforeScaling) {
    struct Case {
        long long total, size;
        int value;
    } cases[] = {{29, 100, 28}, {57, 100, 56}, {100, 100, 100}, {0, 100, 0}, {1, 3, 33}, {2504, 2504, 100}};
    for (const auto& c : cases) EXPECT_EQ(gauge_value(c.total, c.size), c.value) << c.total << "/" << c.size;
}

// Surrounding blanks are allowed. Signs, hex, inner blanks and trailing text are refused, and the
// largest long long passes while one more overflows and fails.
TEST(UpdateAddress, ContentLength) {
    struct Case {
        std::string text;
        bool ok;
        long long value;
    } cases[] = {
        {"2504", true, 2504}, {" 0 ", true, 0}, {"9223372036854775807", true, 9223372036854775807LL},
        {"", false, 0},       {"-1", false, 0}, {"+5", false, 0},   {"12abc", false, 0},
        {"1 2", false, 0},    {"9223372036854775808", false, 0},  {"0x10", false, 0},
    };
    for (const auto& c : cases) {
        // v starts at -7, so a success has to store the parsed value; after a failure v is not
        // checked.
        long long v = -7;
        EXPECT_EQ(parse_content_length(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}
