// The number and text rules shared by the page readers.
#include "webdata/WebText.h"

#include <gtest/gtest.h>

TEST(WebText, NumbersStopAtTheFirstOtherCharacter) {
    const struct {
        const char* text;
        double number;
        int integer;
    } cases[] = {
        {"1,234.56", 1234.56, 1234},
        {"  12,345円", 12345, 12345},
        {"-12.3", 0, 0},
        {"+5", 0, 0},
        {"", 0, 0},
        {"---", 0, 0},
        {"1.5", 1.5, 1},
        {" 1,000株", 1000, 1000},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(ParseWebNumber(c.text), c.number) << c.text;
        EXPECT_EQ(ParseWebInt(c.text), c.integer) << c.text;
    }
}

TEST(WebText, TrimAndCharacterWiseSearch) {
    EXPECT_EQ(TrimBlanks("  東証P  "), "東証P");
    EXPECT_EQ(TrimBlanks("   "), "   ");
    EXPECT_EQ(TrimBlanks("\tx"), "\tx");
    // "ソ" is 83 5C and "表" 95 5C: "\x5C\x95" straddles two characters and
    // must not match.
    EXPECT_FALSE(ContainsSjis("ソ表", "\x5C\x95"));
    EXPECT_TRUE(ContainsSjis("ソ表", "表"));
    EXPECT_TRUE(ContainsSjis("100株あたりの値段", "あたりの値段"));
}
