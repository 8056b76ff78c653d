// Screening keywords: the table and the parsing of one call, values worked
// out by hand on small series, every indicator keyword against the indicator
// it names, values that must not depend on what the pool holds, and
// arguments far out of range.
#include "engine/ScreeningKeywords.h"

#include "core/Brand.h"
#include "engine/Indicator.h"
#include "engine/ScreeningCalculator.h"

#include "MarketFolder.h"
#include "PoolBinding.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

// Each call parses with a new calculator, so nothing carries over between evaluations. A text that
// fails to parse is reported as a test failure, but it is still evaluated, which gives null.
CVariant Eval(const CBrand& brand, const std::string& text) {
    CScreeningCalculator calculator;
    EXPECT_TRUE(calculator.SetExpression(text.c_str())) << text;
    return calculator.Evaluate(brand);
}

// Both null, or both numbers that agree.
void ExpectSame(const CVariant& expected, const CVariant& actual) {
    // Inside a void helper, ASSERT_EQ returns only from the helper. A null mismatch therefore
    // skips the number comparison, and the caller's loop still goes on to its next case.
    ASSERT_EQ(expected.IsNull(), actual.IsNull());
    if (!expected.IsNull()) {
        EXPECT_DOUBLE_EQ(expected.ToDouble(), actual.ToDouble());
    }
}

// The table must have an id equal to each entry's index and a unique non-null name for each entry.
// It must end with a null-named entry at index kScreeningKeywordCount. Lookup must match a name
// exactly.
TEST(ScreeningKeywordTableTest, IdsArePositionsAndNamesLookUpExactly) {
    std::set<std::string> names;
    for (int id = 0; id < kScreeningKeywordCount; ++id) {
        const CScreeningKeyword& k = kScreeningKeywords[id];
        ASSERT_TRUE(k.name);
        EXPECT_EQ(id, k.id);
        EXPECT_EQ(id, LookupScreeningKeyword(k.name));
        EXPECT_TRUE(names.insert(k.name).second) << k.name;
    }
    EXPECT_EQ(nullptr, kScreeningKeywords[kScreeningKeywordCount].name);
    // Some ids are pinned because callers may pass ids straight to GetKeywordValue. The record
    // test below does this with 0, 1 and 17.
    EXPECT_EQ(24, LookupScreeningKeyword("MA"));
    EXPECT_EQ(74, LookupScreeningKeyword("MARGINBAL"));
    // "MA_W" fails here because the table holds no suffixed names. The time-frame suffix is split
    // off by ParseKeywordCall, as the next test shows.
    for (const char* name : {"ma", "MA ", "", "MARGINBALANCE", "MA_W"})
        EXPECT_EQ(-1, LookupScreeningKeyword(name)) << name;
}

// A fractional argument is truncated: 5.9 gives 5. A trailing comma or a lone minus adds no
// argument. Integers beyond int range are clamped to INT_MAX or -INT_MAX, not INT_MIN. The suffix
// _W gives time frame 1 and _M gives 2. Lower case, unknown suffixes, a missing or unclosed
// parenthesis, arguments without a comma, a leading comma, a string argument and brackets all
// fail.
TEST(ScreeningKeywordTableTest, CallsParseWithTheirTimeFrameAndArguments) {
    struct Case {
        const char* text;
        bool ok;
        const char* name = nullptr;
        int timeFrame = 0;
        std::vector<int> args = {};
    } cases[] = {
        {"MA(25)", true, "MA", 0, {25}},
        {"MA(5.9)", true, "MA", 0, {5}},
        {"MA(5,)", true, "MA", 0, {5}},
        {"MA()", true, "MA", 0, {}},
        {"MA(-)", true, "MA", 0, {}},
        {"MAXHIGH(0,-1)", true, "MAXHIGH", 0, {0, -1}},
        {"MACD_GC_W(12, 26, 9)", true, "MACD_GC", 1, {12, 26, 9}},
        {"CLOSE_M(-1)", true, "CLOSE", 2, {-1}},
        {"PER_W()", true, "PER", 1, {}},
        {"MA(99999999999)", true, "MA", 0, {INT_MAX}},
        {"MA(-99999999999)", true, "MA", 0, {-INT_MAX}},
        {"ma(5)", false},
        {"MA_X(5)", false},
        {"MA", false},
        {"MA(5", false},
        {"MA(5 2)", false},
        {"MA(,5)", false},
        {"MA(\"5\")", false},
        {"MA[5]", false},
        {"(5)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The first token is read here and passed in as lookahead (hasToken, kind, text), the same
        // way a parser calls ParseKeywordCall after it has seen a keyword.
        CBufferString buffer(c.text);
        CExprTokenizer tokenizer;
        ASSERT_TRUE(tokenizer.Attach(&buffer));
        int kind = 0;
        String text;
        bool hasToken = tokenizer.NextToken(kind, text);
        // id, timeFrame and args start with values no case expects (-2, -2 and a stray 7). A
        // passing case therefore proves that the parser overwrote all three. For "MA()" this also
        // proves that args was cleared.
        int id = -2, timeFrame = -2;
        std::vector<int> args{7};
        ASSERT_EQ(c.ok, ParseKeywordCall(tokenizer, hasToken, kind, text, id, timeFrame, args));
        if (!c.ok) continue;
        EXPECT_EQ(LookupScreeningKeyword(c.name), id);
        EXPECT_EQ(c.timeFrame, timeFrame);
        EXPECT_EQ(c.args, args);
        // On success the last token consumed is the closing parenthesis, so the caller resumes
        // right after the call.
        EXPECT_EQ(String(")"), text) << "the call ends on its closing parenthesis";
    }
}

// Hand-made brands: 1301 closes 100, 101, ... 129 on the 30 business days
// up to 2024-03-29 (high and low one above and below, volume 1000).
class KeywordValueTest : public ::testing::Test {
protected:
    // 1301 gets figures, 30 bars and three margin records. 1302 gets prices but no figures and no
    // margin file, and 1305 gets only one bar. The pool is bound last, after every file is
    // written. Each margin value is the ratio of the second field to the third. For example, 500 /
    // 200 gives 2.5 for the 22nd, and 700 / 0 on the latest record gives null.
    void SetUp() override {
        m_folder.AddBrand("1301", 1, "テスト", 3, 10, 100);
        m_folder.AddBrand("1302", 2); // an ETF without figures
        m_folder.AddBrand("1305", 1);
        m_folder.WritePrices("1301", BarsEndingOn(20240329, 30));
        m_folder.WritePrices("1302", BarsEndingOn(20240329, 30));
        m_folder.WritePrices("1305", BarsEndingOn(20240329, 1));
        CMargin margin;
        margin.push_back({CDate(20240315), 300, 100});
        margin.push_back({CDate(20240322), 500, 200});
        margin.push_back({CDate(20240329), 700, 0});
        m_folder.WriteMargins("1301", margin);
        m_binding = std::make_unique<PoolBinding>(m_folder.Folder().Path());
    }
    // The pool binding is dropped while the fixture's folder still exists.
    void TearDown() override { m_binding.reset(); }

    HandMadeFolder m_folder;
    std::unique_ptr<PoolBinding> m_binding;
};

// The figures follow from the close of 129. PER 12.9 is 129 / EPS 10, and PBR 1.29 is 129 / BPS
// 100. MARKETCAP is 129 × 1,000,000 shares, and MINCOST is 129 × the trade unit of 100.
TEST_F(KeywordValueTest, MasterDataFiguresAndBars) {
    // CHANGE is the percent move from the previous close: (129 − 128) / 128 × 100 = 0.78125.
    const double day = (129.0 - 128) / 128 * 100;
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"CATEGORY()", 1},
        {"TRADEUNIT()", 100},
        {"PER()", 12.9},
        {"PER_W(5)", 12.9}, // figures ignore arguments and time frame
        {"PBR()", 1.29},
        {"EPS()", 10},
        {"BPS()", 100},
        {"DIVIDEND()", 3},
        {"YIELD()", 3.0 / 129 * 100},
        {"ALLSTOCKS()", 1000000},
        {"MARKETCAP()", 129000000},
        {"TAISHAKU()", 0},
        {"MINCOST()", 12900},
        {"PRICE()", 129},
        {"STOPHIGH()", 178}, // base 128, width 50
        {"STOPLOW()", 78},
        {"OPEN()", 129},
        {"HIGH()", 130},
        {"LOW()", 128},
        {"CLOSE()", 129},
        {"CLOSE(-1)", 128},
        {"CLOSE(-29)", 100},
        {"CLOSE(20240328)", 128},
        {"VOLUME()", 1000},
        {"TRADEVALUE(-1)", 128000},
        {"CHANGE()", day},
        {"CLOSE_W()", 129}, // the week of 25 to 29 March
        {"OPEN_W()", 125},  // opened by its first bar
        {"LOW_W()", 124},
        {"VOLUME_W()", 5000},
        {"CLOSE_W(-1)", 124}, // the week before ended on the 22nd (the 20th is a holiday)
        {"OPEN_M()", 110},    // 1 March is the eleventh bar
        {"VOLUME_M()", 20000},
        {"CLOSE_M(20240315)", 129}, // a date picks its month
        {"MA(5)", 127},
        {"MA(5,-1)", 126},
        {"MA(5.9)", 127},
        {"MA(5,)", 127},
        {"MA(30)", 114.5},
        {"MA(5,20240322)", 122},
        {"KAIRI(5)", (129.0 / 127 - 1) * 100},
        {"MAXCLOSE(3)", 129},
        {"MINCLOSE(3)", 127},
        {"MAXHIGH(3)", 130},
        {"MINLOW(3,-1)", 125},
        {"VOLAVG(3)", 1000},
        {"TVALAVG(2)", 128500},
        {"IK_CHIKO(-25)", 129},
        {"MARGINBAL(-1)", 2.5},
        {"MARGINBAL(20240315)", 3},
    };
    // The bar values follow from closes of 100 to 129, where each bar opens at its close. MA(5) is
    // (125+…+129)/5 = 127. MA(30) is (100+129)/2 = 114.5. MA(5,20240322) averages the closes 120
    // to 124, giving 122. TVALAVG(2) is (129000+128000)/2. VOLUME_W counts 5 bars of 1000, and
    // VOLUME_M counts the 20 March bars. IK_CHIKO(-25) is the latest close, seen from 25 bars
    // back.
    const CBrand brand("1301");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CVariant v = Eval(brand, c.text);
        ASSERT_FALSE(v.IsNull());
        EXPECT_DOUBLE_EQ(c.value, v.ToDouble());
    }

    // Text keywords yield text variants rather than numbers. Inside an expression they compare as
    // strings, as the combined check after the loop shows.
    for (const auto& [text, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {"NAME()", "テスト"},
             {"MARKET()", "東証P"},
             {"BUSINESS()", "水産・農林業"},
             {"CODE()", "1301"},
         }) {
        const CVariant v = Eval(brand, text);
        EXPECT_TRUE(v.IsText()) << text;
        EXPECT_EQ(String(value), v.ToString()) << text;
    }
    EXPECT_DOUBLE_EQ(1, Eval(brand, "MARKET() == \"東証P\" AND CODE() == \"1301\"").ToDouble());
}

// Each of these cases yields null. A date that is not a bar gives null. So does an offset before
// the first bar: CLOSE(-30) with 30 bars asks for index -1. A positive offset, a missing period
// and too few periods give null too. A margin date must match a record exactly, so 20240316 falls
// between records and finds none. An unknown brand gives null for figures and bars alike.
TEST_F(KeywordValueTest, MissingDataIsNull) {
    struct Case {
        const char* code;
        const char* text;
    } cases[] = {
        {"1301", "CLOSE(20240330)"}, // a Saturday
        {"1301", "CLOSE(-30)"},
        {"1301", "CLOSE(1)"},
        {"1301", "MA()"},
        {"1301", "MA(-)"},
        {"1301", "MA(31)"},
        {"1301", "MA_GC(5)"}, // fewer arguments than periods
        {"1301", "MACDS(9,12)"},
        {"1301", "IK_CHIKO()"},  // no close 25 bars later
        {"1301", "MARGINBAL()"}, // the latest sell balance is 0
        {"1301", "MARGINBAL_W(-1)"},
        {"1301", "MARGINBAL(20240316)"},
        {"1301", "MAXHIGH(0)"}, // the data starts after January 6 of last year
        {"1302", "PER()"},
        {"1302", "PBR()"},
        {"1302", "PER() * 0"},     // null stays null through arithmetic
        {"1302", "STOPHIGH()"},    // an ETF has no limits
        {"1302", "MARGINBAL(-1)"}, // no margin file
        {"1305", "CHANGE()"},      // a single bar
        {"1305", "STOPLOW()"},     // fewer than five bars
        {"9999", "NAME()"},
        {"9999", "CATEGORY()"},
        {"9999", "TRADEUNIT()"},
        {"9999", "EPS()"},
        {"9999", "PRICE()"},
        {"9999", "CLOSE()"},
        {"9999", "MA(5)"},
        {"9999", "PER() > 0 OR 1"},
    };
    // Each case is evaluated against its own brand code, and each must give null.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.text);
        EXPECT_TRUE(Eval(CBrand(c.code), c.text).IsNull());
    }
    // CODE() needs neither a record nor prices, so even the unknown 9999 yields its code.
    EXPECT_EQ(String("9999"), Eval(CBrand("9999"), "CODE()").ToString());
    EXPECT_DOUBLE_EQ(0, Eval(CBrand("1302"), "YIELD()").ToDouble()) << "no dividend: 0, not null";
}

// 1306's prices are written after the pool was bound in SetUp, and PRICE() still reads 129 from
// them.
TEST_F(KeywordValueTest, MasterDataIsNullWithoutABrandRecord) {
    // 1306 has prices (and so a close to divide by) but no brand record.
    m_folder.WritePrices("1306", BarsEndingOn(20240329, 30));
    const CBrand bare("1306");
    const std::vector<int> none;
    // Each listed id gives null for 1306 and a value for 1301. The null is therefore caused by the
    // missing record, not by the keyword.
    for (int id : {0, 2, 3, 4, 5, 8, 9, 10, 11, 12, 14}) {
        SCOPED_TRACE(kScreeningKeywords[id].name);
        EXPECT_TRUE(bare.GetKeywordValue(id, 0, none).IsNull());
        EXPECT_FALSE(CBrand("1301").GetKeywordValue(id, 0, none).IsNull());
    }
    EXPECT_EQ(String("1306"), bare.GetKeywordValue(1, 0, none).ToString());
    EXPECT_DOUBLE_EQ(129, bare.GetKeywordValue(17, 0, none).ToDouble())
        << "PRICE() needs no record";
}

// The previous close of 1048 sets the limit width to 300. The last high is then set to exactly
// 1348, so HIGH() == STOPHIGH() holds. MAXHIGH(0,-1) stops at the bar before, whose high is 1048 +
// 1 = 1049.
TEST_F(KeywordValueTest, BuiltInScreeningsOfNewHighsAndLimitUp) {
    // 1303 rises from November to 28 June 2024; its last day climbs to the
    // upper limit (previous close 1000: width 300) and past the year's high.
    CChart rising = BarsEndingOn(20240628, 150, 900);
    CDayRecord& last = rising.back();
    const double previous = rising[rising.size() - 2].close;
    ASSERT_EQ(1048, previous);
    last.high = 1348;
    m_folder.AddBrand("1303");
    m_folder.WritePrices("1303", rising);
    // 1304 ends with a day below the one before.
    CChart falling = rising;
    falling.back() = Bar(20240628, 900);
    m_folder.AddBrand("1304");
    m_folder.WritePrices("1304", falling);

    const CBrand up("1303"), down("1304");
    EXPECT_DOUBLE_EQ(1, Eval(up, "HIGH() > MAXHIGH(0,-1)").ToDouble());
    EXPECT_DOUBLE_EQ(0, Eval(down, "HIGH() > MAXHIGH(0,-1)").ToDouble());
    EXPECT_DOUBLE_EQ(1, Eval(down, "LOW() < MINLOW(0,-1)").ToDouble());
    EXPECT_DOUBLE_EQ(1348, Eval(up, "STOPHIGH()").ToDouble());
    EXPECT_DOUBLE_EQ(1, Eval(up, "HIGH() == STOPHIGH()").ToDouble());
    EXPECT_DOUBLE_EQ(0, Eval(down, "HIGH() == STOPHIGH()").ToDouble());
    EXPECT_DOUBLE_EQ(1049, Eval(up, "MAXHIGH(0,-1)").ToDouble());
    double low = 0;
    // 704 is the code the sample table pairs with MINLOW. The last argument is the byte size of
    // the double output. A return of 0 means a value was written.
    ASSERT_EQ(0, CalcIndicator(rising, 704, static_cast<int>(rising.size()) - 1, 0, 0, 0, &low, 8));
    EXPECT_DOUBLE_EQ(low, Eval(up, "MINLOW(0)").ToDouble());
}

// Only the first call in the text is read, and whatever follows it is ignored. Empty text, lower
// case, an unclosed call, a bare number and null all yield null. So do ids outside 0 to count − 1.
TEST_F(KeywordValueTest, EvaluateKeywordTextReadsOneCall) {
    const CBrand brand("1301");
    EXPECT_DOUBLE_EQ(128, brand.EvaluateKeywordText("CLOSE(-1)").ToDouble());
    EXPECT_DOUBLE_EQ(128, brand.EvaluateKeywordText("CLOSE(-1) and whatever + (").ToDouble());
    const char* const broken[] = {"", "close()", "CLOSE(", "1", nullptr};
    for (const char* text : broken)
        EXPECT_TRUE(brand.EvaluateKeywordText(text).IsNull()) << (text ? text : "null");
    EXPECT_TRUE(brand.GetKeywordValue(-1, 0, {}).IsNull());
    EXPECT_TRUE(brand.GetKeywordValue(kScreeningKeywordCount, 0, {}).IsNull());
}

// A generated folder of five years, made once and shared read-only.
const std::string& LongSampleFolder() {
    // Both statics are built on the first call and live until the program exits. The sample is
    // generated once and shared by every KeywordSampleTest. The folder is declared first, so it
    // exists before the path lambda writes into it, and its destructor removes it at exit.
    static ScratchFolder folder;
    static const std::string path = [] {
        SampleDataOptions options;
        options.brands = 6;
        options.years = 5;
        String error;
        const std::string data = folder.File("data");
        EXPECT_TRUE(WriteSampleDataFolder(data, options, &error)) << error;
        return data;
    }();
    return path;
}

// The listed stock of the sample folder with the longest history.
String LongestStock() {
    // Codes from 1300 to 9999 are scanned.
    StringList codes;
    EXPECT_TRUE(CStockPool::GetInstance().GetCodes(codes, 1300, 9999));
    String best;
    size_t most = 0;
    for (const String& code : codes) {
        const CBrand brand(code);
        ChartPtr chart = brand.GetDailyChart(0);
        // Only category 1 brands qualify, and the one with the most daily bars wins. On a tie the
        // code seen first is kept.
        if (brand.GetCategory() == 1 && chart && chart->size() > most) {
            most = chart->size();
            best = code;
        }
    }
    // The charts loaded during the scan are cleared, so no test starts with them already cached.
    CStockPool::GetInstance().ClearCharts();
    return best;
}

class KeywordSampleTest : public ::testing::Test {
protected:
    // m_binding is declared before m_code. Members are initialised in declaration order, so the
    // pool is bound before LongestStock queries it.
    KeywordSampleTest() : m_binding(LongSampleFolder()), m_code(LongestStock()) {}

    PoolBinding m_binding;
    String m_code;
};

// Each keyword is compared with CalcIndicator on the same series and parameters at offsets 0 to
// -40. The keyword's argument order can differ from the indicator's. MACD_GC(12,26,9) maps to
// p1=9, p2=12 and p3=26.
TEST_F(KeywordSampleTest, EveryIndicatorKeywordIsItsIndicator) {
    const std::set<int> kFlagCodes = {13,   15,   51,   52,   92,   93,   203,  204,  1010,
                                      1011, 1101, 1102, 1206, 1207, 1208, 1209, 1210, 1211};
    struct Case {
        const char* name;
        std::vector<int> periods;
        int code;
        int p1, p2, p3;
        int timeFrame = 0;
        int shift = 0;
    } cases[] = {
        {"MA", {25}, 1, 25, 0, 0},
        {"MA_GC", {5, 25}, 13, 5, 25, 0},
        {"MA_DC", {5, 25}, 15, 5, 25, 0},
        {"KAIRI", {25}, 2, 25, 0, 0},
        {"EMA", {12}, 101, 12, 0, 0},
        {"MACD", {12, 26}, 201, 12, 26, 0},
        {"MACDS", {9, 12, 26}, 202, 9, 12, 26},
        {"MACD_GC", {12, 26, 9}, 203, 9, 12, 26},
        {"MACD_DC", {12, 26, 9}, 204, 9, 12, 26},
        {"RSI", {14}, 4, 14, 0, 0},
        {"RCI", {9}, 5, 9, 0, 0},
        {"RCI_GC", {9, 26}, 51, 9, 26, 0},
        {"RCI_DC", {9, 26}, 52, 9, 26, 0},
        {"PSYCHO", {12}, 6, 12, 0, 0},
        {"VR", {25}, 3, 25, 0, 0},
        {"STCK", {9}, 8, 9, 0, 0},
        {"STCD", {9}, 9, 9, 0, 0},
        {"STCSD", {9}, 91, 9, 0, 0},
        {"STC_GC", {9}, 92, 9, 0, 0},
        {"STC_DC", {9}, 93, 9, 0, 0},
        {"WR", {14}, 301, 14, 0, 0},
        {"SIGMA", {20}, 800, 20, 0, 0},
        {"BB", {20}, 810, 20, 0, 0},
        {"SAR", {}, 1100, 0, 0, 0},
        {"SAR_GC", {}, 1101, 0, 0, 0},
        {"SAR_DC", {}, 1102, 0, 0, 0},
        {"IK_KIJUN", {}, 1201, 0, 0, 0},
        {"IK_TENKAN", {}, 1202, 0, 0, 0},
        {"IK_SENKO1", {}, 1203, 0, 0, 0},
        {"IK_SENKO2", {}, 1204, 0, 0, 0, 0, 25},
        {"IK_CHIKO", {}, 1205, 0, 0, 0},
        {"IK_GC1", {}, 1206, 0, 0, 0},
        {"IK_DC1", {}, 1207, 0, 0, 0},
        {"IK_GC2", {}, 1208, 0, 0, 0},
        {"IK_DC2", {}, 1209, 0, 0, 0},
        {"IK_GC3", {}, 1210, 0, 0, 0},
        {"IK_DC3", {}, 1211, 0, 0, 0},
        {"DIPLUS", {14}, 1002, 14, 0, 0},
        {"DIMINUS", {14}, 1003, 14, 0, 0},
        {"ADX", {14}, 1000, 14, 0, 0},
        {"DMI_GC", {14}, 1010, 14, 0, 0},
        {"DMI_DC", {14}, 1011, 14, 0, 0},
        {"MAXCLOSE", {20}, 701, 20, 0, 0},
        {"MINCLOSE", {20}, 702, 20, 0, 0},
        {"MAXHIGH", {0}, 703, 0, 0, 0},
        {"MINLOW", {52}, 704, 52, 0, 0},
        {"VOLAVG", {5}, 7, 5, 0, 0},
        {"TVALAVG", {5}, 900, 5, 0, 0},
        {"MA_W", {13}, 1, 13, 0, 0, 1},
        {"MACDS_W", {9, 12, 26}, 202, 9, 12, 26, 1},
        {"IK_GC3_W", {}, 1210, 0, 0, 0, 1},
        {"RSI_M", {14}, 4, 14, 0, 0, 2},
        {"MINLOW_M", {0}, 704, 0, 0, 0, 2},
    };
    const CBrand brand(m_code);
    const ChartPtr daily = brand.GetDailyChart(0);
    const ChartPtr weekly = brand.GetWeeklyChart(0);
    const ChartPtr monthly = brand.GetMonthlyChart(0);
    ASSERT_TRUE(daily && weekly && monthly);
    for (const Case& c : cases) {
        const CChart& series = c.timeFrame == 0 ? *daily : c.timeFrame == 1 ? *weekly : *monthly;
        // Codes in kFlagCodes yield a one-byte flag. All other codes yield a double.
        const bool flag = kFlagCodes.count(c.code) > 0;
        int values = 0;
        for (int offset = 0; offset >= -40; --offset) {
            std::string text = std::string(c.name) + "(";
            for (int p : c.periods)
                text += std::to_string(p) + ",";
            text += std::to_string(offset) + ")";
            SCOPED_TRACE(text);
            // shift moves the indicator index further back than the keyword offset. With IK_SENKO2
            // on 100 bars at offset -1, the index is 100 − 1 − 1 − 25 = 73.
            const int index = static_cast<int>(series.size()) - 1 + offset - c.shift;
            CVariant expected;
            if (flag) {
                unsigned char f = 0;
                // expected stays null when CalcIndicator reports failure. The keyword must then be
                // null at exactly the same offsets.
                if (CalcIndicator(series, c.code, index, c.p1, c.p2, c.p3, &f, 1) == 0)
                    expected = CVariant(static_cast<int>(f));
            } else {
                double v = 0;
                if (CalcIndicator(series, c.code, index, c.p1, c.p2, c.p3, &v, 8) == 0)
                    expected = CVariant(v);
            }
            values += !expected.IsNull();
            ExpectSame(expected, Eval(brand, text));
        }
        // The lagging keywords have no value at the latest 25 bars.
        EXPECT_GE(values, 15) << c.name;
    }
}

// Up to three golden crosses of periods 5 and 25 are found within the last 299 bars. Each must be
// found by its date and by its offset i − n + 1; for example, n = 1000 and i = 990 give -9. The
// day before each cross must give 0.
TEST_F(KeywordSampleTest, CrossingsAreFoundByDateAndByOffset) {
    const CBrand brand(m_code);
    const ChartPtr daily = brand.GetDailyChart(0);
    ASSERT_TRUE(daily);
    const int n = static_cast<int>(daily->size());
    int found = 0;
    for (int i = n - 1; i > n - 300 && found < 3; --i) {
        unsigned char flag = 0;
        if (CalcIndicator(*daily, 13, i, 5, 25, 0, &flag, 1) != 0 || !flag) continue;
        ++found;
        const std::string date = std::to_string((*daily)[i].date.ToInt());
        const std::string dayBefore = std::to_string((*daily)[i - 1].date.ToInt());
        SCOPED_TRACE(date);
        EXPECT_DOUBLE_EQ(1, Eval(brand, "MA_GC(5,25," + date + ")").ToDouble());
        EXPECT_DOUBLE_EQ(1,
                         Eval(brand, "MA_GC(5,25," + std::to_string(i - n + 1) + ")").ToDouble());
        EXPECT_DOUBLE_EQ(0, Eval(brand, "MA_GC(5,25," + dayBefore + ")").ToDouble());
    }
    EXPECT_GT(found, 0) << "the sample brand should cross in a year";
}

// Each text is evaluated twice: once from an emptied pool, and once after the whole daily chart is
// loaded. Both results must be non-null and must agree.
TEST_F(KeywordSampleTest, ValuesDoNotDependOnWhatThePoolHolds) {
    const char* cases[] = {
        "EMA(12)",       "EMA_W(12)",        "EMA_M(6)",
        "MACD_W(12,26)", "MACDS_W(9,12,26)", "MACD_GC_W(12,26,9)",
        "MACD_M(6,12)",  "ADX(14)",          "ADX_W(26)",
        "SAR()",         "SAR_W()",          "SAR_M(-2)",
        "IK_SENKO2_W()", "IK_GC3_W(-1)",     "IK_KIJUN_M()",
        "MAXHIGH(0)",    "MAXHIGH_W(0,-4)",  "MINLOW_M(0)",
        "STCSD_W(9)",    "MA_W(52)",         "MA_M(24,-6)",
        "RSI_M(14)",     "SIGMA_M(20)",      "EMA(12,-200)",
        "MA(250,-100)",  "CLOSE_M(-40)",     "RCI_GC_W(9,52)",
        "DMI_DC_M(14)",
    };
    const CBrand brand(m_code);
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        m_binding.Pool().ClearCharts();
        const CVariant fresh = Eval(brand, text);
        ASSERT_TRUE(brand.GetDailyChart(0));
        const CVariant afterWhole = Eval(brand, text);
        EXPECT_FALSE(afterWhole.IsNull());
        ExpectSame(afterWhole, fresh);
    }
}

// Out-of-range arguments must give null. These include clamped extremes, zero or negative periods,
// a period of 1 for EMA and RCI, a short MACD period above the long one, and offsets far beyond
// the history.
TEST_F(KeywordSampleTest, ArgumentsFarOutOfRangeGiveNull) {
    const char* cases[] = {
        "MA(2147483647)",
        "MA(99999999999999999999)",
        "MA(-2147483647)",
        "CLOSE(-99999999999)",
        "CLOSE(99999999)",
        "MA(0)",
        "RSI(-5)",
        "EMA(1)",
        "RCI(1)",
        "MACD(26,12)",
        "MACDS(100000,100000,100000)",
        "MACD_GC(99999,99999,99999,-99999)",
        "ADX(100000)",
        "RCI(100000)",
        "MAXHIGH(5,-100000)",
        "IK_SENKO2(-100000)",
        "MARGINBAL(-99999999)",
        "MA_M(2147483647,-2147483647)",
        "SAR_W(-2147483647)",
        "STCSD(2147483647)",
    };
    const CBrand brand(m_code);
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(Eval(brand, text).IsNull());
    }
}

} // namespace
