// Brand figures read through the stock pool, the exchange's limit-width and
// price-step tables, and the resolution of screening keyword arguments.
#include "core/Brand.h"

#include "core/DateIndex.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Every figure reads the latest 320 daily bars.
constexpr int kFigureBars = 320;
// The text every name, market and business getter returns for a code the pool has no record of.
const char kUnknown[] = "(不明)";

// One table row: the value applies to prices on the chosen side of the bound.
struct PriceBand {
    int bound;
    int value;
};

// Limit width: the first row whose bound is above the base price.
const PriceBand kLimitWidths[] = {
    {100, 30},           {200, 50},           {500, 80},           {700, 100},
    {1000, 150},         {1500, 300},         {2000, 400},         {3000, 500},
    {5000, 700},         {7000, 1000},        {10000, 1500},       {15000, 3000},
    {20000, 4000},       {30000, 5000},       {50000, 7000},       {70000, 10000},
    {100000, 15000},     {150000, 30000},     {200000, 40000},     {300000, 50000},
    {500000, 70000},     {700000, 100000},    {1000000, 150000},   {1500000, 300000},
    {2000000, 400000},   {3000000, 500000},   {5000000, 700000},   {7000000, 1000000},
    {10000000, 1500000}, {15000000, 3000000}, {20000000, 4000000}, {30000000, 5000000},
    {50000000, 7000000},
};
// The width for base prices of 50000000 and above, past the table's last bound.
constexpr int kTopLimitWidth = 10000000;

// Price step: the first row whose bound is not below the price.
const PriceBand kTickSizes[] = {
    {3000, 1},     {5000, 5},       {30000, 10},     {50000, 50},       {300000, 100},
    {500000, 500}, {3000000, 1000}, {5000000, 5000}, {30000000, 10000}, {50000000, 50000},
};
// The step for prices above 50000000, past the table's last bound.
constexpr int kTopTickSize = 100000;

// Base prices beyond this have no limit; it keeps base + width inside an int.
constexpr double kMaxBasePrice = 1e9;

// Saturates at the int range instead of wrapping.
int ClampToInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

int ClampToInt(double value) {
    // Written as a negation so that a NaN, which fails every comparison, gives INT_MIN along with
    // values at or below it.
    if (!(value > INT_MIN)) return INT_MIN;
    return value < INT_MAX ? static_cast<int>(value) : INT_MAX;
}

// Bars are numbered from the end: 1 is the latest.
const CDayRecord& FromEnd(const CChart& chart, int n) {
    // Needs n from 1 to the chart's size; callers check the size first.
    return chart[chart.size() - n];
}

bool IsSinglePrice(const CDayRecord& bar) {
    return bar.high == bar.low;
}

// Needs five bars; the latest bar itself is not examined. A NaN close fails the comparisons and
// ends the streak.
bool IsLimitStreak(const CChart* chart, bool up) {
    if (!chart || chart->size() < 5) return false;
    for (int n = 2; n <= 4; ++n)
        if (!IsSinglePrice(FromEnd(*chart, n))) return false;
    for (int n = 5; n > 2; --n) {
        const double older = FromEnd(*chart, n).close;
        const double newer = FromEnd(*chart, n - 1).close;
        // The negated test makes a NaN close fail, since NaN compares false both ways.
        if (up ? !(older <= newer) : !(older >= newer)) return false;
    }
    return true;
}

// x / y, or 0 when either is 0 (a NaN counts as non-zero).
double RatioOrZero(double x, double y) {
    // For example 30 and 1500 give 0.02; a zero numerator or denominator gives 0 rather than
    // infinity.
    return x == 0 || y == 0 ? 0 : x / y;
}

double ProductOrZero(double x, double y) {
    return x == 0 || y == 0 ? 0 : x * y;
}

} // namespace

// The test is strict, so a base of 999 gives 150 while 1000 falls to the next row and gives 300.
int GetLimitWidth(int basePrice) {
    for (const PriceBand& band : kLimitWidths)
        if (basePrice < band.bound) return band.value;
    return kTopLimitWidth;
}

// The test is inclusive, so 3000 still has step 1 and 3001 has step 5.
int GetTickSize(int price) {
    for (const PriceBand& band : kTickSizes)
        if (price <= band.bound) return band.value;
    return kTopTickSize;
}

// The step comes from the unrounded price. For example 3003 has step 5: 600.6 rounds up to 601,
// giving 3005, or down to 600, giving 3000.
int RoundToTick(int price, bool up) {
    const int step = GetTickSize(price);
    const double q = static_cast<double>(price) / step;
    return ClampToInt((up ? std::ceil(q) : std::floor(q)) * step);
}

// Halves round up: 3002 gives 600.4 + 0.5, floored to 600, so 3000; 3003 gives 601.1, so 3005.
int RoundToNearestTick(int price) {
    const int step = GetTickSize(price);
    return ClampToInt(std::floor(static_cast<double>(price) / step + 0.5) * step);
}

// The record is looked up in the pool on each call; CBrand keeps no copy of it.
const CBrandRecord* CBrand::Record() const {
    return CStockPool::GetInstance().GetBrandRecord(code);
}

// The out parameter is written even when it is set to null.
bool CBrand::GetRecord(const CBrandRecord*& record) const {
    record = Record();
    return record != nullptr;
}

int CBrand::GetCategory() const {
    const CBrandRecord* r = Record();
    return r ? r->category : 0;
}

String CBrand::GetName() const {
    const CBrandRecord* r = Record();
    return r ? r->name : String(kUnknown);
}

String CBrand::GetMarket() const {
    const CBrandRecord* r = Record();
    return r ? r->market : String(kUnknown);
}

String CBrand::GetBusiness() const {
    const CBrandRecord* r = Record();
    return r ? r->business : String(kUnknown);
}

int CBrand::GetUnit() const {
    const CBrandRecord* r = Record();
    return r ? r->tradeUnit : 0;
}

int CBrand::GetLending() const {
    const CBrandRecord* r = Record();
    return r ? r->lending : 0;
}

double CBrand::GetShares() const {
    const CBrandRecord* r = Record();
    return r ? r->sharesIssued : 0;
}

double CBrand::GetDividend() const {
    const CBrandRecord* r = Record();
    return r ? r->dividend : 0;
}

double CBrand::GetEPS() const {
    const CBrandRecord* r = Record();
    return r ? r->eps : 0;
}

double CBrand::GetBPS() const {
    const CBrandRecord* r = Record();
    return r ? r->bps : 0;
}

ChartPtr CBrand::GetDailyChart(int count) const {
    return CStockPool::GetInstance().GetDailyChart(code, count);
}

WeekChartPtr CBrand::GetWeeklyChart(int weeks) const {
    return CStockPool::GetInstance().GetWeeklyChart(code, weeks);
}

MonthChartPtr CBrand::GetMonthlyChart(int months) const {
    return CStockPool::GetInstance().GetMonthlyChart(code, months);
}

MarginPtr CBrand::GetMargin(int count) const {
    return CStockPool::GetInstance().GetMargin(code, count);
}

ChartPtr CBrand::FigureChart() const {
    return GetDailyChart(kFigureBars);
}

// Each figure getter fetches the chart again through the pool.
double CBrand::GetLastClose() const {
    ChartPtr chart = FigureChart();
    return chart && !chart->empty() ? chart->back().close : 0;
}

double CBrand::GetVolume() const {
    ChartPtr chart = FigureChart();
    return chart && !chart->empty() ? chart->back().volume : 0;
}

double CBrand::GetTradeValue() const {
    ChartPtr chart = FigureChart();
    if (!chart || chart->empty()) return 0;
    const CDayRecord& bar = chart->back();
    // The mean of high and low stands in for the day's average price, multiplied by volume.
    return (bar.high + bar.low) * 0.5 * bar.volume;
}

double CBrand::GetChangeRate() const {
    ChartPtr chart = FigureChart();
    if (!chart || chart->size() < 2) return 0;
    const double previous = FromEnd(*chart, 2).close;
    // No rate from a zero close (a brand that had not traded yet).
    if (previous == 0) return 0;
    // In percent: a previous close of 100 and a latest close of 103 give 3.
    return (chart->back().close - previous) / previous * 100;
}

double CBrand::GetYield() const {
    // Dividend 30 on a close of 1500 gives 2 percent.
    return RatioOrZero(GetDividend(), GetLastClose()) * 100;
}

// A negative EPS gives a negative PER; no sign check is made.
double CBrand::GetPER() const {
    return RatioOrZero(GetLastClose(), GetEPS());
}

double CBrand::GetPBR() const {
    return RatioOrZero(GetLastClose(), GetBPS());
}

double CBrand::GetMarketCap() const {
    // Shares issued times the latest close; 0 when either is 0.
    return ProductOrZero(GetShares(), GetLastClose());
}

double CBrand::GetMinCost() const {
    return ProductOrZero(GetUnit(), GetLastClose());
}

bool CBrand::IsLimitUpStreak() const {
    return IsLimitStreak(FigureChart().get(), true);
}

bool CBrand::IsLimitDownStreak() const {
    return IsLimitStreak(FigureChart().get(), false);
}

// Only category 1 records get limits, and five bars are needed so the streak test can also run.
int CBrand::PriceLimit(bool upper) const {
    const CBrandRecord* record = Record();
    if (!record || record->category != 1) return 0;
    ChartPtr chart = FigureChart();
    if (!chart || chart->size() < 5) return 0;
    const double previous = FromEnd(*chart, 2).close;
    // A broken close (NaN, absurd size) has no limit rather than an undefined one.
    if (!(std::fabs(previous) < kMaxBasePrice)) return 0;
    // The cast truncates toward zero, so a previous close of 999.9 uses base 999.
    const int base = static_cast<int>(previous);
    int width = GetLimitWidth(base);
    // For example a previous close of 1000 gives width 300, so limits of 1300 and 700; after a
    // streak the width is 600, giving 1600 or 400.
    if (IsLimitStreak(chart.get(), upper)) width *= 2;
    return upper ? RoundToTick(base + width, true) : RoundToTick(base - width, false);
}

int CBrand::GetStopHigh() const {
    return PriceLimit(true);
}

int CBrand::GetStopLow() const {
    return PriceLimit(false);
}

bool CBrand::ResolveBar(int timeFrame, int position, long long periods, ChartPtr& series,
                        int& index) const {
    // A positive position is a date found exactly, and the pool is asked for count 0; otherwise it
    // is an offset from the latest bar.
    const bool byDate = position > 0;
    // The bars needed back from the latest bar: periods 25 at position -3 gives 28, so weekly and
    // monthly ask for 30 and daily for max(320, 38) = 320.
    const long long lookBack = periods - position;
    if (timeFrame == 1)
        series = GetWeeklyChart(byDate ? 0 : ClampToInt(lookBack + 2));
    else if (timeFrame == 2)
        series = GetMonthlyChart(byDate ? 0 : ClampToInt(lookBack + 2));
    else
        series = GetDailyChart(byDate ? 0 : ClampToInt(std::max<long long>(320, lookBack + 10)));
    if (!series) return false;
    if (byDate) return series->FindIndex(position, index, kFindExact);
    // With 100 bars, position -3 gives index 96; an offset reaching past the oldest bar gives
    // false.
    const long long at = static_cast<long long>(series->size()) - 1 + position;
    index = ClampToInt(at);
    return at >= 0;
}

bool CBrand::ResolveBarArgs0(int timeFrame, const std::vector<int>& args, ChartPtr& series,
                             int& index) const {
    // No periods precede the position here.
    return ResolveBar(timeFrame, args.empty() ? 0 : args[0], 0, series, index);
}

bool CBrand::ResolveBarArgs1(int timeFrame, const std::vector<int>& args, ChartPtr& series,
                             int& index, int& period) const {
    if (args.empty()) return false;
    period = args[0];
    // The period comes first and the optional position second.
    return ResolveBar(timeFrame, args.size() > 1 ? args[1] : 0, period, series, index);
}

bool CBrand::ResolveBarArgs2(int timeFrame, const std::vector<int>& args, ChartPtr& series,
                             int& index, int& period1, int& period2) const {
    if (args.size() < 2) return false;
    period1 = args[0];
    period2 = args[1];
    // Only the second period sets the look-back, so a first period longer than the second may
    // reach past the bars fetched.
    return ResolveBar(timeFrame, args.size() > 2 ? args[2] : 0, period2, series, index);
}

bool CBrand::ResolveBarArgs3(int timeFrame, const std::vector<int>& args, ChartPtr& series,
                             int& index, int& period1, int& period2, int& period3) const {
    if (args.size() < 3) return false;
    period1 = args[0];
    period2 = args[1];
    period3 = args[2];
    // Only the third period sets the look-back, as with the two-period form.
    return ResolveBar(timeFrame, args.size() > 3 ? args[3] : 0, period3, series, index);
}

bool CBrand::ResolveMarginArgs(int timeFrame, const std::vector<int>& args, MarginPtr& margin,
                               int& index) const {
    // Only time frame 0, or any code other than 1 and 2, reads margin data.
    if (timeFrame == 1 || timeFrame == 2) return false;
    const int position = args.empty() ? 0 : args[0];
    const bool byDate = position > 0;
    // At least 40 entries are asked for, more for deep offsets: position -50 asks for 60.
    margin = GetMargin(byDate ? 0 : ClampToInt(std::max<long long>(40, 10LL - position)));
    if (!margin) return false;
    // The index rule matches ResolveBar: a date must match exactly, and an offset gives size - 1 +
    // position, failing when negative.
    if (byDate) return margin->FindIndex(position, index, kFindExact);
    const long long at = static_cast<long long>(margin->size()) - 1 + position;
    index = ClampToInt(at);
    return at >= 0;
}
