#include <gtest/gtest.h>

#include "app/model/rawpos.h"

using qv::control_position;
using qv::raw_position;
using qv::raw_position_at;

TEST(RawPosition, LineBreaksAndPairsCountTwo) {
    // "[1,\n 2,\n x]": the x is the 10th character; two line breaks stand before it.
    std::string_view text = "[1,\n 2,\n x]";
    EXPECT_EQ(raw_position(text, 9), 11u);
    EXPECT_EQ(control_position(text, 11), 9u);
    EXPECT_EQ(raw_position_at(text, 9), 11u);

    // A character beyond U+FFFF counts two, like a line break, and takes four bytes;
    // the x is the 8th character and stands at byte 10.
    std::string_view emoji = "[\"\xF0\x9F\x98\x80\",\n x]";
    EXPECT_EQ(raw_position(emoji, 7), 9u);
    EXPECT_EQ(control_position(emoji, 9), 10u);
    EXPECT_EQ(raw_position_at(emoji, 10), 9u);

    // Two- and three-byte characters count one.
    std::string_view accents = "\xC3\xA9\xE4\xB8\xAD\nx";
    EXPECT_EQ(raw_position(accents, 3), 4u);
    EXPECT_EQ(control_position(accents, 4), 6u);
    EXPECT_EQ(raw_position_at(accents, 6), 4u);
}

TEST(RawPosition, EdgesOfTheText) {
    std::string_view text = "ab\ncd";
    EXPECT_EQ(raw_position(text, 0), 0u);
    EXPECT_EQ(control_position(text, 0), 0u);
    EXPECT_EQ(raw_position(text, 5), 6u);
    EXPECT_EQ(control_position(text, 6), 5u);
    // Beyond the end, or inside a line break or a character, lands after it.
    EXPECT_EQ(control_position(text, 100), 5u);
    EXPECT_EQ(control_position(text, 3), 3u);
    EXPECT_EQ(control_position("\xF0\x9F\x98\x80y", 1), 4u);
    EXPECT_EQ(raw_position_at("\xF0\x9F\x98\x80y", 2), 2u);
    EXPECT_EQ(raw_position(text, 100), 6u);
    EXPECT_EQ(raw_position("", 0), 0u);
    // A NUL byte is a character like any other.
    EXPECT_EQ(control_position(std::string_view("a\0\nb", 4), 4), 3u);
}
