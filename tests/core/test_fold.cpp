#include <clocale>

#include <gtest/gtest.h>

#include "app/model/fold.h"

namespace {

std::u32string folded(std::u32string_view s) { return qv::fold(s); }

}  // namespace

TEST(Fold, SimpleLowerCasePerCharacter) {
    struct Case {
        std::u32string in, out;
    } cases[] = {
        {U"NAME name FileName", U"name name filename"},
        {U"\u00C9t\u00E9 \u00C0 \u00DF", U"\u00E9t\u00E9 \u00E0 \u00DF"},   // É, À; ß stays
        {U"\u0391\u03A9\u0416", U"\u03B1\u03C9\u0436"},                  // Greek, Cyrillic
        {U"\u0130", U"i"},                                              // İ: one character
        {U"\U00010400", U"\U00010428"},                                 // beyond U+FFFF
        {U"1-2_3 \u4E2D", U"1-2_3 \u4E2D"},                              // no case at all
    };
    for (const Case& c : cases) {
        EXPECT_EQ(folded(c.in), c.out);
        EXPECT_EQ(folded(c.in).size(), c.in.size());
    }
}

TEST(Fold, SameUnderTheCLocale) {
    const char* before = std::setlocale(LC_ALL, nullptr);
    std::string saved = before ? before : "C";
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(qv::fold_char(U'\u00C9'), U'\u00E9');
    EXPECT_EQ(qv::fold_char(U'\u00E9'), U'\u00E9');
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(Fold, ContainsIsASubstringTestOnFoldedText) {
    // The needle is folded by the caller, once per search; the text is folded here.
    struct Case {
        std::u32string text, needle;
        bool found;
    } cases[] = {
        {U"name", U"Name", true},
        {U"NAME", U"Name", true},
        {U"FileName", U"Name", true},
        {U"nanaME", U"NAME", true},                    // a false start just before the hit
        {U"CAF\u00C9", U"\u00E9", true},              // a capital found by its small letter
        {U"\U00010400x", U"\U00010428X", true},        // beyond U+FFFF
        {U"", U"", true},
        {U"any", U"", true},
        {U"nam", U"Name", false},                      // the needle runs past the end
        {U"n ame", U"Name", false},
        {U"", U"a", false},
        {U"\u00DF", U"SS", false},                     // one character never folds to two
    };
    for (const Case& c : cases) {
        const std::u32string needle = qv::fold(c.needle);
        const std::ptrdiff_t at = &c - cases;
        EXPECT_EQ(qv::folded_contains(c.text, needle), c.found) << "case " << at;
        if constexpr (sizeof(wchar_t) == sizeof(char32_t)) {
            // The toolkit's wide strings are searched where they stand, by the same test.
            const std::wstring wide(c.text.begin(), c.text.end());
            EXPECT_EQ(qv::folded_contains(wide, needle), c.found) << "case " << at;
        }
    }
}

TEST(FindInRaw, HitsAsControlPositions) {
    // The text is the control's UTF-8; positions are its byte offsets.
    struct Case {
        const char* what;
        std::string text;
        std::size_t start;
        std::u32string needle;
        std::size_t from, to;
    } cases[] = {
        {"after a line break", "ab\ncd", 0, U"CD", 3, 5},
        {"upper finds lower", "xabc", 0, U"ABC", 1, 4},
        {"lower finds upper", "xABC", 0, U"abc", 1, 4},
        {"accented capital", "caf\xC3\xA9 CAF\xC3\x89", 0, U"\u00C9", 3, 5},
        {"from the start on", "caf\xC3\xA9 CAF\xC3\x89", 5, U"\u00C9", 9, 11},
        {"after a pair", "\xF0\x9F\x98\x80x\ny", 0, U"Y", 6, 7},
        {"needle beyond U+FFFF", "a\xF0\x9F\x98\x80" "b", 0, U"\U0001F600B", 1, 6},
        {"hit at the start itself", "abab", 2, U"ab", 2, 4},
        {"needle with CR LF spans the break", "ab\ncd", 0, U"b\r\nc", 1, 4},
        {"needle starting inside the break", "ab\ncd", 0, U"\nc", 2, 4},
        {"after CJK text", "\xE4\xB8\xAD\xE6\x96\x87 key", 0, U"KEY", 7, 10},
        {"after a NUL byte", std::string("a\0b", 3), 0, U"B", 2, 3},
    };
    for (const Case& c : cases) {
        auto hit = qv::find_in_raw(c.text, c.start, c.needle);
        ASSERT_TRUE(hit) << c.what;
        EXPECT_EQ(hit->from, c.from) << c.what;
        EXPECT_EQ(hit->to, c.to) << c.what;
    }
}

TEST(FindInRaw, MissesWhatLiesBeforeTheStart) {
    EXPECT_FALSE(qv::find_in_raw("abc\nxyz", 2, U"AB"));
    EXPECT_FALSE(qv::find_in_raw("abc", 0, U"abcd"));
    EXPECT_FALSE(qv::find_in_raw("", 0, U"a"));
    // A start past the end finds nothing rather than reading outside the text.
    EXPECT_FALSE(qv::find_in_raw("abc", 10, U"c"));
}
