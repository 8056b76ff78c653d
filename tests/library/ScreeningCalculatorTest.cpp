// The screening language without market data: operator order and
// associativity, null and text values, every kind of malformed text, the
// nesting bound, and copies of calculators.
#include "engine/ScreeningCalculator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Expressions made of literals never reach the pool, so any code will do.
const CBrand kAnyBrand("1301");

CVariant Eval(const char* text) {
    CScreeningCalculator calculator;
    EXPECT_TRUE(calculator.SetExpression(text)) << text;
    return calculator.Evaluate(kAnyBrand);
}

TEST(ScreeningCalculatorTest, ArithmeticLogicAndComparisons) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"1", 1},
        {"7", 7},
        {"10 - 3 + 2", 9}, // sums run left to right
        {"10 - 3 - 2", 5},
        {"(10 - 3) + 2", 9},
        {"10 - (3 - 2)", 9},
        {"8 / 2 * 2", 8},
        {"2 * 3 + 4 * 5", 26},
        {"2 + 3 * 4", 14},
        {"2 - -3", 5},
        {"- 5 + 1", -4},
        {"3 / 5 == 0.6", 1}, // true division, not 3 times 1/5
        {"1.5e1 + 0.5", 15.5},
        {"1 AND 0", 0},
        {"2 OR 0", 1},
        {"5 AND 7", 1},
        {"0 OR 0 OR 3", 1},
        {"1 AND 1 AND 0", 0},
        {"1 OR 0 AND 0", 1}, // AND binds tighter
        {"1 + 1 == 2 AND 3 > 2", 1},
        {"2 >= 2", 1},
        {"2 <= 1", 0},
        {"2 != 2", 0},
        {"1 < 2", 1},
        {"\"7\" + 1", 8},    // a text counts by its leading number in arithmetic
        {"\"12\" == 12", 0}, // a text against a number compares 0 with it
        {"\"12\" == \"12\"", 1},
        {"\"b\" > \"a\"", 1},
        {"\"-\" == \"-\"", 1}, // a string is an operand whatever its text
        {"\"東証\" == \"東証\"", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CVariant v = Eval(c.text);
        ASSERT_FALSE(v.IsNull());
        EXPECT_DOUBLE_EQ(c.value, v.ToDouble());
    }
}

TEST(ScreeningCalculatorTest, LoneOperandsKeepTheirValueAndNullPropagates) {
    const CVariant text = Eval("\"東証1部\"");
    EXPECT_TRUE(text.IsText());
    EXPECT_EQ(String("東証1部"), text.ToString());
    EXPECT_TRUE(Eval("(\"abc\")").IsText());

    // The literal (null) is the null value; every operator passes it on, and
    // AND and OR do not turn it into false.
    for (const char* text :
         {"\"(null)\"", "\"(null)\" + 1", "1 + \"(null)\"", "2 * \"(null)\"", "\"(null)\" > 0 OR 1",
          "1 OR \"(null)\"", "0 AND \"(null)\"", "1 == \"(null)\"", "(\"(null)\")"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(Eval(text).IsNull());
    }

    EXPECT_TRUE(std::isinf(Eval("1 / 0").ToDouble()));
    EXPECT_LT(Eval("-1 / 0").ToDouble(), 0);
}

TEST(ScreeningCalculatorTest, MalformedTextNeverParses) {
    const char* cases[] = {
        "",
        "   ",
        "-",
        "1 +",
        "1 *",
        "1 OR",
        "AND 1",
        "-PER()",
        "-(1)",
        "(1",
        "()",
        "1)",
        "(1))",
        "1 2",
        "UNKNOWN()",
        "ma(5)",
        "MA_X(5)",
        "MA(5",
        "MA 5",
        "MA(5 2)",
        "MA(a)",
        "1 < 2 < 0",                // a second comparison is left over
        "PER() < 10 and PBR() < 1", // so is a lower-case and
        "PER() = 10",               // a malformed token after a complete operand
        "1 ! 2",
        "\"abc",
        "1 + \"abc",
        "1e",
        "1e+",
        "#1",
        "1 ; 2",
        "1 + \x80",     // a byte that is no CP932 character
        "\"\x81\"",     // a lead byte without its trail byte
        "1 \xFF",       // 0xFF is no end of the text
        "\"a\xFD\"",    // not a CP932 byte even inside a string
        "1 \"+\" 2",    // a string is no operator
        "\"(\" 1 \")\"" //
    };
    for (const char* text : cases) {
        SCOPED_TRACE(testing::Message() << "[" << text << "]");
        CScreeningCalculator calculator;
        EXPECT_FALSE(calculator.SetExpression(text));
        EXPECT_FALSE(calculator.IsValid());
        EXPECT_EQ(String(text), calculator.GetExpression());
        EXPECT_TRUE(calculator.Evaluate(kAnyBrand).IsNull());
    }
}

TEST(ScreeningCalculatorTest, NestingIsBoundedAndNeverExhaustsTheStack) {
    auto nested = [](size_t depth) {
        return std::string(depth, '(') + "1" + std::string(depth, ')');
    };
    CScreeningCalculator calculator;
    EXPECT_TRUE(calculator.SetExpression(nested(CScreeningCalculator::kMaxNesting).c_str()));
    EXPECT_DOUBLE_EQ(1, calculator.Evaluate(kAnyBrand).ToDouble());
    EXPECT_FALSE(calculator.SetExpression(nested(CScreeningCalculator::kMaxNesting + 1).c_str()));
    EXPECT_FALSE(calculator.SetExpression(std::string(1000000, '(').c_str()));

    // Long flat chains are no nesting at all.
    std::string sum = "0";
    for (int i = 0; i < 100000; ++i)
        sum += " + 1";
    ASSERT_TRUE(calculator.SetExpression(sum.c_str()));
    EXPECT_DOUBLE_EQ(100000, calculator.Evaluate(kAnyBrand).ToDouble());
}

TEST(ScreeningCalculatorTest, ANewTextReplacesTheOldOne) {
    CScreeningCalculator calculator;
    EXPECT_TRUE(calculator.Evaluate(kAnyBrand).IsNull()) << "nothing parsed yet";
    ASSERT_TRUE(calculator.SetExpression("2"));
    EXPECT_FALSE(calculator.SetExpression("(1"));
    EXPECT_TRUE(calculator.Evaluate(kAnyBrand).IsNull()) << "a failed text leaves no tree";
    ASSERT_TRUE(calculator.SetExpression("3"));
    EXPECT_DOUBLE_EQ(3, calculator.Evaluate(kAnyBrand).ToDouble());
    EXPECT_FALSE(calculator.SetExpression(nullptr));
    EXPECT_EQ(String(), calculator.GetExpression());
}

TEST(ScreeningCalculatorTest, CopiesOwnTheirTree) {
    CScreeningCalculator original;
    ASSERT_TRUE(original.SetExpression("6 / 2"));
    CScreeningCalculator copy(original);
    ASSERT_TRUE(original.SetExpression("0"));
    EXPECT_TRUE(copy.IsValid());
    EXPECT_DOUBLE_EQ(3, copy.Evaluate(kAnyBrand).ToDouble());
    EXPECT_EQ(String("6 / 2"), copy.GetExpression());

    CScreeningCalculator assigned;
    assigned = copy;
    copy = CScreeningCalculator();
    EXPECT_DOUBLE_EQ(3, assigned.Evaluate(kAnyBrand).ToDouble());
    EXPECT_FALSE(copy.IsValid());

    CScreeningCalculator broken;
    EXPECT_FALSE(broken.SetExpression("1 +"));
    const CScreeningCalculator brokenCopy(broken);
    EXPECT_FALSE(brokenCopy.IsValid());
    EXPECT_EQ(String("1 +"), brokenCopy.GetExpression());

    const CScreeningCalculator emptyCopy{CScreeningCalculator()};
    EXPECT_FALSE(emptyCopy.IsValid());
    EXPECT_TRUE(emptyCopy.Evaluate(kAnyBrand).IsNull());
}

} // namespace
