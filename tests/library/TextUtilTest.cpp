// Text and number helpers: trimming, typed numbers, display formats, clock
// texts and encoding conversions.
#include "core/TextUtil.h"

#include <gtest/gtest.h>
#include <climits>
#include <cmath>
#include <limits>

// Pins down the free text helpers by example. It covers trims that return copies and treat space,
// tab, CR and LF as blanks but not '\v' or the double-byte blank, ReplaceAll and RightText, and
// number parsing that accepts commas. It also covers thousands grouping, two-decimal and exact
// number texts, Japanese large-number units and significant-digit rounding. Clock tests check only
// the shape and range of the current time, so they pass at any moment. The conversion tests fix
// how CP932, UTF-16, UTF-8 and EUC-JP text is mapped, including what happens to bytes that cannot
// be converted.
TEST(TextUtil, TrimReplaceAndRightText) {
    EXPECT_EQ(TrimLeftCopy(" \t a b \r\n"), "a b \r\n");
    EXPECT_EQ(TrimRightCopy(" \t a b \r\n"), " \t a b");
    EXPECT_EQ(TrimLeftCopy(" \r\n\t"), "");
    EXPECT_EQ(TrimRightCopy(" \r\n\t"), "");
    EXPECT_EQ(TrimLeftCopy("　x"), "　x"); // the double-byte blank stays
    EXPECT_EQ(TrimRightCopy("x\v"), "x\v");

    // Replacement never rescans its own output, so "a" to "aa" gives "aaXaa" and stops. Matches do
    // not overlap, so "aaaa" with "aa" gives "bb", and an empty search text leaves the input as it
    // is.
    EXPECT_EQ(ReplaceAll("aXa", "a", "aa"), "aaXaa");
    EXPECT_EQ(ReplaceAll("aXa", "", "zz"), "aXa");
    EXPECT_EQ(ReplaceAll("aaaa", "aa", "b"), "bb");
    EXPECT_EQ(ReplaceAll("http://x/%d/%d", "%d", "7203"), "http://x/7203/7203");
    EXPECT_EQ(ReplaceAll("abc", "x", "y"), "abc");

    // The second argument counts back from the end to the start and the third caps the length. So
    // "abcdef" with 4 and 2 starts at index 2 and gives "cd". A text shorter than the count comes
    // back whole, and a count of 0 starts at the end and gives "".
    EXPECT_EQ(RightText("stock.mdb", 4, 4), ".mdb");
    EXPECT_EQ(RightText("ab", 4, 4), "ab");
    EXPECT_EQ(RightText("abcdef", 4, 2), "cd");
    EXPECT_EQ(RightText("abcdef", 0, 2), "");
}

TEST(TextUtil, ParseTypedNumbers) {
    struct Case {
        const char* text;
        int i;
        double d;
    };
    // Only leading spaces are skipped, and commas are skipped both before and between digits.
    // Reading stops at the first other character, so "1-2" gives 1 and "1.2.3" gives 1.2. A '+' is
    // accepted by ParseDouble but ends ParseInt at once. ParseInt clamps to INT_MAX where
    // ParseDouble keeps 99999999999.
    const Case cases[] = {
        {" 1,234円", 1234, 1234},
        {"+5", 0, 5}, // '+' stops ParseInt only
        {"-1,234.5x", -1234, -1234.5},
        {"", 0, 0},
        {"\t5", 0, 0}, // only the blank is skipped
        {"1-2", 1, 1},
        {"1.2.3", 1, 1.2},
        {",,,9", 9, 9},
        {"--5", 0, 0},
        {"+-5", 0, 0},
        {"99,999,999,999", INT_MAX, 99999999999.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseInt(c.text), c.i) << c.text;
        EXPECT_DOUBLE_EQ(ParseDouble(c.text), c.d) << c.text;
    }
}

TEST(TextUtil, ThousandsSeparators) {
    // Grouping has to handle INT_MIN, which has no positive counterpart. FormatDoubleThousands
    // drops the fraction toward zero, so 1234567.99 gives "1,234,567", and it keeps the sign of
    // -0.5 as "-0".
    EXPECT_EQ(IntToString(-42), "-42");
    EXPECT_EQ(FormatIntThousands(-1234567), "-1,234,567");
    EXPECT_EQ(FormatIntThousands(999), "999");
    EXPECT_EQ(FormatIntThousands(1000), "1,000");
    EXPECT_EQ(FormatIntThousands(0), "0");
    EXPECT_EQ(FormatIntThousands(INT_MIN), "-2,147,483,648");
    EXPECT_EQ(FormatDoubleThousands(-0.5), "-0");
    EXPECT_EQ(FormatDoubleThousands(1234567.99), "1,234,567");
    EXPECT_EQ(FormatDoubleThousands(1e15), "1,000,000,000,000,000");
    EXPECT_EQ(FormatDoubleThousands(0), "0");
}

TEST(TextUtil, FormatNumberRoundsToTwoDecimals) {
    struct Case {
        double x;
        bool thousands;
        const char* text;
    };
    // Values that round to a whole number and have no fraction print without decimals; all others
    // get exactly two. 2.999 rounds to "3.00", and 999.999 first rounds to 1000.00 and is only
    // then grouped, giving "1,000.00". A tiny negative keeps its sign as "-0.00".
    const Case cases[] = {
        {1234.5, true, "1,234.50"},
        {1234, false, "1234"},
        {2.999, false, "3.00"},
        {-0.25, false, "-0.25"},
        {0, true, "0"},
        {999.999, true, "1,000.00"}, // the rounding carry reaches the grouping
        {-1234567.126, true, "-1,234,567.13"},
        {-0.001, false, "-0.00"},
        {-3000000, true, "-3,000,000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatNumber(c.x, c.thousands), c.text) << c.x;
    // Out of the int range without separators: no particular text, but no crash.
    EXPECT_FALSE(FormatNumber(1e12, false).empty());
    EXPECT_FALSE(FormatNumber(std::nan(""), true).empty());
}

TEST(TextUtil, FormatNumberExactWritesEveryDecimal) {
    // Whole numbers get no decimal point, and other values get only as many decimals as they
    // carry, with the grouping applied to the integer part.
    EXPECT_EQ(FormatNumberExact(1234.5, true), "1,234.5");
    EXPECT_EQ(FormatNumberExact(-1234567.0625, true), "-1,234,567.0625");
    EXPECT_EQ(FormatNumberExact(-0.125, false), "-0.125");
    EXPECT_EQ(FormatNumberExact(42, true), "42");
    // Binary doubles: as many decimals as CountDecimals finds, uncapped.
    EXPECT_EQ(FormatNumberExact(2.01, false), "2.0099999999999998");
}

TEST(TextUtil, LargeNumbersInJapaneseUnits) {
    struct Case {
        double x;
        const char* text;
    };
    // The value is first rounded to three significant digits. It is then written in 万 (10^4), 億
    // (10^8) or 兆 (10^12) once it reaches a million; smaller values are written in full. So
    // 1234567 becomes 1230000, which prints as "123万", and 999999 rounds to 1000000, which prints
    // as "100万". Trailing zeros of the unit part are dropped, as in "1.5億". Small fractions such
    // as 12.345 keep two decimals, giving "12.30".
    const Case cases[] = {
        {0, "0"},
        {1234567, "123万"},
        {12345678, "1230万"},
        {123456789, "1.23億"},
        {1234567890, "12.3億"},
        {12345678901, "123億"},
        {1.2345e12, "1.23兆"},
        {150000000, "1.5億"},
        {999999, "100万"},
        {12.345, "12.30"},
        {-1234567, "-123万"},
        {5000000, "500万"},
        {100000000, "1億"},
        {1e13, "10兆"},
        {123456, "123000"},
        {-150000000, "-1.5億"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatLargeNumber(c.x), c.text) << c.x;
}

TEST(TextUtil, SignificantDigitsAndDecimals) {
    // The given count of leading digits is kept and the rest are zeroed: 0.051234 with 3 digits
    // keeps 512 and gives 0.0512.
    EXPECT_DOUBLE_EQ(RoundSignificant(1234567, 3), 1230000);
    EXPECT_DOUBLE_EQ(RoundSignificant(0.051234, 3), 0.0512);
    EXPECT_DOUBLE_EQ(RoundSignificant(-1550, 2), -1600); // halves away from zero
    EXPECT_DOUBLE_EQ(RoundSignificant(1550, 2), 1600);

    // The count follows the stored double, not the written literal; 2.01 is stored as
    // 2.0099999999999998, which has 16 decimals. NaN and infinity count 0.
    EXPECT_EQ(CountDecimals(2), 0);
    EXPECT_EQ(CountDecimals(1.5), 1);
    EXPECT_EQ(CountDecimals(-0.25), 2);
    EXPECT_EQ(CountDecimals(2.01), 16); // binary doubles carry more than was written
    EXPECT_EQ(CountDecimals(std::nan("")), 0);
    EXPECT_EQ(CountDecimals(std::numeric_limits<double>::infinity()), 0);
    EXPECT_GT(CountDecimals(std::numeric_limits<double>::denorm_min()), 300); // and ends
}

TEST(TextUtil, DurationsAndClockTexts) {
    // Once the duration reaches an hour, seconds are dropped: 3725 s is 1 h 2 min 5 s and prints
    // "01時間02分". Hours are not limited to two digits.
    EXPECT_EQ(FormatDuration(3725), "01時間02分");
    EXPECT_EQ(FormatDuration(125), "02分05秒");
    EXPECT_EQ(FormatDuration(0), "00分00秒");
    EXPECT_EQ(FormatDuration(360000), "100時間00分");

    // tm_year counts from 1900 and tm_mon from 0, and the expected text follows that.
    std::tm t{};
    t.tm_year = 124;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 8;
    t.tm_sec = 9;
    EXPECT_EQ(FormatTimestamp(t), "2024-03-05 07:08:09");

    String now = GetNowText();
    // The current time changes between runs, so only the 19-character layout and its separator
    // positions are checked.
    ASSERT_EQ(now.size(), 19u);
    EXPECT_EQ(now[4], '-');
    EXPECT_EQ(now[10], ' ');
    EXPECT_EQ(now[13], ':');
    int hour = -1, minute = -1;
    GetCurrentHourMinute(&hour, &minute);
    EXPECT_TRUE(hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59);
    // Passing null for both outputs must be accepted; the call then just returns.
    GetCurrentHourMinute(nullptr, nullptr);
    EXPECT_TRUE(GetCurrentHour() >= 0 && GetCurrentHour() <= 23);
    EXPECT_TRUE(GetCurrentMinute() >= 0 && GetCurrentMinute() <= 59);
}

TEST(TextUtil, WideAndUtf8Conversions) {
    EXPECT_EQ(AnsiToWide("http://x/日本?c=7203"), u"http://x/日本?c=7203");
    // A lead byte at the end with no second byte empties the whole result rather than giving a
    // partial one.
    EXPECT_EQ(AnsiToWide("a\x81"), u""); // a cut-off double-byte character
    EXPECT_EQ(WideToAnsi(u"日本ｱ"), "日本ｱ");
    EXPECT_EQ(WideToAnsi(u"a\uD55Cb"), "a?b"); // no CP932 form
    EXPECT_EQ(Utf8ToAnsi("\xE6\x97\xA5\xE6\x9C\xAC"), "日本");
    // A byte that is not valid UTF-8 and a character CP932 lacks each become one '?'.
    EXPECT_EQ(Utf8ToAnsi("a\xFF"
                         "b\xED\x95\x9C"),
              "a?b?");
    String longText(300000, 'x');
    // A 300000-character input comes back whole, which checks that the output is sized from the
    // input.
    EXPECT_EQ(Utf8ToAnsi(longText), longText); // no fixed output room
}

TEST(TextUtil, EucJpToShiftJis) {
    EXPECT_EQ(EucToSjis("\xC6\xFC\xCB\xDC\xB8\xEC\xA5\xBD\xC9\xBD\xDF\xA1\x8E\xB1 ok"),
              "日本語ソ表漾ｱ ok");
    EXPECT_EQ(EucToSjis("A\xC6"), "A"); // lead byte cut off at the end
    EXPECT_EQ(EucToSjis("\xC6"
                        "A"),
              "\xC6"
              "A");                                      // lead byte before ASCII is copied
    EXPECT_EQ(EucToSjis("\x8F\xB0\xA1\xC6\xFC"), "?日"); // JIS X 0212 keeps the pairs aligned
    EXPECT_EQ(EucToSjis(""), "");

    struct Pair {
        unsigned char j1, j2, s1, s2;
    };
    const Pair pairs[] = {{0x30, 0x21, 0x88, 0x9F}, {0x21, 0x21, 0x81, 0x40},
                          {0x21, 0x60, 0x81, 0x80}, {0x60, 0x21, 0xE0, 0x9F},
                          {0x5E, 0x7E, 0x9F, 0xFC}, {0x5F, 0x21, 0xE0, 0x40}};
    // JisToSjis returns the first byte and also rewrites both arguments in place. That is why
    // local copies are passed and both copies are checked afterwards.
    for (const auto& p : pairs) {
        unsigned char j1 = p.j1, j2 = p.j2;
        EXPECT_EQ(JisToSjis(j1, j2), p.s1);
        EXPECT_EQ(j1, p.s1);
        EXPECT_EQ(j2, p.s2) << std::hex << int(p.j1) << int(p.j2);
    }
}

// CutCp932 shortens the text to at most max bytes but never splits a double-byte character,
// stepping back over the whole pair instead. "ソソ" with 3 therefore keeps only one "ソ", even though
// its trail byte looks like ASCII.
TEST(TextUtil, CutCp932KeepsDoubleByteCharactersWhole) {
    struct Case {
        const char* text;
        size_t max;
        const char* expected;
    };
    // "ソ" is 83 5C: its second byte is '\'.
    for (const Case& c : {Case{"abc", 2, "ab"}, Case{"aソ", 2, "a"}, Case{"aソ", 3, "aソ"},
                          Case{"ソソ", 3, "ソ"}, Case{"ab", 10, "ab"}, Case{"", 0, ""},
                          Case{"a\x83", 5, "a\x83"}}) // a lone lead byte at the end stays
        EXPECT_EQ(CutCp932(c.text, c.max), c.expected) << c.text << " " << c.max;
}
