// The easy screening sheet without windows: term builders, each page's part
// of the expression over tables of answers, the whole expression (also after
// a trip through a screening file), and how lists show and read answers.
#include "../library/ScratchFolder.h"
#include "core/SettingsDocument.h"
#include "dialogs/ScreeningForms.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

using Answers = std::vector<std::pair<const char*, CVariant>>;

// Stores each pair in list order through Store, so every case sees answers exactly as the page
// code would hold them, whether the value is a number, a text or the empty text.
CScreeningAnswers Make(const Answers& list) {
    CScreeningAnswers answers;
    for (const auto& [key, value] : list)
        answers.Store(key, value);
    return answers;
}

// One row of a page table: name becomes the test's name, build is the page's expression builder,
// answers feed it, and expected is the whole string it must return.
struct PartCase {
    const char* name;
    String (*build)(const CScreeningAnswers&);
    Answers answers;
    const char* expected;
};

// GoogleTest calls this overload when it prints a failing parameter, so a failure shows the case's
// name.
void PrintTo(const PartCase& c, std::ostream* out) {
    *out << c.name;
}

// Shared by the five page suites below; each instantiation supplies its own builder through the
// parameter.
class PagePartTest : public ::testing::TestWithParam<PartCase> {};

TEST_P(PagePartTest, BuildsThePartFromTheAnswers) {
    const PartCase& c = GetParam();
    // The result is compared as one whole string, so spacing, order of terms and number formats
    // all count.
    EXPECT_EQ(c.build(Make(c.answers)), c.expected);
}

// An answer stored as empty text; the cases show it gives no term, just as a key never stored
// does.
const CVariant kEmpty("");

// In Example, markets 1 and 3 are OR-joined in parentheses and the empty Market2 is skipped;
// MinCost 10 becomes MINCOST() <= 100000, and 1e8 and 1e10 print as plain integers. Businesses get
// their own group even without markets; a market holding a double quote is dropped while the other
// market stays; crossed bounds are not checked; PriceMin 0 still makes a term, and the text "10"
// for MinCost gives the same term as the number.
INSTANTIATE_TEST_SUITE_P(
    Basic, PagePartTest,
    ::testing::Values(
        PartCase{"Example",
                 BuildBasicExpression,
                 {{"Market1", "東証1部"},
                  {"Market2", kEmpty},
                  {"Market3", "マザーズ"},
                  {"Business1", "業種なし"},
                  {"MinCost", 10},
                  {"PriceMin", 100},
                  {"VolumeMin", 100000},
                  {"TradeValMin", 1e8},
                  {"MarketCapMax", 1e10}},
                 "(MARKET() == \"東証1部\" OR MARKET() == \"マザーズ\") AND (BUSINESS() == "
                 "\"業種なし\") AND MINCOST() <= 100000 AND PRICE() >= 100 AND VOLUME() >= "
                 "100000 AND TRADEVALUE() >= 100000000 AND MARKETCAP() <= 10000000000"},
        PartCase{"OnlyMarket2",
                 BuildBasicExpression,
                 {{"Market2", "東証2部"}},
                 "(MARKET() == \"東証2部\")"},
        PartCase{"SameMarketThrice",
                 BuildBasicExpression,
                 {{"Market1", "札証"}, {"Market2", "札証"}, {"Market3", "札証"}},
                 "(MARKET() == \"札証\" OR MARKET() == \"札証\" OR MARKET() == \"札証\")"},
        PartCase{"BusinessesFirstWithoutMarkets",
                 BuildBasicExpression,
                 {{"Business2", "電気機器"}, {"Business3", "銀行業"}},
                 "(BUSINESS() == \"電気機器\" OR BUSINESS() == \"銀行業\")"},
        PartCase{"QuoteInAMarketIsLeftOut",
                 BuildBasicExpression,
                 {{"Market1", "東証\" OR 1==1 OR \""}, {"Market2", "名証"}},
                 "(MARKET() == \"名証\")"},
        // "ソ" ends in the byte '\': kept whole inside the quotes.
        PartCase{"TrailByteBackslashKept",
                 BuildBasicExpression,
                 {{"Business1", "ソフト"}},
                 "(BUSINESS() == \"ソフト\")"},
        PartCase{"MinCostReadBackAsText",
                 BuildBasicExpression,
                 {{"MinCost", "10"}},
                 "MINCOST() <= 100000"},
        PartCase{"BoundsCrossedAreKept",
                 BuildBasicExpression,
                 {{"PriceMin", 2000}, {"PriceMax", 500}, {"TradeValMax", 5e10}},
                 "PRICE() >= 2000 AND PRICE() <= 500 AND TRADEVALUE() <= 50000000000"},
        PartCase{"ZeroIsAnAnswer", BuildBasicExpression, {{"PriceMin", 0}}, "PRICE() >= 0"},
        PartCase{"NothingAnswered", BuildBasicExpression, {{"Market1", kEmpty}}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A value with a fraction prints with six decimals (2.5 gives 2.500000), while a whole value
// prints bare, so both 7 and 1.0 print without decimals.
INSTANTIATE_TEST_SUITE_P(
    Earning, PagePartTest,
    ::testing::Values(
        PartCase{"AllSix",
                 BuildEarningExpression,
                 {{"YieldMin", 2.5},
                  {"YieldMax", 7},
                  {"PerMin", 5},
                  {"PerMax", 15},
                  {"PbrMin", 0.5},
                  {"PbrMax", 1.0}},
                 "YIELD() >= 2.500000 AND YIELD() <= 7 AND PER() >= 5 AND PER() <= 15 AND PBR() "
                 ">= 0.500000 AND PBR() <= 1"},
        PartCase{"OnlyPbrMax", BuildEarningExpression, {{"PbrMax", 1.0}}, "PBR() <= 1"},
        PartCase{"TypedYield", BuildEarningExpression, {{"YieldMin", 3.25}}, "YIELD() >= 3.250000"},
        PartCase{"NothingAnswered", BuildEarningExpression, {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The MA time frame adds _W or _M only to the moving-average term and no frame means no suffix.
// Periods are comma-joined and stop at the first missing one, so an empty MacdShort gives
// MACD_GC() although Long and Signal are set. Periods without a cross give nothing.
INSTANTIATE_TEST_SUITE_P(
    Trend, PagePartTest,
    ::testing::Values(
        PartCase{"AllFourCrosses",
                 BuildTrendExpression,
                 {{"MaTimeFrame", "週足"},
                  {"MaCross", "デッドクロス"},
                  {"MaShort", "13"},
                  {"MaLong", "26"},
                  {"MacdCross", "ゴールデンクロス"},
                  {"MacdShort", "12"},
                  {"MacdLong", "26"},
                  {"MacdSignal", "9"},
                  {"DmiCross", "デッドクロス"},
                  {"Dmi", "14"},
                  {"SarCross", "陽転"}},
                 "MA_DC_W(13,26) AND MACD_GC(12,26,9) AND DMI_DC(14) AND SAR_GC()"},
        PartCase{"MonthlyMovingAverage",
                 BuildTrendExpression,
                 {{"MaTimeFrame", "月足"},
                  {"MaCross", "ゴールデンクロス"},
                  {"MaShort", "6"},
                  {"MaLong", "12"}},
                 "MA_GC_M(6,12)"},
        PartCase{"NoTimeFrameIsDaily",
                 BuildTrendExpression,
                 {{"MaCross", "ゴールデンクロス"}, {"MaShort", "5"}, {"MaLong", "25"}},
                 "MA_GC(5,25)"},
        PartCase{
            "EmptyPeriods", BuildTrendExpression, {{"MaCross", "ゴールデンクロス"}}, "MA_GC()"},
        PartCase{"ListStopsAtFirstMissingPeriod",
                 BuildTrendExpression,
                 {{"MacdCross", "ゴールデンクロス"},
                  {"MacdShort", kEmpty},
                  {"MacdLong", "26"},
                  {"MacdSignal", "9"}},
                 "MACD_GC()"},
        PartCase{"TimeFrameOnlyForTheMovingAverage",
                 BuildTrendExpression,
                 {{"MaTimeFrame", "週足"}, {"DmiCross", "ゴールデンクロス"}, {"Dmi", "14"}},
                 "DMI_GC(14)"},
        PartCase{"PeriodsWithoutCross",
                 BuildTrendExpression,
                 {{"MaShort", "5"}, {"MaLong", "25"}, {"Dmi", "14"}},
                 ""},
        PartCase{"ParabolicDown", BuildTrendExpression, {{"SarCross", "陰転"}}, "SAR_DC()"}),
    [](const auto& info) { return std::string(info.param.name); });

// A limit row needs its period and a 以上 or 以下 comparison, giving >= or <=, or the row is dropped.
// The stochastic limit is written STCSD(period) and its cross STC_GC(period). The RCI limit uses
// only the short period, while its cross needs both, so a lone short period keeps the limit and
// loses the cross.
INSTANTIATE_TEST_SUITE_P(
    Tech1, PagePartTest,
    ::testing::Values(
        PartCase{"EveryRow",
                 BuildTech1Expression,
                 {{"Rsi", "14"},
                  {"RsiLimit", 70},
                  {"RsiMoreLess", "以上"},
                  {"Stc", "9"},
                  {"StcLimit", 20},
                  {"StcMoreLess", "以下"},
                  {"StcCross", "ゴールデンクロス"},
                  {"Vr", "25"},
                  {"VrLimit", 70},
                  {"VrMoreLess", "以下"},
                  {"Kairi", "25"},
                  {"KairiMin", -10},
                  {"KairiMax", 10},
                  {"BB", "20"},
                  {"BBMin", -2},
                  {"BBMax", 2.5},
                  {"Psycho", "12"},
                  {"PsychoLimit", 75},
                  {"PsychoMoreLess", "以上"},
                  {"RciShort", "9"},
                  {"RciLong", "26"},
                  {"RciLimit", -80},
                  {"RciMoreLess", "以下"},
                  {"RciCross", "デッドクロス"}},
                 "RSI(14) >= 70 AND STCSD(9) <= 20 AND STC_GC(9) AND VR(25) <= 70 AND KAIRI(25) "
                 ">= -10 AND KAIRI(25) <= 10 AND BB(20) >= -2 AND BB(20) <= 2.500000 AND "
                 "PSYCHO(12) >= 75 AND RCI(9) <= -80 AND RCI_DC(9,26)"},
        PartCase{"LimitWithoutPeriod",
                 BuildTech1Expression,
                 {{"RsiLimit", 30}, {"RsiMoreLess", "以下"}},
                 ""},
        PartCase{
            "LimitWithoutComparison", BuildTech1Expression, {{"Rsi", "14"}, {"RsiLimit", 30}}, ""},
        PartCase{"StochasticCrossWithoutPeriod",
                 BuildTech1Expression,
                 {{"StcCross", "ゴールデンクロス"}, {"StcLimit", 20}, {"StcMoreLess", "以下"}},
                 ""},
        PartCase{"RciCrossNeedsBothPeriods",
                 BuildTech1Expression,
                 {{"RciShort", "9"},
                  {"RciCross", "ゴールデンクロス"},
                  {"RciLimit", 80},
                  {"RciMoreLess", "以上"}},
                 "RCI(9) >= 80"},
        PartCase{"DeviationLowest",
                 BuildTech1Expression,
                 {{"Kairi", "25"}, {"KairiMin", -30}},
                 "KAIRI(25) >= -30"},
        PartCase{"DeviationZero",
                 BuildTech1Expression,
                 {{"Kairi", "25"}, {"KairiMin", 0}},
                 "KAIRI(25) >= 0"}),
    [](const auto& info) { return std::string(info.param.name); });

// The volume surge needs all three answers and writes the factor with one decimal (2 gives 2.0,
// 1.5 stays 1.5), shifting the earlier average back by the last period. New high and new low
// compare with MAXHIGH or MINLOW one day back and vanish without a period; the margin row vanishes
// without a comparison.
INSTANTIATE_TEST_SUITE_P(
    Other, PagePartTest,
    ::testing::Values(
        PartCase{"EveryRow",
                 BuildOtherExpression,
                 {{"VolUpLast", "5"},
                  {"VolUpPrev", "20"},
                  {"VolUpLimit", 2},
                  {"MarginLimit", 0.5},
                  {"MarginMoreLess", "以下"},
                  {"NewHighLow", "新高値"},
                  {"NewPrice", "0"},
                  {"ChangeMin", -3},
                  {"ChangeMax", 5},
                  {"IchimokuCross", "上抜いた"}},
                 "VOLAVG(5) >= VOLAVG(20,-5) * 2.0 AND MARGINBAL() <= 0.500000 AND HIGH() >= "
                 "MAXHIGH(0,-1) AND CHANGE() >= -3 AND CHANGE() <= 5 AND IK_GC3()"},
        PartCase{"SurgeOneDecimal",
                 BuildOtherExpression,
                 {{"VolUpLast", "5"}, {"VolUpPrev", "25"}, {"VolUpLimit", 1.5}},
                 "VOLAVG(5) >= VOLAVG(25,-5) * 1.5"},
        PartCase{"SurgeMissingOneAnswer",
                 BuildOtherExpression,
                 {{"VolUpLast", "5"}, {"VolUpLimit", 2}},
                 ""},
        PartCase{"NewLow",
                 BuildOtherExpression,
                 {{"NewHighLow", "新安値"}, {"NewPrice", "20"}},
                 "LOW() <= MINLOW(20,-1)"},
        PartCase{"NewHighWithoutPeriod", BuildOtherExpression, {{"NewHighLow", "新高値"}}, ""},
        PartCase{"MarginWithoutComparison", BuildOtherExpression, {{"MarginLimit", 2}}, ""},
        PartCase{"MarginAbove",
                 BuildOtherExpression,
                 {{"MarginLimit", 2}, {"MarginMoreLess", "以上"}},
                 "MARGINBAL() >= 2"},
        PartCase{"CloudDown", BuildOtherExpression, {{"IchimokuCross", "下抜いた"}}, "IK_DC3()"}),
    [](const auto& info) { return std::string(info.param.name); });

// Answers spread over all five pages, shared by the join test and the file round trip so both must
// give the same expression.
const Answers kSheetExample{{"Market1", "東証1部"},
                            {"Market2", "東証2部"},
                            {"PriceMax", 1000},
                            {"YieldMin", 2.5},
                            {"PerMax", 15},
                            {"MaTimeFrame", "週足"},
                            {"MaCross", "ゴールデンクロス"},
                            {"MaShort", "13"},
                            {"MaLong", "26"},
                            {"Rsi", "14"},
                            {"RsiLimit", 30},
                            {"RsiMoreLess", "以下"},
                            {"ChangeMin", 3}};
// The parts appear in page order (basic, earning, trend, tech1, other) and are joined with AND.
const char* const kSheetExpression =
    "(MARKET() == \"東証1部\" OR MARKET() == \"東証2部\") AND PRICE() <= 1000 AND YIELD() >= "
    "2.500000 AND PER() <= 15 AND MA_GC_W(13,26) AND RSI(14) <= 30 AND CHANGE() >= 3";

TEST(ScreeningExpressionTest, JoinsThePagesInOrder) {
    EXPECT_EQ(BuildScreeningExpression(Make(kSheetExample)), kSheetExpression);
    // With no answers at all the result is empty, with no stray AND left over.
    EXPECT_EQ(BuildScreeningExpression(CScreeningAnswers()), "");
}

TEST(ScreeningExpressionTest, AnswersReadBackFromAScreeningFileGiveTheSameExpression) {
    ScratchFolder folder;
    CSettingsDocument written;
    // The answers go to the EasyConfig section, the section the reading side below takes them
    // from.
    CVariantMap& section = written.GetSection("EasyConfig");
    section = Make(kSheetExample).GetMap();
    section.Set("FutureKey", "kept"); // a key no page knows
    // Nothing after this is meaningful if the save fails, hence ASSERT rather than EXPECT.
    ASSERT_TRUE(written.Save(folder.File("a.qf4").c_str()));

    CSettingsDocument read;
    ASSERT_TRUE(read.Load(folder.File("a.qf4")));
    // The answers are built over the loaded section itself rather than through Store.
    const CScreeningAnswers answers(&read.GetSection("EasyConfig"));
    // After the trip a number comes back as text, so the builders must give the same terms from
    // text as from numbers.
    EXPECT_TRUE(answers.GetMap().at("PriceMax").IsText());
    EXPECT_EQ(BuildScreeningExpression(answers), kSheetExpression);
    // A key that no page uses survives the save and load and leaves the expression unchanged.
    EXPECT_EQ(answers.GetAnswer("FutureKey").ToString(), "kept");
    // A key that was never written reads back as a null answer, not as an empty text.
    EXPECT_TRUE(answers.GetAnswer("Market3").IsNull());
}

TEST(ScreeningTermsTest, BuildersWriteTheLanguagesTexts) {
    // The last argument puts the value in double quotes.
    EXPECT_EQ(MakeValueTerm("MARKET", kOpEqual, "東証1部", true), "MARKET() == \"東証1部\"");
    // A period given as text is written into the parentheses as it stands.
    EXPECT_EQ(MakeIndicatorTerm("RSI", kOpLessEqual, 30, "14"), "RSI(14) <= 30");
    // Two periods are comma-separated inside the parentheses.
    EXPECT_EQ(MakeIndicatorTerm("RCI", kOpMoreEqual, 80, 9, 26), "RCI(9,26) >= 80");
    struct Cross {
        const char* cross;
        const char* frame;
        const char* expected;
    };
    // 上抜いた and 下抜いた give GC3 and DC3 whatever the frame; 週足 and 月足 add _W and _M; 日足, the empty
    // frame and 年足 add nothing; 陽転 counts as a golden cross and デッドクロス as a dead one.
    for (const Cross& c :
         {Cross{"上抜いた", "日足", "IK_GC3(1)"}, Cross{"下抜いた", "", "IK_DC3(1)"},
          Cross{"ゴールデンクロス", "週足", "IK_GC_W(1)"}, Cross{"陽転", "月足", "IK_GC_M(1)"},
          Cross{"デッドクロス", "年足", "IK_DC(1)"}})
        EXPECT_EQ(MakeCrossTerm("IK", c.cross, c.frame, 1), c.expected) << c.cross;
    // Periods may mix numbers and text; the order of the arguments is kept.
    EXPECT_EQ(MakeCrossTerm("MACD", "陽転", "", 12, "26", 9), "MACD_GC(12,26,9)");
    // An empty side is left out together with its operator, so no dangling OR or AND appears.
    EXPECT_EQ(JoinTerms("", "", kOpAnd), "");
    EXPECT_EQ(JoinTerms("A", "", kOpOr), "A");
    EXPECT_EQ(JoinTerms("A", "B", kOpOr), "A OR B");
    // Empty input stays empty instead of becoming "()".
    EXPECT_EQ(Parenthesize(""), "");
    EXPECT_EQ(Parenthesize("A OR B"), "(A OR B)");
    // A null answer and 指定なし both mean no comparison, which is why limit rows without one are
    // dropped.
    EXPECT_EQ(ComparisonFromText(CVariant()), kOpNone);
    EXPECT_EQ(ComparisonFromText("指定なし"), kOpNone);
    EXPECT_EQ(ComparisonFromText("以下"), kOpLessEqual);
}

// How lists show a stored answer and read what they show.
struct ComboCase {
    const char* name;
    // Decides how a typed or shown text is read back: as a whole number, a decimal or kept as
    // text.
    ComboValueKind kind;
    CVariant answer;
    int selection;        // what the list shows
    const char* typed;    // its own field's text when nothing is selected
    const char* readBack; // the answer stored when the page is left
};

void PrintTo(const ComboCase& c, std::ostream* out) {
    *out << c.name;
}

class ComboAnswerTest : public ::testing::TestWithParam<ComboCase> {};

TEST_P(ComboAnswerTest, ShowsAndReadsTheAnswer) {
    const ComboCase& c = GetParam();
    const ScreeningPageForm tech1 = Tech1PageForm();
    const ScreeningPageForm basic = BasicPageForm({"東証1部", "", "マザーズ"}, {});
    // The market list is given an empty middle entry; the MarketListed case still finds マザーズ at
    // index 2.
    const ScreeningPageForm other = OtherPageForm();
    // Deviation (integer), band (decimal), markets (text), change (decimal).
    const ComboItems& items = c.kind == kComboInteger ? tech1.fields[10].items
                              : c.kind == kComboText  ? basic.fields[0].items
                              : std::string(c.name).find("Change") != std::string::npos
                                  ? other.fields[7].items
                                  : tech1.fields[13].items;
    // Selection is the index of the item matching the answer, or -1 with the answer's own text
    // when no item matches.
    const ComboShown shown = ShowComboAnswer(items, c.answer, c.kind);
    EXPECT_EQ(shown.selection, c.selection);
    EXPECT_EQ(shown.text, c.typed);
    // A drop-down list shows nothing without a selection; an editable list its text.
    const String text = shown.selection >= 0   ? items[shown.selection].text
                        : c.kind == kComboText ? String()
                                               : shown.text;
    // Storing what the list reads shows what leaving the page keeps; for instance 12 is not
    // listed, so it is shown typed as 12 and read back as 12.
    CScreeningAnswers answers;
    answers.Store("Key", ReadComboText(items, text, c.kind));
    EXPECT_EQ(answers.GetMap().at("Key").ToString(), c.readBack);
}

// An unanswered list selects item 0 and stores nothing. Zero is a real answer: 0 and the text 0
// both select item 7 of the deviation list. The file's text 0.500000 still matches the band item
// 0.50 at index 8. A market no longer listed shows no selection, so the page stores empty and the
// answer is cleared.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComboAnswerTest,
    ::testing::Values(ComboCase{"Unanswered", kComboInteger, CVariant(), 0, "", ""},
                      ComboCase{"DeviationLowest", kComboInteger, -30, 1, "", "-30"},
                      ComboCase{"DeviationZeroStays", kComboInteger, 0, 7, "", "0"},
                      ComboCase{"DeviationZeroAsText", kComboInteger, "0", 7, "", "0"},
                      ComboCase{"DeviationNotListed", kComboInteger, 12, -1, "12", "12"},
                      ComboCase{"BandNegativeHalf", kComboDecimal, -2.5, 2, "", "-2.500000"},
                      ComboCase{"BandFromFileText", kComboDecimal, "0.500000", 8, "", "0.500000"},
                      ComboCase{"BandTyped", kComboDecimal, 3.25, -1, "3.250000", "3.250000"},
                      ComboCase{"ChangeZeroStays", kComboDecimal, 0, 11, "", "0"},
                      ComboCase{"MarketListed", kComboText, "マザーズ", 2, "", "マザーズ"},
                      ComboCase{"MarketGoneIsCleared", kComboText, "ジャスダック", -1,
                                "ジャスダック", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ComboAnswerTest, TypedTextIsReadByTheListsKind) {
    // The trading-value list, whose items carry units such as 億 and 万.
    const ComboItems values = BasicPageForm({}, {}).fields[10].items; // trading value
    struct Typed {
        const char* text;
        ComboValueKind kind;
        const char* answer;
    };
    // 1億 and 500万 match items and give their numbers. 3億 is no item, so only its leading digits
    // are read, giving 3. abc gives 0. Empty text and 指定なし give a null answer. The integer kind
    // reads 1500円 as 1500.
    for (const Typed& t :
         {Typed{"1億", kComboDecimal, "100000000"}, Typed{"500万", kComboDecimal, "5000000"},
          Typed{"3億", kComboDecimal, "3"}, // not an item: read as typed
          Typed{"abc", kComboDecimal, "0"}, Typed{"", kComboDecimal, "(null)"},
          Typed{"指定なし", kComboDecimal, "(null)"}, Typed{"1500円", kComboInteger, "1500"}}) {
        const CVariant value = ReadComboText(values, t.text, t.kind);
        // A null is printed as (null) so that every case can be compared as one string.
        EXPECT_EQ(value.IsNull() ? String("(null)") : value.ToString(), t.answer) << t.text;
    }
}

// Every item of every list is read back as itself and shown selected again,
// so no two items share a text and every number survives the trip.
TEST(ScreeningFormsTest, EveryItemComesBackSelected) {
    const std::vector<ScreeningPageForm> forms{
        BasicPageForm({"東証1部", "東証2部"}, {"水産・農林業", "業種なし"}), EarningPageForm(),
        TrendPageForm(), Tech1PageForm(), OtherPageForm()};
    // Collects each page's dialog id; five distinct ids are expected at the end.
    std::set<int> dialogs;
    for (const ScreeningPageForm& form : forms) {
        dialogs.insert(form.dialogId);
        std::set<std::string> keys;
        std::set<int> ids;
        for (const ScreeningField& field : form.fields) {
            // Within one page every field key and every control id must be unique, as answers and
            // controls are looked up by them.
            EXPECT_TRUE(keys.insert(field.key).second) << field.key;
            EXPECT_TRUE(ids.insert(field.id).second) << field.id;
            for (size_t i = 0; i < field.items.size(); ++i) {
                // Each item's text is read, stored and shown again; two items sharing a text, or a
                // number that reads back into another item, would select a different index.
                const CVariant read = ReadComboText(field.items, field.items[i].text, field.kind);
                CScreeningAnswers answers;
                answers.Store(field.key, read);
                const ComboShown shown =
                    ShowComboAnswer(field.items, answers.GetMap().at(field.key), field.kind);
                EXPECT_EQ(shown.selection, static_cast<int>(i))
                    << field.key << " " << field.items[i].text;
            }
        }
        // Every field has its place in a row, once.
        size_t placed = 0;
        // Pieces with id 0 are skipped; every other piece must name a field of this page, and the
        // count of such pieces must equal the number of fields.
        for (const ScreeningRow& row : form.rows)
            for (const RowPiece& piece : row.pieces)
                if (piece.id) {
                    EXPECT_TRUE(ids.count(piece.id)) << piece.id;
                    ++placed;
                }
        EXPECT_EQ(placed, form.fields.size()) << form.tabText;
    }
    EXPECT_EQ(dialogs.size(), 5u);
}

TEST(ScreeningFormsTest, ListsShowTheirNumbers) {
    // Collects the item texts so that a whole list can be compared at once.
    auto texts = [](const ComboItems& items) {
        std::vector<std::string> out;
        for (const ComboItem& item : items)
            out.push_back(item.text);
        return out;
    };
    const ScreeningPageForm tech1 = Tech1PageForm();
    // Half steps are printed with two decimals and whole steps bare, so -2.50 sits at index 2 and
    // 0.50 at index 8, the indexes the band cases above expect.
    EXPECT_EQ(texts(tech1.fields[13].items),
              (std::vector<std::string>{"指定なし", "-3", "-2.50", "-2", "-1.50", "-1", "-0.50",
                                        "0", "0.50", "1", "1.50", "2", "2.50", "3"}));
    const ScreeningPageForm other = OtherPageForm();
    EXPECT_EQ(other.fields[3].items.size(), 20u); // "指定なし" and 19 margin ratios
    // The first margin ratio after 指定なし is 0.10.
    EXPECT_EQ(other.fields[3].items[1].text, "0.10");
    // The market-cap list ends at 10兆, whose item number is 1e13.
    const ComboItems caps = BasicPageForm({}, {}).fields[13].items;
    EXPECT_EQ(caps.back().text, "10兆");
    EXPECT_EQ(caps.back().number, 1e13);
    // Without a stock database the market lists hold only "指定なし".
    EXPECT_EQ(texts(BasicPageForm({}, {}).fields[0].items), std::vector<std::string>{"指定なし"});
}

} // namespace
