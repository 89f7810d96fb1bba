#include <gtest/gtest.h>

#include "app/core/rawpos.h"

using qv::control_position;
using qv::raw_position;

TEST(RawPosition, LineBreaksAndPairsCountTwo) {
    // "[1,\n 2,\n x]": the x is the 10th code point; two line breaks stand before it.
    std::u32string text = U"[1,\n 2,\n x]";
    EXPECT_EQ(raw_position(text, 9), 11u);
    EXPECT_EQ(control_position(text, 11), 9u);

    // A character beyond U+FFFF counts two, like a line break.
    std::u32string emoji = U"[\"\U0001F600\",\n x]";
    EXPECT_EQ(raw_position(emoji, 7), 9u);
    EXPECT_EQ(control_position(emoji, 9), 7u);
}

TEST(RawPosition, EdgesOfTheText) {
    std::u32string text = U"ab\ncd";
    EXPECT_EQ(raw_position(text, 0), 0u);
    EXPECT_EQ(control_position(text, 0), 0u);
    EXPECT_EQ(raw_position(text, 5), 6u);
    EXPECT_EQ(control_position(text, 6), 5u);
    // Beyond the end, or inside a line break, lands after it.
    EXPECT_EQ(control_position(text, 100), 5u);
    EXPECT_EQ(control_position(text, 3), 3u);
    EXPECT_EQ(raw_position(U"", 0), 0u);
}
