// The keyword table of the screening language and the value of one keyword
// call for a brand: master data, a bar's prices, or an indicator at a bar.
#include "engine/ScreeningKeywords.h"

#include "core/Brand.h"
#include "core/Buffer.h"
#include "engine/Indicator.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// The order must match kScreeningKeywords, where each entry's id is its position. The assertion
// below only checks that kMarginBal sits at kScreeningKeywordCount - 1, so an id inserted before
// it changes the count that must be declared.
enum KeywordId {
    kName,
    kCode,
    kCategory,
    kMarket,
    kBusiness,
    kTradeUnit,
    kPer,
    kPbr,
    kEps,
    kBps,
    kDividend,
    kYield,
    kAllStocks,
    kMarketCap,
    kTaishaku,
    kTradeValue,
    kMinCost,
    kPrice,
    kOpen,
    kHigh,
    kLow,
    kClose,
    kVolume,
    kChange,
    kMa,
    kMaGc,
    kMaDc,
    kKairi,
    kEma,
    kMacd,
    kMacds,
    kMacdGc,
    kMacdDc,
    kRsi,
    kRci,
    kRciGc,
    kRciDc,
    kPsycho,
    kVr,
    kStck,
    kStcd,
    kStcsd,
    kStcGc,
    kStcDc,
    kWr,
    kSigma,
    kBb,
    kSar,
    kSarGc,
    kSarDc,
    kIkKijun,
    kIkTenkan,
    kIkSenko1,
    kIkSenko2,
    kIkChiko,
    kIkGc1,
    kIkDc1,
    kIkGc2,
    kIkDc2,
    kIkGc3,
    kIkDc3,
    kDiPlus,
    kDiMinus,
    kAdx,
    kDmiGc,
    kDmiDc,
    kMaxClose,
    kMinClose,
    kMaxHigh,
    kMinLow,
    kStopHigh,
    kStopLow,
    kVolAvg,
    kTvalAvg,
    kMarginBal,
};
static_assert(kMarginBal == kScreeningKeywordCount - 1);

// A keyword computed by CalcIndicator: its code, how many periods lead its
// arguments, whether it answers a crossing flag, whether its last period is
// the code's first (the MACD crosses take the signal period last), and how
// many bars before the selected one the code is asked at.
struct IndicatorRule {
    int id;
    int code;
    int periods;
    bool flag = false;
    bool signalLast = false;
    // Added to the bars requested and subtracted from the index handed to CalcIndicator. With
    // kIkSenko2's 25, the code is asked 25 bars before the selected bar, and 52 + 25 = 77 bars are
    // resolved up to the selected one.
    int shift = 0;
};

// Only the indicator keywords appear here; master data, bar prices and margin have their own cases
// in GetKeywordValue. Arguments are the periods, then an optional selector. MA_GC(5,25,-1) gives
// p1 = 5, p2 = 25 and selector -1. A rule with 0 periods takes only the selector.
const IndicatorRule kIndicatorRules[] = {
    {kMa, 1, 1},
    {kMaGc, 13, 2, true},
    {kMaDc, 15, 2, true},
    {kKairi, 2, 1},
    {kEma, 101, 1},
    {kMacd, 201, 2},
    {kMacds, 202, 3},
    {kMacdGc, 203, 3, true, true},
    {kMacdDc, 204, 3, true, true},
    {kRsi, 4, 1},
    {kRci, 5, 1},
    {kRciGc, 51, 2, true},
    {kRciDc, 52, 2, true},
    {kPsycho, 6, 1},
    {kVr, 3, 1},
    {kStck, 8, 1},
    {kStcd, 9, 1},
    {kStcsd, 91, 1},
    {kStcGc, 92, 1, true},
    {kStcDc, 93, 1, true},
    {kWr, 301, 1},
    {kSigma, 800, 1},
    {kBb, 810, 1},
    {kSar, 1100, 0},
    {kSarGc, 1101, 0, true},
    {kSarDc, 1102, 0, true},
    {kIkKijun, 1201, 0},
    {kIkTenkan, 1202, 0},
    {kIkSenko1, 1203, 0},
    {kIkSenko2, 1204, 0, false, false, 25},
    {kIkChiko, 1205, 0},
    {kIkGc1, 1206, 0, true},
    {kIkDc1, 1207, 0, true},
    {kIkGc2, 1208, 0, true},
    {kIkDc2, 1209, 0, true},
    {kIkGc3, 1210, 0, true},
    {kIkDc3, 1211, 0, true},
    {kDiPlus, 1002, 1},
    {kDiMinus, 1003, 1},
    {kAdx, 1000, 1},
    {kDmiGc, 1010, 1, true},
    {kDmiDc, 1011, 1, true},
    {kMaxClose, 701, 1},
    {kMinClose, 702, 1},
    {kMaxHigh, 703, 1},
    {kMinLow, 704, 1},
    {kVolAvg, 7, 1},
    {kTvalAvg, 900, 1},
};

// Periods and offsets come from user text; bounding them keeps every sum of
// them far inside an int and every pool request sane. Dates (above 0) stay.
constexpr int kArgumentBound = 100000;

// Example: 250000 becomes 100000 and -7 stays -7.
int BoundPeriod(int period) {
    return std::clamp(period, -kArgumentBound, kArgumentBound);
}

// Positive selectors (dates) pass unchanged, and the rest are only floored. -500000 becomes
// -100000 and 0 stays 0.
int BoundSelector(int selector) {
    return selector > 0 ? selector : std::max(selector, -kArgumentBound);
}

// Bars up to and including the asked one that the indicator reads, so that
// its value never depends on how many bars the pool happened to hold. The
// year-to-date extremes reach back less than 460 days, and no series holds
// more than one bar per day, week or month.
long long BarsNeeded(int code, long long p1, long long p2, long long p3, int timeFrame) {
    // Periods arrive already bounded, so these sums cannot overflow. A zero or negative result is
    // raised to 1 by ResolveKeywordBar. Example: code 202 with (12, 26, 9) gives 12 + 26 + 60 = 98
    // bars, and code 1000 with 14 gives 28.
    switch (code) {
    case 3:
    case 4:
    case 6:
    case 1002:
    case 1003:
        return p1 + 1;
    case 9:
        return p1 + 2;
    case 91:
        return p1 + 4;
    case 92:
    case 93:
        return p1 + 5;
    case 13:
    case 15:
    case 51:
    case 52:
        return std::max(p1, p2) + 1;
    case 101:
        return p1 + 30;
    case 201:
        return std::max(p1, p2) + 30;
    case 202:
        return p1 + std::max(p2, p3) + 60;
    case 203:
    case 204:
        return p1 + std::max(p2, p3) + 61;
    case 703:
    case 704:
        // A positive period reads that many bars. Otherwise the year-to-date reach is used,
        // counted in bars of the series' own time frame.
        if (p1 > 0) return p1;
        return timeFrame == kTimeFrameMonthly ? 17 : timeFrame == kTimeFrameWeekly ? 67 : 460;
    case 1000:
        return 2 * p1;
    case 1010:
    case 1011:
        return p1 + 2;
    case 1100:
    case 1101:
    case 1102:
        return 101; // the stop-and-reverse walks from 100 bars back
    case 1201:
        return 26;
    case 1202:
        return 9;
    case 1203:
        return 51;
    case 1204:
        return 52;
    case 1206:
    case 1207:
        return 27;
    case 1208:
    case 1209:
        return 2;
    case 1210:
    case 1211:
        return 78;
    default: // windows of p1 bars ending at the bar, and the lagging close
        return p1;
    }
}

// The series and bar of a call whose indicator reads `need` bars. The pool
// counts a month as 22 daily bars, and a month can hold 23, so monthly
// requests ask for one month more per 22.
bool ResolveKeywordBar(const CBrand& brand, int timeFrame, long long need, int selector,
                       ChartPtr& series, int& index) {
    // At least the selected bar itself, even for period 0 or a negative period.
    need = std::max(need, 1LL);
    // Example: need 30 and selector -5 give (30 + 5 + 23) / 22 = 2, so 32 months are requested. A
    // positive (date) selector counts as 0 here.
    if (timeFrame == kTimeFrameMonthly) need += (need - std::min(selector, 0) + 23) / 22;
    // With periods and selectors bounded, need stays far inside an int, so the cast keeps it.
    const std::vector<int> lookBack{static_cast<int>(need), selector};
    int period = 0;
    return brand.ResolveBarArgs1(timeFrame, lookBack, series, index, period);
}

// A non-finite result, such as a division by zero, becomes null rather than a number.
CVariant Number(double value) {
    return std::isfinite(value) ? CVariant(value) : CVariant();
}

// The brand figures that mean "no data" when they are 0.
CVariant NumberUnlessZero(double value) {
    return value == 0 ? CVariant() : Number(value);
}

// Without a brand record, every field here is null. The default branch can only be kAllStocks,
// because GetKeywordValue sends no other ids here.
CVariant RecordValue(const CBrand& brand, int id) {
    const CBrandRecord* record = nullptr;
    if (!brand.GetRecord(record)) return CVariant();
    switch (id) {
    case kName:
        return CVariant(record->name);
    case kMarket:
        return CVariant(record->market);
    case kBusiness:
        return CVariant(record->business);
    case kCategory:
        return CVariant(record->category);
    case kTradeUnit:
        return CVariant(record->tradeUnit);
    case kTaishaku:
        return CVariant(record->lending);
    case kEps:
        return Number(record->eps);
    case kBps:
        return Number(record->bps);
    case kDividend:
        return Number(record->dividend);
    default: // kAllStocks
        return Number(record->sharesIssued);
    }
}

// The only argument is the selector, and it defaults to 0. CHANGE asks for two bars so that the
// previous close is in the series.
CVariant BarValue(const CBrand& brand, int id, int timeFrame, const std::vector<int>& args) {
    const int selector = BoundSelector(args.empty() ? 0 : args[0]);
    ChartPtr series;
    int index = 0;
    if (!ResolveKeywordBar(brand, timeFrame, id == kChange ? 2 : 1, selector, series, index))
        return CVariant();
    const CDayRecord& bar = (*series)[index];
    switch (id) {
    case kOpen:
        return Number(bar.open);
    case kHigh:
        return Number(bar.high);
    case kLow:
        return Number(bar.low);
    case kClose:
        return Number(bar.close);
    case kVolume:
        return Number(bar.volume);
    case kTradeValue:
        // Example: high 110, low 90 and volume 1000 give 100 * 1000 = 100000.
        return Number((bar.high + bar.low) / 2 * bar.volume);
    default: { // kChange
        // The selected bar is the first one held, so there is no previous close.
        if (index < 1) return CVariant();
        const double previous = (*series)[index - 1].close;
        // Example: close 105 over 100 gives 5. A previous close of 0 gives an infinity, which
        // Number turns into null.
        return Number((bar.close - previous) / previous * 100);
    }
    }
}

CVariant IndicatorValue(const CBrand& brand, const IndicatorRule& rule, int timeFrame,
                        const std::vector<int>& args) {
    // Fewer arguments than periods yields null. Arguments after the selector are ignored.
    if (static_cast<int>(args.size()) < rule.periods) return CVariant();
    int p[3] = {0, 0, 0};
    for (int k = 0; k < rule.periods; ++k)
        p[k] = BoundPeriod(args[k]);
    // Rotation moves the third period to the front. MACD_GC(12,26,9) reaches the code as p1 = 9,
    // p2 = 12, p3 = 26. The bar count below is computed from the rotated order.
    if (rule.signalLast) std::rotate(p, p + 2, p + 3);
    // The argument right after the periods, as in MA(25,-3), where it is -3. When it is absent, 0
    // is used.
    const int selector =
        BoundSelector(static_cast<int>(args.size()) > rule.periods ? args[rule.periods] : 0);
    const long long need = BarsNeeded(rule.code, p[0], p[1], p[2], timeFrame) + rule.shift;
    ChartPtr series;
    int index = 0;
    if (!ResolveKeywordBar(brand, timeFrame, need, selector, series, index)) return CVariant();
    // A crossing code writes one byte, which is returned as an int rather than passed through
    // Number.
    if (rule.flag) {
        unsigned char flag = 0;
        if (CalcIndicator(*series, rule.code, index - rule.shift, p[0], p[1], p[2], &flag,
                          sizeof flag) != kIndicatorOk)
            return CVariant();
        return CVariant(static_cast<int>(flag));
    }
    double value = 0;
    if (CalcIndicator(*series, rule.code, index - rule.shift, p[0], p[1], p[2], &value,
                      sizeof value) != kIndicatorOk)
        return CVariant();
    return Number(value);
}

// The ratio of buy to sell balance at the selected margin entry. Example: 300 over 100 gives 3.
// The negated test also rejects a NaN sell figure as well as zero or negative ones.
CVariant MarginValue(const CBrand& brand, int timeFrame, const std::vector<int>& args) {
    const std::vector<int> position{BoundSelector(args.empty() ? 0 : args[0])};
    MarginPtr margin;
    int index = 0;
    if (!brand.ResolveMarginArgs(timeFrame, position, margin, index)) return CVariant();
    const CMarginRecord& entry = (*margin)[index];
    if (!(entry.sell > 0)) return CVariant();
    return Number(entry.buy / entry.sell);
}

} // namespace

// The closing null name is what LookupScreeningKeyword stops on. No name here ends in "_W" or
// "_M", so stripping a time-frame suffix never hides a keyword.
const CScreeningKeyword kScreeningKeywords[kScreeningKeywordCount + 1] = {
    {"NAME", kName},
    {"CODE", kCode},
    {"CATEGORY", kCategory},
    {"MARKET", kMarket},
    {"BUSINESS", kBusiness},
    {"TRADEUNIT", kTradeUnit},
    {"PER", kPer},
    {"PBR", kPbr},
    {"EPS", kEps},
    {"BPS", kBps},
    {"DIVIDEND", kDividend},
    {"YIELD", kYield},
    {"ALLSTOCKS", kAllStocks},
    {"MARKETCAP", kMarketCap},
    {"TAISHAKU", kTaishaku},
    {"TRADEVALUE", kTradeValue},
    {"MINCOST", kMinCost},
    {"PRICE", kPrice},
    {"OPEN", kOpen},
    {"HIGH", kHigh},
    {"LOW", kLow},
    {"CLOSE", kClose},
    {"VOLUME", kVolume},
    {"CHANGE", kChange},
    {"MA", kMa},
    {"MA_GC", kMaGc},
    {"MA_DC", kMaDc},
    {"KAIRI", kKairi},
    {"EMA", kEma},
    {"MACD", kMacd},
    {"MACDS", kMacds},
    {"MACD_GC", kMacdGc},
    {"MACD_DC", kMacdDc},
    {"RSI", kRsi},
    {"RCI", kRci},
    {"RCI_GC", kRciGc},
    {"RCI_DC", kRciDc},
    {"PSYCHO", kPsycho},
    {"VR", kVr},
    {"STCK", kStck},
    {"STCD", kStcd},
    {"STCSD", kStcsd},
    {"STC_GC", kStcGc},
    {"STC_DC", kStcDc},
    {"WR", kWr},
    {"SIGMA", kSigma},
    {"BB", kBb},
    {"SAR", kSar},
    {"SAR_GC", kSarGc},
    {"SAR_DC", kSarDc},
    {"IK_KIJUN", kIkKijun},
    {"IK_TENKAN", kIkTenkan},
    {"IK_SENKO1", kIkSenko1},
    {"IK_SENKO2", kIkSenko2},
    {"IK_CHIKO", kIkChiko},
    {"IK_GC1", kIkGc1},
    {"IK_DC1", kIkDc1},
    {"IK_GC2", kIkGc2},
    {"IK_DC2", kIkDc2},
    {"IK_GC3", kIkGc3},
    {"IK_DC3", kIkDc3},
    {"DIPLUS", kDiPlus},
    {"DIMINUS", kDiMinus},
    {"ADX", kAdx},
    {"DMI_GC", kDmiGc},
    {"DMI_DC", kDmiDc},
    {"MAXCLOSE", kMaxClose},
    {"MINCLOSE", kMinClose},
    {"MAXHIGH", kMaxHigh},
    {"MINLOW", kMinLow},
    {"STOPHIGH", kStopHigh},
    {"STOPLOW", kStopLow},
    {"VOLAVG", kVolAvg},
    {"TVALAVG", kTvalAvg},
    {"MARGINBAL", kMarginBal},
    {nullptr, -1},
};

// A linear, case-sensitive scan. Suffixes are already removed by the caller.
int LookupScreeningKeyword(std::string_view name) {
    for (const CScreeningKeyword* k = kScreeningKeywords; k->name; ++k)
        if (name == k->name) return k->id;
    return -1;
}

bool ParseKeywordCall(CExprTokenizer& tokenizer, bool& hasToken, int& kind, String& text, int& id,
                      int& timeFrame, std::vector<int>& args) {
    // Outputs are reset first, so a failed parse leaves id -1, the daily frame and no arguments.
    id = -1;
    timeFrame = kTimeFrameDaily;
    args.clear();
    if (!hasToken || kind != CExprTokenizer::kIdentifier) return false;
    std::string_view name = text;
    // The length test keeps a bare "_W" from being stripped to an empty name. "MA_W" becomes "MA"
    // on the weekly frame.
    if (name.size() >= 3 && name.ends_with("_W")) {
        timeFrame = kTimeFrameWeekly;
        name.remove_suffix(2);
    } else if (name.size() >= 3 && name.ends_with("_M")) {
        timeFrame = kTimeFrameMonthly;
        name.remove_suffix(2);
    }
    // Looked up before the argument loop reuses the token text.
    id = LookupScreeningKeyword(name);
    // The arguments are parsed even for an unknown name, so the tokenizer moves past the call
    // either way. Only then does an id of -1 turn the result into false.
    return ParseCallArguments(tokenizer, hasToken, kind, text, args) && id >= 0;
}

// Ids without a case of their own are searched in kIndicatorRules. An id found nowhere, including
// -1, gives null.
CVariant CBrand::GetKeywordValue(int id, int timeFrame, const std::vector<int>& args) const {
    switch (id) {
    case kCode:
        return CVariant(code);
    case kName:
    case kCategory:
    case kMarket:
    case kBusiness:
    case kTradeUnit:
    case kEps:
    case kBps:
    case kDividend:
    case kAllStocks:
    case kTaishaku:
        return RecordValue(*this, id);
    case kPer:
        return NumberUnlessZero(GetPER());
    case kPbr:
        return NumberUnlessZero(GetPBR());
    // Unlike PER or PBR, a zero yield is returned as a number when the record exists.
    case kYield: {
        // A master-data figure: without a brand record there is no dividend to speak of.
        const CBrandRecord* record = nullptr;
        return GetRecord(record) ? Number(GetYield()) : CVariant();
    }
    case kMarketCap:
        return NumberUnlessZero(GetMarketCap());
    case kMinCost:
        return NumberUnlessZero(GetMinCost());
    case kPrice:
        return NumberUnlessZero(GetLastClose());
    case kStopHigh:
        return NumberUnlessZero(GetStopHigh());
    case kStopLow:
        return NumberUnlessZero(GetStopLow());
    case kOpen:
    case kHigh:
    case kLow:
    case kClose:
    case kVolume:
    case kTradeValue:
    case kChange:
        return BarValue(*this, id, timeFrame, args);
    case kMarginBal:
        return MarginValue(*this, timeFrame, args);
    default:
        for (const IndicatorRule& rule : kIndicatorRules)
            if (rule.id == id) return IndicatorValue(*this, rule, timeFrame, args);
        return CVariant();
    }
}

CVariant CBrand::EvaluateKeywordText(const char* text) const {
    // A null text is read as an empty one, which gives no identifier and so a null value.
    CBufferString buffer(text ? text : "");
    CExprTokenizer tokenizer;
    if (!tokenizer.Attach(&buffer)) return CVariant();
    int kind = 0;
    String token;
    // The first token is read here because ParseKeywordCall starts from the current token rather
    // than fetching one.
    bool hasToken = tokenizer.NextToken(kind, token);
    int id = -1;
    int timeFrame = kTimeFrameDaily;
    std::vector<int> args;
    if (!ParseKeywordCall(tokenizer, hasToken, kind, token, id, timeFrame, args)) return CVariant();
    return GetKeywordValue(id, timeFrame, args);
}
