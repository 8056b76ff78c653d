// String and StringList: parsing, formatting, trimming and splitting.
#include "core/String.h"

#include "core/DBControl.h"
#include "core/Variant.h"
#include "engine/ScreeningCalculator.h"

#include <gtest/gtest.h>
#include <clocale>
#include <limits>
#include <string>

// Checks String and StringList by example. It covers reading leading numbers the way atoi and atof
// do, with ToInt clamped at the int limits, and refusing values that are not finite across String,
// CVariant, CDBVar and the screening calculator. It also covers formatting that ignores the
// locale, trimming, cutting and splitting that drops empty pieces. The only state the tests share
// is the process locale, which the locale test sets back to "C".
TEST(String, LeadingNumbersReadLikeAtoiAndAtof) {
    struct Case {
        const char* text;
        int i;
        double d;
    };
    const Case cases[] = {
        {"  42abc", 42, 42},
        {"-7", -7, -7},
        {"+3.5e2x", 3, 350},
        {"x1", 0, 0},
        {"", 0, 0},
        {".5", 0, 0.5},
        {"99999999999", 2147483647, 99999999999.0},
        {"-99999999999", -2147483647 - 1, -99999999999.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(String(c.text).ToInt(), c.i) << c.text;
        EXPECT_DOUBLE_EQ(String(c.text).ToDouble(), c.d) << c.text;
    }
}

// Settings values, database cells and quoted screening literals all read
// their numbers the same way, and none of them may bring in a value that is
// not a finite number.
TEST(String, TextNeverReadsAsANumberThatIsNotFinite) {
    constexpr double kMax = std::numeric_limits<double>::max();
    struct Case {
        const char* text;
        double d;
    };
    // Every spelling of infinity or NaN reads as 0, and a number followed by such a word keeps
    // only the number, so "5inf" gives 5. Overflow clamps to ±max instead of infinity, underflow
    // gives 0, and the "0x" prefix is not read.
    const Case cases[] = {
        {"inf", 0},         {"INF", 0},    {"-Infinity", 0}, {" +inf", 0}, {"nan", 0},
        {"NaN(1)", 0},      {"-nan", 0},   {"infinity5", 0}, {"5inf", 5},  {"2.5nan", 2.5},
        {"--5", 0},         {"+-5", 0},    {".", 0},         {".e5", 0},   {"1e999", kMax},
        {"-1e999x", -kMax}, {"1e-999", 0}, {"0x10", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(String(c.text).ToDouble(), c.d);
        EXPECT_DOUBLE_EQ(CVariant(String(c.text)).ToDouble(), c.d);
        EXPECT_DOUBLE_EQ(CDBVar(c.text).GetDouble(), c.d);
        CScreeningCalculator calculator;
        // Quoting the text and adding 0 makes the calculator turn the literal into a number
        // itself. The assert stops the case if the expression is refused, since Evaluate would
        // then test nothing.
        ASSERT_TRUE(calculator.SetExpression(("\"" + std::string(c.text) + "\" + 0").c_str()));
        EXPECT_DOUBLE_EQ(calculator.Evaluate(CBrand("1301")).ToDouble(), c.d);
    }
}

TEST(String, FormattingIgnoresTheUserLocale) {
    // A locale with a decimal comma, when the machine has one.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "fr_FR.UTF-8")) {
        // Under a decimal-comma locale, both the formatted text and the parse must still use '.'.
        EXPECT_EQ(String().SetDouble(1.5), "1.500000");
        EXPECT_DOUBLE_EQ(String("2.25").ToDouble(), 2.25);
        // Puts the C locale back so later tests in the same process are not affected.
        std::setlocale(LC_ALL, "C");
    }
    EXPECT_EQ(String().SetDouble(1.5), "1.500000");
    String longText;
    // The 600-character result checks that Format grows the text to fit.
    longText.Format("%0600d", 7);
    EXPECT_EQ(longText.size(), 600u);
    EXPECT_EQ(longText.back(), '7');
}

TEST(String, TrimCutAndAssign) {
    String s(" \t a b \r\n");
    EXPECT_EQ(String(s).TrimLeft(), "a b \r\n");
    EXPECT_EQ(String(s).TrimRight(), " \t a b");
    EXPECT_EQ(String(" \t ").TrimLeft(), "");
    EXPECT_EQ(String("　x").TrimLeft(), "　x"); // the double-byte blank stays
    EXPECT_EQ(String("name.qf4").CutAt(".qf"), "name");
    EXPECT_EQ(String("name").CutAt("."), "name");
    // The length-taking std::string constructor keeps the embedded zero byte, and Assign stops at
    // it, leaving "ab".
    String withZero(std::string("ab\0cd", 5));
    EXPECT_EQ(String().Assign(withZero), "ab");
    EXPECT_EQ(String().SetBool(true), "1");
    EXPECT_TRUE(String("2x").ToBool());
}

TEST(StringList, SplitDropsEmptyPiecesAndJoins) {
    StringList list;
    // Commas, semicolons and colons all split the text. The empty pieces from ",," and the
    // trailing ':' are dropped, which leaves three fields.
    list.SplitFields("1,,2;3:");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.Join(';'), "1;2;3");
    EXPECT_EQ(JoinWithSemicolons(list), "1;2;3");
    // Leading, doubled and trailing blanks would make empty pieces, and these are dropped too.
    list.Split(" a  b ", " ");
    EXPECT_EQ(list, (StringList{"a", "b"}));
    list.Split("", ",");
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.Join(','), "");
}
