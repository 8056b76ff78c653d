// CVariant: the null word, text forms of numbers, conversions and the
// three-valued comparisons that screening and list sorting rely on.
#include "core/Date.h"
#include "core/Variant.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace {

// Tests CVariant by example. Only the exact "(null)" text makes the null value. Whole numbers
// print without decimals and other numbers with six, and text converts by reading its leading
// digits. Every comparison operator returns null when either side is null. Text builds a
// text-typed variant through SetText, and kNull is a default-constructed variant, which is null.
// Compare, unlike the operators, gives a plain -1, 0 or 1 ordering with nulls first, for sorting.
CVariant Text(const char* text) {
    return CVariant().SetText(text);
}
const CVariant kNull;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(Variant, OnlyTheExactNullWordMakesNull) {
    struct Case {
        CVariant value;
        bool isNull;
        const char* text;
    };
    // Case and surrounding blanks matter: "(NULL)" and " (null)" stay text. A null pointer also
    // makes null, while an empty text is a valid non-null value.
    const Case cases[] = {
        {CVariant(), true, "(null)"},
        {CVariant("(null)"), true, "(null)"},
        {CVariant(static_cast<const char*>(nullptr)), true, "(null)"},
        {CVariant(std::string("(null)")), true, "(null)"},
        {CVariant("(NULL)"), false, "(NULL)"},
        {CVariant(" (null)"), false, " (null)"},
        {CVariant(""), false, ""},
        {CVariant().SetCString(""), false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.IsNull(), c.isNull) << c.text;
        EXPECT_EQ(c.value.ToString(), c.text);
    }
    // A text value made null keeps nothing visible of its text.
    CVariant v("abc");
    v.SetText("(null)");
    EXPECT_TRUE(v.IsNull());
    EXPECT_FALSE(v.IsTrue());
}

TEST(Variant, Conversions) {
    struct Case {
        CVariant value;
        const char* text;
        int toInt;
        double toDouble;
        bool isTrue;
    };
    // ToInt truncates toward zero and clamps 1e20 to INT_MAX. Any nonzero number is true, NaN
    // included. For texts the truth follows the integer reading in these cases, so "0.5" is false
    // while "2x" is true.
    const Case cases[] = {
        {CVariant(3.0), "3", 3, 3, true},
        {CVariant(1.5), "1.500000", 1, 1.5, true},
        {CVariant(-2.0), "-2", -2, -2, true},
        {CVariant(2.9), "2.900000", 2, 2.9, true},
        {CVariant(-2.9), "-2.900000", -2, -2.9, true},
        {CVariant(1e20), "100000000000000000000", std::numeric_limits<int>::max(), 1e20, true},
        {CVariant(0), "0", 0, 0, false},
        {CVariant(kNaN), "nan", 0, kNaN, true},
        {Text("0.5"), "0.5", 0, 0.5, false},
        {Text("2x"), "2x", 2, 2, true},
        {Text("  -12.5e1z"), "  -12.5e1z", -12, -125, true},
        {Text("abc"), "abc", 0, 0, false},
        {kNull, "(null)", 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.value.ToString(), c.text);
        EXPECT_EQ(c.value.ToInt(), c.toInt);
        // NaN never equals itself, so it is checked with isnan instead of EXPECT_DOUBLE_EQ.
        if (std::isnan(c.toDouble))
            EXPECT_TRUE(std::isnan(c.value.ToDouble()));
        else
            EXPECT_DOUBLE_EQ(c.value.ToDouble(), c.toDouble);
        EXPECT_EQ(c.value.IsTrue(), c.isTrue);
    }
}

TEST(Variant, NumbersIgnoreTheUserLocale) {
    // A locale with a decimal comma, when the machine has one.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma";
    EXPECT_EQ(CVariant(1.5).ToString(), "1.500000");
    EXPECT_DOUBLE_EQ(Text("2.25").ToDouble(), 2.25);
    // Puts the C locale back so later tests in the same process run under it.
    std::setlocale(LC_ALL, "C");
}

TEST(Variant, PointersAndDatesPassAsNumbers) {
    int object = 0;
    // Each value must come back unchanged, including 2^63, which lies beyond the 2^53 integers a
    // double holds exactly.
    const uint64_t values[] = {reinterpret_cast<uint64_t>(&object), 0, (1ull << 53) - 1,
                               1ull << 63};
    for (uint64_t value : values) {
        CVariant v(value);
        EXPECT_FALSE(v.IsText());
        EXPECT_EQ(v.ToUInt64(), value);
    }
    // A text does not convert to a 64-bit value even when it holds digits; it gives 0.
    EXPECT_EQ(Text("123").ToUInt64(), 0u);
    EXPECT_EQ(kNull.ToUInt64(), 0u);

    // An empty CDate makes a null variant.
    EXPECT_TRUE(CVariant().SetDate(CDate()).IsNull());
    CVariant date = CVariant().SetDate(CDate(20240305));
    EXPECT_FALSE(date.IsNull());
    EXPECT_EQ(date.ToString(), "20240305");
    // A number is read with its fraction dropped, and a text with slashes is parsed. Unreadable
    // text and null both give 0.
    EXPECT_EQ(CVariant(20240305.7).ToDate().ToInt(), 20240305);
    EXPECT_EQ(Text("2024/3/5").ToDate().ToInt(), 20240305);
    EXPECT_EQ(Text("no date").ToDate().ToInt(), 0);
    EXPECT_EQ(kNull.ToDate().ToInt(), 0);
}

TEST(Variant, ComparisonsAreThreeValued) {
    // Expected results of ==, !=, <, <=, >, >= as 1, 0, or -1 for null.
    struct Case {
        const char* what;
        CVariant a, b;
        int results[6];
    };
    CVariant numberThenText(5.0);
    numberThenText.SetText("x"); // keeps its number member, which text-number comparisons use
    // Null on either side makes all six results null. Numbers compare by value and texts by
    // unsigned bytes, so "10" sorts before "9" and a high byte sorts after 'z'. For NaN only !=
    // holds.
    const Case cases[] = {
        {"null, number", kNull, CVariant(1), {-1, -1, -1, -1, -1, -1}},
        {"null, null", kNull, kNull, {-1, -1, -1, -1, -1, -1}},
        {"text, null", Text("a"), kNull, {-1, -1, -1, -1, -1, -1}},
        {"1 < 2", CVariant(1), CVariant(2), {0, 1, 1, 1, 0, 0}},
        {"2 == 2.0", CVariant(2), CVariant(2.0), {1, 0, 0, 1, 0, 1}},
        {"abc < abd", Text("abc"), Text("abd"), {0, 1, 1, 1, 0, 0}},
        {"ab < abc", Text("ab"), Text("abc"), {0, 1, 1, 1, 0, 0}},
        {"Z < a", Text("Z"), Text("a"), {0, 1, 1, 1, 0, 0}},
        {"high byte after ASCII", Text("\x81\x40"), Text("z"), {0, 1, 0, 0, 1, 1}},
        {"10 < 9 as texts", Text("10"), Text("9"), {0, 1, 1, 1, 0, 0}},
        {"text 1 against number 1", Text("1"), CVariant(1), {0, 1, 1, 1, 0, 0}},
        {"kept number 5", numberThenText, CVariant(5), {1, 0, 0, 1, 0, 1}},
        {"NaN", CVariant(kNaN), CVariant(1), {0, 1, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CVariant got[] = {c.a.Equal(c.b),     c.a.NotEqual(c.b), c.a.Less(c.b),
                                c.a.LessEqual(c.b), c.a.Greater(c.b),  c.a.GreaterEqual(c.b)};
        for (int i = 0; i < 6; ++i) {
            // A null result must also fail IsTrue, so callers that only test truth treat it as
            // false.
            if (c.results[i] < 0) {
                EXPECT_TRUE(got[i].IsNull()) << "operator " << i;
                EXPECT_FALSE(got[i].IsTrue());
            } else {
                // Non-null results are numbers 0 or 1, never texts.
                EXPECT_FALSE(got[i].IsText());
                EXPECT_EQ(got[i].ToInt(), c.results[i]) << "operator " << i;
            }
        }
    }
}

TEST(Variant, CompareSortsNullFirstAndTextsByBytes) {
    struct Case {
        const char* what;
        CVariant a, b;
        int result;
    };
    // Compare puts null before everything and returns 0 for a text against a number and for NaN.
    // Texts are compared only up to the first zero byte, so "ab\0x" and "ab\0y" are equal.
    const Case cases[] = {
        {"two nulls", kNull, kNull, 0},
        {"null first", kNull, CVariant(-5), -1},
        {"null first, other side", Text(""), kNull, 1},
        {"text against number", Text("1"), CVariant(2), 0},
        {"numbers", CVariant(3), CVariant(2.5), 1},
        {"NaN", CVariant(kNaN), CVariant(1), 0},
        {"texts", Text("abc"), Text("abd"), -1},
        {"high byte", Text("\x81\x40"), Text("z"), 1},
        {"up to a zero byte", CVariant(std::string("ab\0x", 4)), CVariant(std::string("ab\0y", 4)),
         0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.a.Compare(c.b), c.result) << c.what;
}
