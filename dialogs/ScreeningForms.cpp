// The easy screening pages' questions, rows and expressions. Keys, lists and
// term texts are those stored in screening files and read by the screening
// language, so they stay byte for byte as they are.
#include "dialogs/ScreeningForms.h"

namespace {

// A word-list question always reads its answer as kComboText. Its items come ready-made, so one
// item list can serve several fields, as the three market fields share one.
ScreeningField Word(int id, const char* key, ComboItems items) {
    return {id, key, FieldControl::kWordList, kComboText, std::move(items)};
}

// The items are built from the plain numbers by NumberItems with the same kind that the field
// keeps. That one kind formats the listed items and later reads typed or chosen text back into an
// answer.
ScreeningField Number(int id, const char* key, ComboValueKind kind,
                      const std::vector<double>& numbers) {
    return {id, key, FieldControl::kNumberCombo, kind, NumberItems(numbers, kind)};
}

// A period box has no items. Its answer is the typed digits themselves, stored as text by the
// page.
ScreeningField Period(int id, const char* key) {
    return {id, key, FieldControl::kPeriodBox, kComboText, {}};
}

// The page looks this id up among its own controls, so it must be the id of one of the same page's
// fields.
RowPiece Field(int id) {
    return {id, nullptr};
}

// Id 0 marks a label, so 0 can never serve as a field id.
RowPiece Label(const char* text) {
    return {0, text};
}

// Copies the literal words into a StringList so that WordItems can build the items. When withNone
// is true the list opens with the "指定なし" entry, as the Basic page's lists do.
ComboItems Words(std::initializer_list<const char*> words, bool withNone) {
    StringList list;
    for (const char* word : words)
        list.push_back(word);
    return WordItems(list, withNone);
}

// Every cross question lists these two words with the empty entry, so leaving the question
// unanswered leaves its cross term out.
ComboItems CrossWords() {
    return Words({"ゴールデンクロス", "デッドクロス"}, true);
}

// These comparison words are built without the empty entry. ComparisonFromText turns the stored
// word into the operator of a limit term.
ComboItems ComparisonWords() {
    return Words({"以上", "以下"}, false);
}

// first, first + step, ... up to last, each computed from the count of steps
// so that the items carry the numbers they show.
std::vector<double> Steps(int first, int last, int step, double scale = 1) {
    // Each number is n / scale, with n an int and scale a double, so the division is done in
    // floating point. For example, Steps(5, 70, 5, 10) gives 0.5, 1.0, … 7.0, which is 14 values.
    std::vector<double> numbers;
    // The loop stops once n passes last, so last is included only when last - first is a multiple
    // of step. Steps(-30, 30, 5) gives 13 values from -30 to 30 through 0.
    for (int n = first; n <= last; n += step)
        numbers.push_back(n / scale);
    return numbers;
}

// The term of a lower bound (>=) or upper bound (<=) when it is answered.
String BoundTerm(const char* name, TermOperator op, const CVariant& value) {
    // A null answer gives an empty term, which is left out of the joined expression. The false
    // writes the value bare, where ChoiceGroup passes true to quote its texts.
    return value.IsNull() ? String() : MakeValueTerm(name, op, value, false);
}

// The lower and upper bound terms of one row joined with "AND".
String RangeTerms(const CScreeningAnswers& answers, const char* name, const char* minKey,
                  const char* maxKey) {
    // Either bound may stand alone. With only PriceMin answered, the row gives just the PRICE >=
    // term, and with neither answered it gives an empty string.
    return JoinTerms(BoundTerm(name, kOpMoreEqual, answers.GetAnswer(minKey)),
                     BoundTerm(name, kOpLessEqual, answers.GetAnswer(maxKey)), kOpAnd);
}

// The markets or businesses, each "NAME() == "text"", joined with "OR" and
// put in parentheses. A text holding '"' cannot be written inside the quotes
// and is left out. ('"' is never the second byte of a CP932 character.)
String ChoiceGroup(const CScreeningAnswers& answers, const char* name,
                   std::initializer_list<const char*> keys) {
    String group;
    for (const char* key : keys) {
        const CVariant value = answers.GetAnswer(key);
        // A null answer is also skipped, so an unanswered or "指定なし" slot adds nothing to the
        // group.
        if (value.IsNull() || value.ToString().find('"') != String::npos) continue;
        // The first answered value starts the group, and each later one is joined to it with "OR".
        // With Market1 and Market3 answered, the group holds two MARKET terms.
        group = JoinTerms(group, MakeValueTerm(name, kOpEqual, value, true), kOpOr);
    }
    // The parentheses keep the OR group together when the page joins it to the other terms with
    // "AND".
    return Parenthesize(group);
}

// A null answer becomes an empty text rather than the text of a null value. The moving-average
// term's time frame uses this.
String TextOf(const CVariant& value) {
    return value.IsNull() ? String() : value.ToString();
}

} // namespace

ScreeningPageForm BasicPageForm(const StringList& markets, const StringList& businesses) {
    // The three market fields share one item list, and the three business fields share another.
    // Each list starts with the empty entry, so any slot can be left unanswered.
    const ComboItems marketItems = WordItems(markets, true);
    const ComboItems businessItems = WordItems(businesses, true);
    // Each min field and its max field share one list, so both bounds offer the same choices.
    const std::vector<double> prices{50,    100,   200,   500,    1000,   2000,   5000,
                                     10000, 20000, 50000, 100000, 200000, 500000, 1000000};
    // Trade values reach 5e10 and market caps 1e13, past the range of a 32-bit int. These fields
    // use kComboDecimal, while prices up to 1e6 use kComboInteger.
    const std::vector<double> tradeValues{5e6, 1e7, 1e8, 2e8, 5e8, 1e9, 2e9, 5e9, 1e10, 2e10, 5e10};
    const std::vector<double> marketCaps{1e8,  2e8,  5e8,  1e9,  2e9,  5e9,  1e10,
                                         2e10, 5e10, 1e11, 1e12, 2e12, 5e12, 1e13};
    // 208 is the page panel's window id. The fields' order is the order the answers are stored in.
    // The rows only arrange those fields for display and add the labels.
    return {208,
            "基本情報",
            {
                Word(1034, "Market1", marketItems),
                Word(1035, "Market2", marketItems),
                Word(1036, "Market3", marketItems),
                Word(1037, "Business1", businessItems),
                Word(1038, "Business2", businessItems),
                Word(1039, "Business3", businessItems),
                Number(1040, "MinCost", kComboInteger, {10, 20, 30, 40, 50, 70, 100, 150, 200}),
                Number(1041, "PriceMin", kComboInteger, prices),
                Number(1042, "PriceMax", kComboInteger, prices),
                Number(1043, "VolumeMin", kComboInteger,
                       {100, 500, 1000, 5000, 10000, 50000, 100000, 500000, 1000000}),
                Number(1044, "TradeValMin", kComboDecimal, tradeValues),
                Number(1045, "TradeValMax", kComboDecimal, tradeValues),
                Number(1046, "MarketCapMin", kComboDecimal, marketCaps),
                Number(1047, "MarketCapMax", kComboDecimal, marketCaps),
            },
            {
                {"市場", {Field(1034), Field(1035), Field(1036)}},
                {"業種", {Field(1037), Field(1038), Field(1039)}},
                {"最低購入金額", {Field(1040), Label("万以下")}},
                {"株価", {Field(1041), Label("以上"), Field(1042), Label("以下")}},
                {"出来高", {Field(1043), Label("以上")}},
                {"売買代金", {Field(1044), Label("以上"), Field(1045), Label("以下")}},
                {"時価総額", {Field(1046), Label("以上"), Field(1047), Label("以下")}},
            },
            BuildBasicExpression};
}

ScreeningPageForm EarningPageForm() {
    // Steps(5, 70, 5, 10) gives dividend yields from 0.5 to 7.0 in steps of 0.5.
    const std::vector<double> yields = Steps(5, 70, 5, 10);
    const std::vector<double> pers{1, 2, 3, 4, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50};
    const std::vector<double> pbrs{0.5, 0.7, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0, 4.5, 5.0};
    // The field ids 1035, 1036, 1046 and 1047 are also used on the Basic page. The page finds its
    // controls by id among its own children, so ids only need to differ within one page.
    return {209,
            "収益・割安",
            {
                Number(1035, "YieldMin", kComboDecimal, yields),
                Number(1036, "YieldMax", kComboDecimal, yields),
                Number(1046, "PerMin", kComboDecimal, pers),
                Number(1047, "PerMax", kComboDecimal, pers),
                Number(1048, "PbrMin", kComboDecimal, pbrs),
                Number(1049, "PbrMax", kComboDecimal, pbrs),
            },
            {
                {"配当利回り", {Field(1035), Label("以上"), Field(1036), Label("以下")}},
                {"PER", {Field(1046), Label("以上"), Field(1047), Label("以下")}},
                {"PBR", {Field(1048), Label("以上"), Field(1049), Label("以下")}},
            },
            BuildEarningExpression};
}

// The fields are listed in storing order, not id order. The "移動平均" row shows the time frame first
// and the cross word last.
ScreeningPageForm TrendPageForm() {
    return {
        210,
        "トレンド",
        {
            Word(1039, "MaTimeFrame", Words({"日足", "週足", "月足"}, false)),
            Word(1036, "MaCross", CrossWords()),
            Period(1037, "MaShort"),
            Period(1038, "MaLong"),
            Word(1043, "MacdCross", CrossWords()),
            Period(1040, "MacdShort"),
            Period(1041, "MacdLong"),
            Period(1042, "MacdSignal"),
            Period(1045, "Dmi"),
            Word(1044, "DmiCross", CrossWords()),
            Word(1046, "SarCross", Words({"陽転", "陰転"}, true)),
        },
        {
            {"移動平均",
             {Field(1039), Label("短期"), Field(1037), Label("長期"), Field(1038), Field(1036)}},
            {"MACD",
             {Label("EMA短期日数"), Field(1040), Label("EMA長期日数"), Field(1041),
              Label("シグナル日数"), Field(1042), Field(1043)}},
            {"DMI", {Label("日数"), Field(1045), Field(1044)}},
            {"パラボリック", {Field(1046)}},
        },
        BuildTrendExpression};
}

ScreeningPageForm Tech1PageForm() {
    const std::vector<double> limits{5, 10, 15, 20, 25, 30, 40, 50, 60, 70, 75, 80, 85, 90, 95};
    // Kairi bounds run from -30 to 30 in steps of 5, giving 13 integers.
    const std::vector<double> deviations = Steps(-30, 30, 5);
    // Bollinger bounds run from -3.0 to 3.0 in steps of 0.5, because each step is divided by 10.
    const std::vector<double> bands = Steps(-30, 30, 5, 10);
    // The RCI limits leave out -40 to 40.
    const std::vector<double> rcis{-90, -80, -70, -60, -50, 50, 60, 70, 80, 90};
    // RSI, VR and psychological-line questions each pair a limit with a comparison word and a
    // period. Stochastics and RCI also carry a cross word.
    return {
        211,
        "テクニカル",
        {
            Number(1038, "RsiLimit", kComboInteger, limits),
            Word(1044, "RsiMoreLess", ComparisonWords()),
            Period(1045, "Rsi"),
            Number(1043, "StcLimit", kComboInteger, limits),
            Word(1055, "StcMoreLess", ComparisonWords()),
            Word(1054, "StcCross", CrossWords()),
            Period(1053, "Stc"),
            Number(1039, "VrLimit", kComboInteger, limits),
            Word(1046, "VrMoreLess", ComparisonWords()),
            Period(1047, "Vr"),
            Number(1057, "KairiMin", kComboInteger, deviations),
            Number(1058, "KairiMax", kComboInteger, deviations),
            Period(1056, "Kairi"),
            Number(1060, "BBMin", kComboDecimal, bands),
            Number(1061, "BBMax", kComboDecimal, bands),
            Period(1059, "BB"),
            Number(1040, "PsychoLimit", kComboInteger, limits),
            Word(1048, "PsychoMoreLess", ComparisonWords()),
            Period(1049, "Psycho"),
            Number(1041, "RciLimit", kComboInteger, rcis),
            Word(1042, "RciMoreLess", ComparisonWords()),
            Word(1052, "RciCross", CrossWords()),
            Period(1050, "RciShort"),
            Period(1051, "RciLong"),
        },
        {
            {"RSI", {Label("計算日数"), Field(1045), Field(1038), Field(1044)}},
            {"ストキャスティクス",
             {Label("計算日数"), Field(1053), Field(1043), Field(1055), Field(1054)}},
            {"ボリュームレシオ", {Label("計算日数"), Field(1047), Field(1039), Field(1046)}},
            {"乖離率",
             {Label("計算日数"), Field(1056), Field(1057), Label("以上"), Field(1058),
              Label("以下")}},
            {"ボリンジャーバンド",
             {Label("計算日数"), Field(1059), Field(1060), Label("以上"), Field(1061),
              Label("以下")}},
            {"サイコロジカルライン", {Label("計算日数"), Field(1049), Field(1040), Field(1048)}},
            {"RCI",
             {Label("短期"), Field(1050), Label("長期"), Field(1051), Field(1041), Field(1042),
              Field(1052)}},
        },
        BuildTech1Expression};
}

ScreeningPageForm OtherPageForm() {
    // Steps(1, 9, 1, 10) gives 0.1 to 0.9, and the loop appends 1 to 10 after them. That makes 19
    // rising margin ratios.
    std::vector<double> margins = Steps(1, 9, 1, 10);
    for (double n : Steps(1, 10, 1))
        margins.push_back(n);
    return {
        212,
        "その他",
        {
            Number(1049, "VolUpLimit", kComboDecimal, {1.5, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
            Period(1046, "VolUpLast"),
            Period(1048, "VolUpPrev"),
            Number(1050, "MarginLimit", kComboDecimal, margins),
            Word(1051, "MarginMoreLess", ComparisonWords()),
            Word(1053, "NewHighLow", Words({"新高値", "新安値"}, true)),
            Period(1052, "NewPrice"),
            Number(1054, "ChangeMin", kComboDecimal, Steps(-10, 10, 1)),
            Number(1055, "ChangeMax", kComboDecimal, Steps(-10, 10, 1)),
            Word(1047, "IchimokuCross", Words({"上抜いた", "下抜いた"}, true)),
        },
        {
            {"出来高急増",
             {Label("過去"), Field(1046), Label("日の平均がそれ以前の"), Field(1048),
              Label("日の平均の"), Field(1049), Label("倍以上")}},
            {"信用倍率", {Field(1050), Field(1051)}},
            {"新高値 新安値",
             {Field(1053), Label("計算日数"), Field(1052), Label("(ゼロで標準の新高値・新安値)")}},
            {"前日比", {Field(1054), Label("以上"), Field(1055), Label("以下")}},
            {"一目均衡表 : ローソク足(終値)が雲を", {Field(1047)}},
        },
        BuildOtherExpression};
}

// The terms come in this order: market group, business group, minimum cost, price range, volume
// floor, trade value range and market cap range. All are joined with "AND", and each unanswered
// one adds nothing.
String BuildBasicExpression(const CScreeningAnswers& answers) {
    String part = ChoiceGroup(answers, "MARKET", {"Market1", "Market2", "Market3"});
    part = JoinTerms(
        part, ChoiceGroup(answers, "BUSINESS", {"Business1", "Business2", "Business3"}), kOpAnd);
    const CVariant minCost = answers.GetAnswer("MinCost");
    // The answer is counted in units of 10000 (the row's "万"). A chosen 30 becomes MINCOST <=
    // 300000.
    if (!minCost.IsNull())
        part = JoinTerms(
            part,
            MakeValueTerm("MINCOST", kOpLessEqual, MultiplyValues(minCost, CVariant(10000)), false),
            kOpAnd);
    part = JoinTerms(part, RangeTerms(answers, "PRICE", "PriceMin", "PriceMax"), kOpAnd);
    part =
        JoinTerms(part, BoundTerm("VOLUME", kOpMoreEqual, answers.GetAnswer("VolumeMin")), kOpAnd);
    part = JoinTerms(part, RangeTerms(answers, "TRADEVALUE", "TradeValMin", "TradeValMax"), kOpAnd);
    return JoinTerms(part, RangeTerms(answers, "MARKETCAP", "MarketCapMin", "MarketCapMax"),
                     kOpAnd);
}

// Yield, PER and PBR ranges in that order. Any bound may be missing, and a page with nothing
// answered gives an empty string.
String BuildEarningExpression(const CScreeningAnswers& answers) {
    String part = RangeTerms(answers, "YIELD", "YieldMin", "YieldMax");
    part = JoinTerms(part, RangeTerms(answers, "PER", "PerMin", "PerMax"), kOpAnd);
    return JoinTerms(part, RangeTerms(answers, "PBR", "PbrMin", "PbrMax"), kOpAnd);
}

String BuildTrendExpression(const CScreeningAnswers& answers) {
    auto get = [&answers](const char* key) { return answers.GetAnswer(key); };
    String part;
    // The moving-average term is made only when a cross word is chosen. Its time frame may be
    // empty through TextOf, and the two periods are passed even when null.
    if (const CVariant cross = get("MaCross"); !cross.IsNull())
        part = MakeCrossTerm("MA", cross.ToString(), TextOf(get("MaTimeFrame")), get("MaShort"),
                             get("MaLong"));
    // The MACD, DMI and parabolic SAR terms always use "日足" as their time frame. Each of them also
    // depends only on its own cross word being answered.
    if (const CVariant cross = get("MacdCross"); !cross.IsNull())
        part = JoinTerms(part,
                         MakeCrossTerm("MACD", cross.ToString(), "日足", get("MacdShort"),
                                       get("MacdLong"), get("MacdSignal")),
                         kOpAnd);
    if (const CVariant cross = get("DmiCross"); !cross.IsNull())
        part = JoinTerms(part, MakeCrossTerm("DMI", cross.ToString(), "日足", get("Dmi")), kOpAnd);
    if (const CVariant cross = get("SarCross"); !cross.IsNull())
        part = JoinTerms(part, MakeCrossTerm("SAR", cross.ToString(), "日足"), kOpAnd);
    return part;
}

namespace {

// "NAME(period) op limit" when the period and the limit are answered and the
// comparison word gives an operator.
String LimitTerm(const CScreeningAnswers& answers, const char* name, const char* periodKey,
                 const char* limitKey, const char* comparisonKey) {
    const CVariant period = answers.GetAnswer(periodKey);
    const CVariant limit = answers.GetAnswer(limitKey);
    // A comparison word that ComparisonFromText does not map gives kOpNone, and then the whole
    // term is dropped.
    const TermOperator op = ComparisonFromText(answers.GetAnswer(comparisonKey));
    // All three answers are needed. With Rsi 14, RsiLimit 30 and RsiMoreLess answered, one RSI
    // term with period 14 is made; missing any one of them gives nothing.
    if (period.IsNull() || limit.IsNull() || op == kOpNone) return String();
    return MakeIndicatorTerm(name, op, limit, period);
}

// "NAME(period) >= lower AND NAME(period) <= upper", each when answered,
// only when the period is.
String BandTerms(const CScreeningAnswers& answers, const char* name, const char* periodKey,
                 const char* minKey, const char* maxKey) {
    const CVariant period = answers.GetAnswer(periodKey);
    // Without a period, neither bound is used, even when answered.
    if (period.IsNull()) return String();
    String terms;
    // Either bound may stand alone. With Kairi 25 and only KairiMin -10 answered, the result is
    // the single >= term.
    if (const CVariant lower = answers.GetAnswer(minKey); !lower.IsNull())
        terms = MakeIndicatorTerm(name, kOpMoreEqual, lower, period);
    if (const CVariant upper = answers.GetAnswer(maxKey); !upper.IsNull())
        terms = JoinTerms(terms, MakeIndicatorTerm(name, kOpLessEqual, upper, period), kOpAnd);
    return terms;
}

} // namespace

String BuildTech1Expression(const CScreeningAnswers& answers) {
    auto get = [&answers](const char* key) { return answers.GetAnswer(key); };
    String part = LimitTerm(answers, "RSI", "Rsi", "RsiLimit", "RsiMoreLess");
    // Both stochastic terms share the Stc period, so with no period neither is built. The limit
    // term is named STCSD, while the cross is named STC with an empty time frame.
    if (!get("Stc").IsNull()) {
        part =
            JoinTerms(part, LimitTerm(answers, "STCSD", "Stc", "StcLimit", "StcMoreLess"), kOpAnd);
        if (const CVariant cross = get("StcCross"); !cross.IsNull())
            part = JoinTerms(part, MakeCrossTerm("STC", cross.ToString(), "", get("Stc")), kOpAnd);
    }
    part = JoinTerms(part, LimitTerm(answers, "VR", "Vr", "VrLimit", "VrMoreLess"), kOpAnd);
    part = JoinTerms(part, BandTerms(answers, "KAIRI", "Kairi", "KairiMin", "KairiMax"), kOpAnd);
    part = JoinTerms(part, BandTerms(answers, "BB", "BB", "BBMin", "BBMax"), kOpAnd);
    part = JoinTerms(part, LimitTerm(answers, "PSYCHO", "Psycho", "PsychoLimit", "PsychoMoreLess"),
                     kOpAnd);
    // The RCI limit term takes RciShort as its period. The cross also needs RciLong and a chosen
    // cross word.
    if (!get("RciShort").IsNull()) {
        part = JoinTerms(part, LimitTerm(answers, "RCI", "RciShort", "RciLimit", "RciMoreLess"),
                         kOpAnd);
        const CVariant cross = get("RciCross");
        if (!get("RciLong").IsNull() && !cross.IsNull())
            part = JoinTerms(
                part, MakeCrossTerm("RCI", cross.ToString(), "", get("RciShort"), get("RciLong")),
                kOpAnd);
    }
    return part;
}

String BuildOtherExpression(const CScreeningAnswers& answers) {
    auto get = [&answers](const char* key) { return answers.GetAnswer(key); };
    String part;
    const CVariant last = get("VolUpLast");
    const CVariant previous = get("VolUpPrev");
    const CVariant surge = get("VolUpLimit");
    // The volume surge needs all three answers. Last 5, previous 20 and surge 2 format as
    // "VOLAVG(5) >= VOLAVG(20,-5) * 2.0"; %.1f keeps one decimal.
    if (!last.IsNull() && !previous.IsNull() && !surge.IsNull())
        part = FormatText("VOLAVG(%d) >= VOLAVG(%d,%d) * %.1f", last.ToInt(), previous.ToInt(),
                          -last.ToInt(), surge.ToDouble());
    const CVariant marginLimit = get("MarginLimit");
    const TermOperator marginOp = ComparisonFromText(get("MarginMoreLess"));
    // The margin ratio term has no period. It needs both a limit and a comparison word that maps
    // to an operator.
    if (!marginLimit.IsNull() && marginOp != kOpNone)
        part = JoinTerms(part, MakeIndicatorTerm("MARGINBAL", marginOp, marginLimit), kOpAnd);
    const CVariant period = get("NewPrice");
    const CVariant highLow = get("NewHighLow");
    // Any word other than "新高値" takes the low branch. A period of 0 is formatted like any other
    // number, which the row's label offers as the standard case.
    if (!period.IsNull() && !highLow.IsNull())
        part = JoinTerms(part,
                         FormatText(highLow.ToString() == "新高値" ? "HIGH() >= MAXHIGH(%d,-1)"
                                                                   : "LOW() <= MINLOW(%d,-1)",
                                    period.ToInt()),
                         kOpAnd);
    // The day-on-day change range is built like the Basic page's ranges, with either bound
    // optional.
    part = JoinTerms(part, RangeTerms(answers, "CHANGE", "ChangeMin", "ChangeMax"), kOpAnd);
    if (const CVariant cross = get("IchimokuCross"); !cross.IsNull())
        part = JoinTerms(part, MakeCrossTerm("IK", cross.ToString(), "日足"), kOpAnd);
    return part;
}

// Each page's part is joined whole with "AND", in the order Basic, Earning, Trend, Tech1, Other. A
// page that gives an empty part adds nothing.
String BuildScreeningExpression(const CScreeningAnswers& answers) {
    String expression;
    // Each build is a plain function pointer with the same signature as
    // ScreeningPageForm::buildExpression.
    for (auto build : {BuildBasicExpression, BuildEarningExpression, BuildTrendExpression,
                       BuildTech1Expression, BuildOtherExpression})
        expression = JoinTerms(expression, build(answers), kOpAnd);
    return expression;
}
