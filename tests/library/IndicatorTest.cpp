// Indicator codes checked against values worked out by hand on small series,
// plus the result codes every caller relies on (range, buffer, periods).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/Chart.h"
#include "engine/Indicator.h"

namespace {

// One bar as the series are built here; MakeSeries copies the close into the open as well, so no
// bar has an open of its own.
struct Bar {
    double high, low, close, volume;
};

// Splits a yyyymmdd integer by plain division with no range check, e.g. 20240315 gives year 2024,
// month 202403 % 100 = 3 and day 15.
CDate Dated(int yyyymmdd) {
    CDate d;
    d.year = yyyymmdd / 10000;
    d.month = yyyymmdd / 100 % 100;
    d.day = yyyymmdd % 100;
    return d;
}

// Bars on successive days of 2024; the dates matter only to the year-to-date codes.
template <typename Series = CChart> Series MakeSeries(const std::vector<Bar>& bars) {
    Series s;
    for (size_t k = 0; k < bars.size(); ++k) {
        CDayRecord r;
        // Every 28 bars start a new month: bar 27 is 20240128 and bar 28 is 20240201. Dates
        // therefore rise strictly and stay in 2024 for up to 336 bars, more than the 260 of the
        // longest series here.
        r.date = Dated(20240101 + static_cast<int>(k / 28) * 100 + static_cast<int>(k % 28));
        r.open = r.close = bars[k].close;
        r.high = bars[k].high;
        r.low = bars[k].low;
        r.volume = bars[k].volume;
        // Series needs only push_back of a CDayRecord, and bars keep the order of the vector.
        s.push_back(r);
    }
    return s;
}

// High, low and close all at the close.
CChart Closes(const std::vector<double>& closes, double volume = 100) {
    std::vector<Bar> bars;
    // With high = low = close, every bar's range is zero, which is what makes the flat-window
    // denominators vanish below.
    for (double c : closes)
        bars.push_back({c, c, c, volume});
    return MakeSeries(bars);
}

// The result code, together with whatever the buffer holds after the call.
struct Call {
    int result;
    double value;
};

Call Calc(const CChart& s, int code, int i, int p1 = 0, int p2 = 0, int p3 = 0) {
    // Sentinel: -12345 after a failing call shows that the code left the buffer alone, as the
    // NoValue cases check.
    double v = -12345;
    const int r = CalcIndicator(s, code, i, p1, p2, p3, &v, sizeof v);
    return {r, v};
}

// The flag of a crossing code, or the negative result.
int Flag(const CChart& s, int code, int i, int p1 = 0, int p2 = 0, int p3 = 0) {
    // 0xAA is neither 0 nor 1, so a flag that was never written cannot pass for one.
    unsigned char f = 0xAA;
    const int r = CalcIndicator(s, code, i, p1, p2, p3, &f, 1);
    // Failures come back negative and flags come back as 0 or 1, so one int carries both; this
    // works only while every failure code is negative.
    return r < 0 ? r : f;
}

// The small series most value codes are worked on.
//   bar  H   L   C   V
//   0   12   8  10  100
//   1   14   9  13  200
//   2   15  11  12  100
//   3   13  10  11  300
//   4   16  12  15  200
//   5   17  13  14  100
CChart Sample() {
    return MakeSeries({{12, 8, 10, 100},
                       {14, 9, 13, 200},
                       {15, 11, 12, 100},
                       {13, 10, 11, 300},
                       {16, 12, 15, 200},
                       {17, 13, 14, 100}});
}

// Only the first period is set; p2 and p3 reach Calc as 0.
struct ValueCase {
    const char* what;
    int code, index, p1;
    double expected;
};

// %K is (C − lowest L) / (highest H − lowest L) over bars 3..5, which is 4/7, and %R measures from
// the top, (17 − 14) / 7. The sample deviation divides the squared distances from 40/3 by n − 1 =
// 2, and the Bollinger position is (C − mean) over that deviation.
TEST(Indicator, ValueCodesOnTheSampleSeries) {
    const CChart s = Sample();
    // Each window ends at bar 5 and reaches back p bars. M is (H + L) / 2, so bars 3, 4 and 5 have
    // M of 11.5, 14 and 15. The exponential case moves halfway each step, a = 0.5, from 12 to 13
    // and then to 14.
    const ValueCase cases[] = {
        {"average of C", 1, 5, 3, (11 + 15 + 14) / 3.0},
        {"average of V", 7, 5, 2, 150},
        {"deviation rate", 2, 5, 3, (14 / (40 / 3.0) - 1) * 100},
        {"average of M", 600, 5, 2, 14.5},
        {"average of M x V", 900, 5, 2, (14 * 200 + 15 * 100) / 2.0},
        {"weighted M, newest weighs most", 401, 5, 3, (11.5 * 1 + 14 * 2 + 15 * 3) / 6},
        // seed: average of M over bars 1..3 = 12; then 13, then 14
        {"exponential M", 501, 5, 3, 14},
        {"highest C", 701, 5, 3, 15},
        {"lowest C", 702, 5, 3, 11},
        {"highest H", 703, 5, 3, 17},
        {"lowest L", 704, 5, 3, 10},
        {"sample deviation", 800, 5, 3, std::sqrt((49 / 9.0 + 25 / 9.0 + 4 / 9.0) / 2)},
        {"Bollinger position", 810, 5, 3, (14 - 40 / 3.0) / std::sqrt(78 / 9.0 / 2)},
        {"stochastics %K", 8, 5, 3, (14 - 10) / 7.0 * 100},
        {"%K under its other number", 81, 5, 3, (14 - 10) / 7.0 * 100},
        {"Williams %R", 301, 5, 3, (17 - 14) / 7.0 * 100},
        // k=5: 2/5, k=4: 5/6, k=3: 1/5 summed as (2+5+1)/(5+6+5)
        {"stochastics %D", 9, 5, 2, 50},
        // %D at 5, 4, 3 = 50, 900/17, 900/17
        {"stochastics %SD", 91, 5, 2, (50 + 2 * 900 / 17.0) / 3},
        // bars 3..5: +DM 0,3,1  -DM 1,0,0  TR 3,5,4
        {"+DI", 1002, 5, 3, 4 / 12.0 * 100},
        {"-DI", 1003, 5, 3, 1 / 12.0 * 100},
        // DX at 4 = |37.5-12.5|/50 = 50, at 5 = 100
        {"ADX", 1000, 5, 2, 75},
    };
    // Each failure carries its label, so one wrong code cannot hide behind another; values must
    // match to 1e-9.
    for (const ValueCase& c : cases) {
        const Call got = Calc(s, c.code, c.index, c.p1);
        EXPECT_EQ(got.result, kIndicatorOk) << c.what;
        EXPECT_NEAR(got.value, c.expected, 1e-9) << c.what;
    }
}

// Every bar here has H = L = C, so only close-to-close moves and their volumes count.
TEST(Indicator, OscillatorsOverCloseToCloseMoves) {
    // moves over bars 2..5: -1 (V 100), +2 (V 300), 0 (V 100), +2 (V 200)
    const CChart s = MakeSeries({{10, 10, 10, 100},
                                 {12, 12, 12, 200},
                                 {11, 11, 11, 100},
                                 {13, 13, 13, 300},
                                 {13, 13, 13, 100},
                                 {15, 15, 15, 200}});
    // Volume ratio counts a flat move's volume as half up, giving (500 + 100/2) / 700. RSI with an
    // up sum of 4 and a down sum of 1 gives 100 − 100 / (1 + 4) = 80. The psychological line
    // counts the flat move as half an up move, giving 2.5 of 4.
    const ValueCase cases[] = {
        {"volume ratio", 3, 5, 4, (100 * 0.5 + 500) / 700 * 100},
        {"RSI from plain sums", 4, 5, 4, (1 - 1 / (4 / 1.0 + 1)) * 100},
        {"RSI without a down move", 4, 5, 1, 100},
        {"RSI over a flat window", 4, 4, 1, 50},
        {"psychological line", 6, 5, 4, 2.5 / 4 * 100},
    };
    for (const ValueCase& c : cases) {
        const Call got = Calc(s, c.code, c.index, c.p1);
        EXPECT_EQ(got.result, kIndicatorOk) << c.what;
        EXPECT_NEAR(got.value, c.expected, 1e-9) << c.what;
    }
    // A 4-move window ending at bar 3 would compare bar 0 with bar −1.
    EXPECT_EQ(Calc(s, 3, 3, 4).result, kIndicatorNoValue) << "needs the bar before the window";
}

TEST(Indicator, RciRanksEqualClosesNewerFirst) {
    // closes 5, 7, 7, 6: price ranks bar2=1, bar1=2, bar3=3, bar0=4 against
    // date ranks 2, 3, 1, 4; D = 6. Ranking the older 7 first would give D = 8.
    const Call tie = Calc(Closes({5, 7, 7, 6}), 5, 3, 4);
    // RCI is (1 − 6D / (n(n² − 1))) × 100; with n = 4 the divisor is 60, so D = 6 gives 40.
    EXPECT_EQ(tie.result, kIndicatorOk);
    EXPECT_NEAR(tie.value, (1 - 6 * 6 / 4.0 / 15) * 100, 1e-9);

    // Rising closes rank exactly as the dates do, so D = 0 and the value is 100. Falling closes
    // reverse the ranks, so D = 9 + 1 + 1 + 9 = 20 and 1 − 120/60 = −1.
    EXPECT_DOUBLE_EQ(Calc(Closes({1, 2, 3, 4}), 5, 3, 4).value, 100);
    EXPECT_DOUBLE_EQ(Calc(Closes({4, 3, 2, 1}), 5, 3, 4).value, -100);
    // For p = 1 the divisor n(n² − 1) is 0 and the code answers BadPeriods, while p = 0 answers
    // NoValue instead.
    EXPECT_EQ(Calc(Closes({4, 3, 2, 1}), 5, 3, 1).result, kIndicatorBadPeriods);
    EXPECT_EQ(Calc(Closes({4, 3, 2, 1}), 5, 3, 0).result, kIndicatorNoValue);
    // Index 2 with p = 4 would reach bar −1.
    EXPECT_EQ(Calc(Closes({4, 3, 2, 1}), 5, 2, 4).result, kIndicatorNoValue);
}

TEST(Indicator, DirectionalMovementKeepsBothWhenEqual) {
    // The second bar's high rises 2 and its low falls 2: both count.
    const CChart s = MakeSeries({{10, 8, 9, 0}, {12, 6, 7, 0}});
    // 1001 writes +DI and then −DI, so it needs room for two doubles.
    double di[2] = {};
    ASSERT_EQ(CalcIndicator(s, 1001, 1, 1, 0, 0, di, sizeof di), kIndicatorOk);
    // The true range is the bar's own span of 6, because |12 − 9| and |6 − 9| are only 3; each DI
    // is 2/6 × 100.
    EXPECT_NEAR(di[0], 2 / 6.0 * 100, 1e-9);
    EXPECT_NEAR(di[1], 2 / 6.0 * 100, 1e-9);
    EXPECT_EQ(Calc(s, 1001, 1, 1).result, kIndicatorSmallBuffer) << "room for both values";
    // Bar 0 has no earlier bar to move from.
    EXPECT_EQ(CalcIndicator(s, 1001, 0, 1, 0, 0, di, sizeof di), kIndicatorNoValue);
}

TEST(Indicator, AdxRangeMatchesTheSingleBarAdx) {
    const CChart s = Sample();
    // Filled with 999, so a write past the requested range shows up in out[4].
    double out[6];
    std::fill(std::begin(out), std::end(out), 999.0);
    // DX(p=2) at 2, 3, 4, 5 = 100, 0, 50, 100; no DX before bar 2.
    ASSERT_EQ(CalcIndicator(s, 1004, 2, 2, 5, 0, out, 4 * sizeof(double)), kIndicatorOk);
    // ADX at bar 2 would average DX at bars 1 and 2, and DX at bar 1 has no value, so the slot
    // holds −1. The later slots are (100 + 0)/2, (0 + 50)/2 and (50 + 100)/2.
    EXPECT_EQ(out[0], -1);
    EXPECT_DOUBLE_EQ(out[1], 50);
    EXPECT_DOUBLE_EQ(out[2], 25);
    EXPECT_DOUBLE_EQ(out[3], 75);
    EXPECT_EQ(out[4], 999.0) << "wrote past the range";
    // Each range entry must equal the single-bar ADX of the same bar, stored in slot i − 2.
    for (int i = 3; i <= 5; ++i)
        EXPECT_DOUBLE_EQ(Calc(s, 1000, i, 2).value, out[i - 2]);

    // A range ending before its first bar writes nothing; one ending earlier
    // has a negative size; a range past the series has no values.
    EXPECT_EQ(CalcIndicator(s, 1004, 3, 2, 2, 0, out, sizeof out), kIndicatorOk);
    EXPECT_EQ(CalcIndicator(s, 1004, 3, 2, 1, 0, out, sizeof out), kIndicatorSmallBuffer);
    EXPECT_EQ(CalcIndicator(s, 1004, 3, 2, 6, 0, out, sizeof out), kIndicatorNoValue);
    // Four bars need 32 bytes, and 24 is too few.
    EXPECT_EQ(CalcIndicator(s, 1004, 2, 2, 5, 0, out, 3 * sizeof(double)), kIndicatorSmallBuffer);
    // A period of 0 gives no values.
    EXPECT_EQ(CalcIndicator(s, 1004, 2, 0, 5, 0, out, sizeof out), kIndicatorNoValue);
    // None of the failing calls reached the fifth slot.
    EXPECT_EQ(out[4], 999.0);
}

TEST(Indicator, ExponentialAverageSeedAndSteps) {
    // p = 9: seed = mean of the 8 closes of bars 0..7 (all 20); then 31 steps
    // over bars 8..38 (all 10) with a = 0.2, so 10 + 10 * 0.8^31 at bar 38.
    std::vector<double> closes(8, 20.0);
    // Bars 0..7 close at 20 and bars 8..38 close at 10.
    closes.resize(39, 10.0);
    const CChart s = Closes(closes);
    const Call ema = Calc(s, 101, 38, 9);
    EXPECT_EQ(ema.result, kIndicatorOk);
    EXPECT_NEAR(ema.value, 10 + 10 * std::pow(0.8, 31), 1e-12);
    // For p = 9 the first value sits at bar 38: eight seed closes plus 31 steps.
    EXPECT_EQ(Calc(s, 101, 37, 9).result, kIndicatorNoValue);
    EXPECT_EQ(Calc(s, 101, 38, 1).result, kIndicatorNoValue) << "the seed would average nothing";
    // A period of 0 gives no value either.
    EXPECT_EQ(Calc(s, 101, 38, 0).result, kIndicatorNoValue);
}

TEST(Indicator, FirstBarsOfTheMacdFamily) {
    std::vector<double> closes;
    for (int k = 0; k < 120; ++k)
        closes.push_back(100 + 10 * std::sin(k / 5.0));
    // A sine with a period of about 31 bars keeps every average moving.
    const CChart s = Closes(closes);
    struct {
        int code, p1, p2, p3, first;
    } const cases[] = {
        {101, 12, 0, 0, 41},
        {201, 12, 26, 0, 55},
        {202, 9, 12, 26, 94},
    };
    // For 101, a seed of p − 1 = 11 closes (bars 0..10) plus 31 steps ends at bar 41. MACD 201
    // starts where its 26-bar average does, at 25 + 31 − 1 = 55. The signal 202 needs nine MACD
    // values from bar 55 and 31 steps more, giving 55 + 8 + 31 = 94.
    for (const auto& c : cases) {
        EXPECT_EQ(Calc(s, c.code, c.first - 1, c.p1, c.p2, c.p3).result, kIndicatorNoValue)
            << c.code;
        EXPECT_EQ(Calc(s, c.code, c.first, c.p1, c.p2, c.p3).result, kIndicatorOk) << c.code;
    }
    // MACD is the short average minus the long one at the same bar.
    EXPECT_DOUBLE_EQ(Calc(s, 201, 60, 12, 26).value,
                     Calc(s, 101, 60, 12).value - Calc(s, 101, 60, 26).value);
    // Equal short and long periods are refused.
    EXPECT_EQ(Calc(s, 201, 60, 26, 26).result, kIndicatorBadPeriods);
    // For 202, p1 is the signal period; a short period of 26 above a long one of 12 is refused.
    EXPECT_EQ(Calc(s, 202, 100, 9, 26, 12).result, kIndicatorBadPeriods);
    // A signal period of 0 gives no value.
    EXPECT_EQ(Calc(s, 202, 100, 0, 12, 26).result, kIndicatorNoValue);

    // The signal: seeded with the mean of the 9 MACD values at bars 60..68,
    // then 31 steps over bars 69..99 with a = 0.2.
    double signal = 0;
    for (int k = 60; k <= 68; ++k)
        signal += Calc(s, 201, k, 12, 26).value;
    // Unlike 101's seed of p − 1 closes, this seed averages all nine values.
    signal /= 9;
    for (int k = 69; k <= 99; ++k)
        signal += 0.2 * (Calc(s, 201, k, 12, 26).value - signal);
    EXPECT_NEAR(Calc(s, 202, 99, 9, 12, 26).value, signal, 1e-12);
}

// At bar 3 the window is bars 1..3: highs 30, 35 and 32 give 35, and lows 20, 25 and 22 give 20.
// The 2023 bar's 50 and 40 stay out.
TEST(Indicator, YearToDateStartsAfterTheEndOfLastYear) {
    const std::vector<std::pair<int, Bar>> rows = {
        {20231228, {50, 40, 45, 0}}, {20240104, {30, 20, 25, 0}}, {20240105, {35, 25, 30, 0}},
        {20240201, {32, 22, 30, 0}}, {20240415, {31, 21, 30, 0}},
    };
    // Takes the empty series by value, appends the rows from index from onward with only date,
    // high and low set, and returns the filled copy.
    const auto build = [&](auto series, size_t from) {
        for (size_t k = from; k < rows.size(); ++k) {
            CDayRecord r;
            r.date = Dated(rows[k].first);
            r.high = rows[k].second.high;
            r.low = rows[k].second.low;
            series.push_back(r);
        }
        return series;
    };
    // The same bars in every time frame give the same window.
    const CChart daily = build(CChart(), 0);
    const CWeekChart weekly = build(CWeekChart(), 0);
    const CMonthChart monthly = build(CMonthChart(), 0);
    // The weekly and monthly series hold the same bars as the daily one and are read through a
    // const CChart pointer.
    for (const CChart* s :
         {&daily, static_cast<const CChart*>(&weekly), static_cast<const CChart*>(&monthly)}) {
        EXPECT_DOUBLE_EQ(Calc(*s, 703, 3, 0).value, 35);
        EXPECT_DOUBLE_EQ(Calc(*s, 704, 3, 0).value, 20);
        // At bar 4, the April high of 31 does not beat 35, and the window still starts at bar 1.
        EXPECT_DOUBLE_EQ(Calc(*s, 703, 4, 0).value, 35);
    }
    // Nothing on or before December 31: the year is not complete.
    const CChart young = build(CChart(), 1);
    EXPECT_EQ(Calc(young, 703, 2, 0).result, kIndicatorNoValue);
    // A negative period gives no value.
    EXPECT_EQ(Calc(daily, 703, 3, -1).result, kIndicatorNoValue);
}

TEST(Indicator, ParabolicStopAndReverse) {
    //   bar  H     L     C
    const CChart s = MakeSeries({{10, 9, 9.5, 0},
                                 {11, 10, 10.5, 0},
                                 {12, 11, 11.5, 0},
                                 {13, 12, 12.5, 0},
                                 {11, 9, 10, 0},
                                 {12.95, 8, 9, 0}});
    // 0: falling, SAR 10, EP 9. 1: high 11 > 10 turns it: SAR 9, EP 11.
    // 2: SAR 9 + 3 * 0.02 = 9.06, AF 0.04. 3: 9.06 + 3.94 * 0.04 = 9.2176.
    // 4: SAR above the low 9 turns it: SAR 13, EP 9.
    // 5: the step 13 + (8 - 13) * 0.02 = 12.9 falls under the high 12.95:
    //    it turns back to the old extreme 9.
    const double expected[] = {10, 9, 9.06, 9.2176, 13, 9};
    // With a null pointer, only the value itself comes back.
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(CalcParabolicSAR(s, i, nullptr), expected[i], 1e-12) << i;
    double previous = 0;
    // The pointer receives the SAR of the bar before.
    EXPECT_NEAR(CalcParabolicSAR(s, 4, &previous), 13, 1e-12);
    EXPECT_NEAR(previous, 9.2176, 1e-12);
    CalcParabolicSAR(s, 1, &previous);
    EXPECT_EQ(previous, 10) << "the first bar's SAR is its high";
    // Code 1100 returns the same value through CalcIndicator.
    EXPECT_NEAR(Calc(s, 1100, 3).value, 9.2176, 1e-12);
    // Index 6 is past the last bar, and the return is NaN.
    EXPECT_TRUE(std::isnan(CalcParabolicSAR(s, 6, &previous)));

    // At bar 1 the close of 10.5 sits above the SAR of 9, while bar 0's close of 9.5 was below its
    // SAR of 10.
    EXPECT_EQ(Flag(s, 1101, 1), 1) << "close rises through the SAR";
    EXPECT_EQ(Flag(s, 1102, 1), 0);
    // At bar 4 the close of 10 is under the SAR of 13, and bar 3's close of 12.5 was above 9.2176.
    EXPECT_EQ(Flag(s, 1102, 4), 1) << "close falls through the SAR";
    EXPECT_EQ(Flag(s, 1101, 4), 0);
    // Bar 0 has no earlier bar, so no crossing can be judged.
    EXPECT_EQ(Flag(s, 1101, 0), kIndicatorNoValue);
    unsigned char untouched = 0xAA;
    CalcIndicator(s, 1102, 0, 0, 0, 0, &untouched, 1);
    EXPECT_EQ(untouched, 0xAA) << "the SAR signals write only when they have a flag";
}

TEST(Indicator, StopAndReverseLooksBackAHundredBars) {
    // A steady fall that never turns the trend, so the walk's first high
    // echoes, faintly, through every later value.
    std::vector<Bar> bars;
    for (int k = 0; k < 160; ++k)
        bars.push_back({1003.0 - k, 1000.0 - k, 1001.0 - k, 0});
    const CChart s = MakeSeries(bars);
    CChart changed = s;
    // Only bar 49's high changes.
    changed[49].high = 5000;
    // Bar 149's walk begins 100 bars back, at bar 49, so the raised high reaches it; bar 150's
    // walk begins at bar 50 and never sees it.
    EXPECT_NE(CalcParabolicSAR(changed, 149, nullptr), CalcParabolicSAR(s, 149, nullptr));
    EXPECT_EQ(CalcParabolicSAR(changed, 150, nullptr), CalcParabolicSAR(s, 150, nullptr));
}

TEST(Indicator, StopAndReverseWalkFromAChosenBar) {
    std::vector<Bar> bars;
    for (int k = 0; k < 260; ++k) {
        const double mid = 1000 + 80 * std::sin(k / 9.0) + k;
        // The sine turns the trend, and the k % 3 and k % 2 terms keep the bar spans uneven.
        bars.push_back({mid + 4 + k % 3, mid - 4 - k % 2, mid, 0});
    }
    const CChart s = MakeSeries(bars);
    // A walk from bar 40 is the walk of the series that begins at bar 40.
    const CChart tail(s.begin() + 40, s.end());
    std::vector<double> dots(61);
    // Walks from bar 40 and writes one value per bar for bars 140..200, 61 values in all.
    ASSERT_TRUE(CalcParabolicSARWalk(s, 40, 140, 200, dots.data()));
    for (int k = 140; k <= 200; ++k)
        EXPECT_EQ(dots[k - 140], CalcParabolicSAR(tail, k - 40, nullptr)) << k;
    // The single-bar value is the walk from 100 bars back.
    for (int k : {0, 1, 99, 100, 101, 259}) {
        double value = 0;
        // For k below 100 the walk starts at bar 0.
        ASSERT_TRUE(CalcParabolicSARWalk(s, std::max(0, k - 100), k, k, &value));
        EXPECT_EQ(value, CalcParabolicSAR(s, k, nullptr)) << k;
    }
    ASSERT_TRUE(CalcParabolicSARWalk(s, 7, 7, 8, dots.data()));
    EXPECT_EQ(dots[0], s[7].high) << "the walk starts at the first bar's high";

    // start <= first <= last, all within the series.
    const struct {
        int start, first, last;
    } bad[] = {{-1, 0, 5}, {6, 5, 9}, {0, 9, 8}, {0, 250, 260}, {0, -2, -1}};
    for (const auto& b : bad) {
        double untouched = -7.5;
        // A refused walk returns false and writes nothing.
        EXPECT_FALSE(CalcParabolicSARWalk(s, b.start, b.first, b.last, &untouched))
            << b.start << " " << b.first << " " << b.last;
        EXPECT_EQ(untouched, -7.5);
    }
}

// H = 100 + k, L = 90 + k, C = 95 + k: the 9-bar midpoint is 91 + k, the
// 26-bar one 82.5 + k, the 52-bar one 69.5 + k, span 1 61.75 + k.
CChart Ramp(int n) {
    std::vector<Bar> bars;
    for (int k = 0; k < n; ++k)
        bars.push_back({100.0 + k, 90.0 + k, 95.0 + k, 0});
    return MakeSeries(bars);
}

TEST(Indicator, IchimokuLines) {
    const CChart s = Ramp(110);
    // Using the ramp's formulas, the turning line at 8 is 91 + 8 and the base line at 25 is 82.5 +
    // 25. Span 1 at 134 is 61.75 + 134, which is the last bar 109 shifted 25 ahead. The lagging
    // span at 84 is bar 109's close, 95 + 109.
    const ValueCase cases[] = {
        {"turning line", 1202, 8, 0, 99},
        {"base line", 1201, 25, 0, 107.5},
        {"52-bar midpoint", 1204, 51, 0, 120.5},
        {"leading span 1", 1203, 50, 0, 111.75},
        {"span 1, last empty bar", 1203, 134, 0, 195.75},
        {"lagging span", 1205, 84, 0, 204},
    };
    for (const ValueCase& c : cases) {
        const Call got = Calc(s, c.code, c.index, c.p1);
        EXPECT_EQ(got.result, kIndicatorOk) << c.what;
        EXPECT_DOUBLE_EQ(got.value, c.expected) << c.what;
    }
    // Each line has its first value once its window fits: the turning line at 8, the base line at
    // 25, the 52-bar midpoint at 51 and span 1 at 50.
    EXPECT_EQ(Calc(s, 1202, 7).result, kIndicatorNoValue);
    EXPECT_EQ(Calc(s, 1201, 24).result, kIndicatorNoValue);
    EXPECT_EQ(Calc(s, 1204, 50).result, kIndicatorNoValue);
    EXPECT_EQ(Calc(s, 1203, 49).result, kIndicatorNoValue);
    EXPECT_EQ(Calc(s, 1203, 24).result, kIndicatorBadIndex);
    EXPECT_EQ(Calc(s, 1203, 135).result, kIndicatorBadIndex);
    // The lagging span at 85 would need bar 110.
    EXPECT_EQ(Calc(s, 1205, 85).result, kIndicatorNoValue);

    double lines[5];
    // 1200 writes five doubles: base, turning, span 1, span 2 and lagging.
    ASSERT_EQ(CalcIndicator(s, 1200, 80, 0, 0, 0, lines, sizeof lines), kIndicatorOk);
    // At 80 the values are 82.5 + 80, 91 + 80 and 61.75 + 80, then the 52-bar midpoint of bar 55
    // (69.5 + 55), then bar 105's close (95 + 105).
    const double all[] = {162.5, 171, 141.75, 124.5, 200};
    for (int n = 0; n < 5; ++n)
        EXPECT_DOUBLE_EQ(lines[n], all[n]) << n;
    // Right of the last bar only the two spans exist.
    ASSERT_EQ(CalcIndicator(s, 1200, 113, 0, 0, 0, lines, sizeof lines), kIndicatorOk);
    const double right[] = {0, 0, 174.75, 157.5, 0};
    for (int n = 0; n < 5; ++n)
        EXPECT_DOUBLE_EQ(lines[n], right[n]) << n;
    // Five doubles need 40 bytes.
    EXPECT_EQ(CalcIndicator(s, 1200, 80, 0, 0, 0, lines, 39), kIndicatorSmallBuffer);
}

TEST(Indicator, IchimokuCrossings) {
    // Flat bars H 10, L 8, C 9: every line is 9.
    std::vector<Bar> flat(80, Bar{10, 8, 9, 0});
    CChart s = MakeSeries(flat);
    s[26].close = 11; // lagging close above bar 1's high, the one before below bar 0's
    EXPECT_EQ(Flag(s, 1208, 1), 1);
    // A close of 0 at bar 25 makes the code report no value instead of a flag.
    s[25].close = 0;
    EXPECT_EQ(Flag(s, 1208, 1), kIndicatorNoValue);
    s[26].close = 10;
    EXPECT_EQ(Flag(s, 1208, 1), 0) << "at the high is not above it";
    s[26].close = 7;
    s[25].close = 9;
    // 1209 is the fall: bar 26's close of 7 is under bar 1's low of 8, while bar 25's close of 9
    // was not under bar 0's low.
    EXPECT_EQ(Flag(s, 1209, 1), 1);
    EXPECT_EQ(Flag(s, 1208, 79), kIndicatorNoValue) << "no close 25 bars later";
    // Bar 0 has no earlier bar.
    EXPECT_EQ(Flag(s, 1208, 0), kIndicatorNoValue);

    s[79].close = 12;
    s[78].close = 8.5;
    // For 1210, bar 79's close of 12 is above the cloud at 9, and bar 78's close of 8.5 was under
    // it.
    EXPECT_EQ(Flag(s, 1210, 79), 1);
    s[78].close = 9;
    EXPECT_EQ(Flag(s, 1210, 79), 0) << "the close before must lie under the cloud";
    s[79].close = 6;
    s[78].close = 9.5;
    // 1211 is the mirror: a close of 6 under the cloud after 9.5 above it, and the same move is no
    // rise for 1210.
    EXPECT_EQ(Flag(s, 1211, 79), 1);
    EXPECT_EQ(Flag(s, 1210, 79), 0);
}

TEST(Indicator, MovingAverageCrossings) {
    struct {
        const char* what;
        std::vector<double> closes;
        int code;
        int flag;
    } const cases[] = {
        {"golden cross with both rising", {10, 8, 6, 9}, 13, 1},
        {"golden cross while the long one falls", {10, 8, 4, 7}, 13, 0},
        {"no cross: the short one was above already", {10, 8, 6, 9, 12}, 13, 0},
        {"dead cross while the long one falls", {4, 6, 8, 5}, 15, 1},
        {"dead cross while the long one rises", {2, 6, 10, 7}, 15, 1},
        {"RCI golden cross", {1, 2, 3, 1, 2}, 51, 1},
        {"RCI dead cross", {3, 2, 1, 3, 2}, 52, 1},
    };
    // In the first row at bar 3, the close of 9 tops the 2-bar average of 7.5 after 6 lay under 7,
    // and both lines rose. In the second row the long average fell from 6 to 5.5, so there is no
    // golden cross. A dead cross fires whether the long average falls or rises.
    for (const auto& c : cases) {
        const CChart s = Closes(c.closes);
        const int i = static_cast<int>(c.closes.size()) - 1;
        const bool rci = c.code == 51 || c.code == 52;
        // The flag is judged at the last bar; the periods are 1 and 2 for the averages and 2 and 3
        // for RCI.
        EXPECT_EQ(Flag(s, c.code, i, rci ? 2 : 1, rci ? 3 : 2), c.flag) << c.what;
    }
    // A short period above the long one is refused.
    EXPECT_EQ(Flag(Closes({1, 2, 3}), 13, 2, 3, 2), kIndicatorBadPeriods);
}

// Every crossing code against the conditions of its two lines taken from the
// value codes, over a wavy series where each one fires somewhere.
TEST(Indicator, CrossingsFollowTheirLines) {
    std::vector<Bar> bars;
    for (int k = 0; k < 240; ++k) {
        // A rising trend, so that a short average also crosses a rising long one.
        const double c = 100 + 0.4 * k + 20 * std::sin(k / 6.0) + 7 * std::sin(k / 1.7);
        bars.push_back({c + 3 + (k % 3), c - 2 - (k % 4), c, 100});
    }
    const CChart s = MakeSeries(bars);
    // Each kind is a condition on a and b at bar i and on aBefore and bBefore at bar i − 1: a
    // crosses above b, optionally with a rising and optionally with b rising too, or a falls below
    // b, optionally with a falling.
    enum Kind { kAbove, kAboveRising, kAboveBothRising, kBelow, kBelowFalling };
    // Each row gives the crossing code with its periods, then line a and line b as value codes
    // with their own periods, then the kind of cross.
    struct {
        int code;
        int aCode, aP1, aP2, aP3;
        int bCode, bP1, bP2, bP3;
        Kind kind;
        int p1, p2, p3;
    } const cases[] = {
        {13, 1, 5, 0, 0, 1, 25, 0, 0, kAboveBothRising, 5, 25, 0},
        {15, 1, 5, 0, 0, 1, 25, 0, 0, kBelow, 5, 25, 0},
        {51, 5, 9, 0, 0, 5, 26, 0, 0, kAboveRising, 9, 26, 0},
        {52, 5, 9, 0, 0, 5, 26, 0, 0, kBelowFalling, 9, 26, 0},
        {92, 9, 9, 0, 0, 91, 9, 0, 0, kAboveRising, 9, 0, 0},
        {93, 9, 9, 0, 0, 91, 9, 0, 0, kBelowFalling, 9, 0, 0},
        {203, 201, 12, 26, 0, 202, 9, 12, 26, kAboveRising, 9, 12, 26},
        {204, 201, 12, 26, 0, 202, 9, 12, 26, kBelowFalling, 9, 12, 26},
        {1010, 1002, 14, 0, 0, 1003, 14, 0, 0, kAbove, 14, 0, 0},
        {1011, 1002, 14, 0, 0, 1003, 14, 0, 0, kBelow, 14, 0, 0},
        // the turning line against the base line
        {1206, 1202, 0, 0, 0, 1201, 0, 0, 0, kAbove, 0, 0, 0},
        {1207, 1202, 0, 0, 0, 1201, 0, 0, 0, kBelow, 0, 0, 0},
    };
    for (const auto& c : cases) {
        int fired = 0, quiet = 0;
        for (int i = 1; i < static_cast<int>(s.size()); ++i) {
            // Both lines are taken from the value codes at bar i and at bar i − 1.
            const Call an = Calc(s, c.aCode, i, c.aP1, c.aP2, c.aP3);
            const Call bn = Calc(s, c.bCode, i, c.bP1, c.bP2, c.bP3);
            const Call ab = Calc(s, c.aCode, i - 1, c.aP1, c.aP2, c.aP3);
            const Call bb = Calc(s, c.bCode, i - 1, c.bP1, c.bP2, c.bP3);
            const int flag = Flag(s, c.code, i, c.p1, c.p2, c.p3);
            // When any line fails (a nonzero result), the flag must be 0 or a failure code; only
            // bars where all four values exist are compared.
            if (an.result || bn.result || ab.result || bb.result) {
                EXPECT_LE(flag, 0) << c.code << " at " << i;
                continue;
            }
            const double a = an.value, b = bn.value, aBefore = ab.value, bBefore = bb.value;
            bool expected = false;
            switch (c.kind) {
            case kAbove:
                expected = a > b && bBefore > aBefore;
                break;
            case kAboveRising:
                expected = a > b && bBefore > aBefore && a > aBefore;
                break;
            case kAboveBothRising:
                expected = a > b && bBefore > aBefore && a > aBefore && b > bBefore;
                break;
            case kBelow:
                expected = b > a && aBefore > bBefore;
                break;
            case kBelowFalling:
                expected = b > a && aBefore > bBefore && aBefore > a;
                break;
            }
            // ASSERT stops at the first bar where the flag and its lines disagree.
            ASSERT_EQ(flag, expected ? 1 : 0) << c.code << " at " << i;
            (expected ? fired : quiet)++;
        }
        // Each code must fire at least once and stay quiet at least once, so the comparison is not
        // empty.
        EXPECT_GT(fired, 0) << c.code;
        EXPECT_GT(quiet, 0) << c.code;
    }
}

TEST(Indicator, PresetsUseTheirFixedPeriods) {
    std::vector<Bar> bars;
    for (int k = 0; k < 80; ++k) {
        const double c = 50 + 10 * std::sin(k / 4.0);
        bars.push_back({c + 2, c - 2, c, 100.0 + k});
    }
    const CChart s = MakeSeries(bars);
    struct {
        int preset, base, p1, p2;
    } const cases[] = {
        {11, 1, 10, 0},    {12, 1, 20, 0},    {21, 2, 10, 0},   {22, 2, 20, 0},
        {31, 3, 5, 0},     {32, 3, 20, 0},    {41, 4, 10, 0},   {61, 6, 12, 0},
        {71, 7, 5, 0},     {72, 7, 20, 0},    {102, 101, 5, 0}, {103, 101, 20, 0},
        {402, 401, 17, 0}, {502, 501, 17, 0}, {14, 13, 5, 25},  {16, 15, 5, 25},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < static_cast<int>(s.size()); ++i) {
            // The preset ignores the periods passed in.
            double preset = -7, base = -7;
            // The preset is given periods 3 and 40 while the base code gets its fixed ones from
            // the table; e.g. preset 11 matches code 1 with period 10.
            const int rp = CalcIndicator(s, c.preset, i, 3, 40, 0, &preset, sizeof preset);
            const int rb = CalcIndicator(s, c.base, i, c.p1, c.p2, 0, &base, sizeof base);
            ASSERT_EQ(rp, rb) << c.preset << " at " << i;
            // Codes 14 and 16 are crossing flags that fill one byte, so only that byte is
            // compared; the other seven bytes still hold the identical -7 sentinel.
            if (c.preset == 14 || c.preset == 16)
                ASSERT_EQ(std::memcmp(&preset, &base, 1), 0) << c.preset << " at " << i;
            else
                ASSERT_EQ(preset, base) << c.preset << " at " << i;
        }
    }
}

TEST(Indicator, ResultCodesAndUntouchedBuffers) {
    const CChart s = Sample(); // 6 bars
    double v = 42;
    // Index: negative or past the series; the ichimoku codes 1200 and 1203
    // reach 24 empty bars further.
    EXPECT_EQ(CalcIndicator(s, 1, -1, 1, 0, 0, &v, sizeof v), kIndicatorBadIndex);
    EXPECT_EQ(CalcIndicator(s, 1, 6, 1, 0, 0, &v, sizeof v), kIndicatorBadIndex);
    // Crossing code 13 is refused at index 6 as well.
    EXPECT_EQ(CalcIndicator(s, 13, 6, 1, 2, 0, &v, sizeof v), kIndicatorBadIndex);
    double lines[5];
    // On six bars, index 30 is the last one 1200 accepts, and 31 is refused.
    EXPECT_EQ(CalcIndicator(s, 1200, 30, 0, 0, 0, lines, sizeof lines), kIndicatorOk);
    EXPECT_EQ(CalcIndicator(s, 1200, 31, 0, 0, 0, lines, sizeof lines), kIndicatorBadIndex);
    // An empty series has no valid index at all.
    EXPECT_EQ(CalcIndicator(CChart(), 1, 0, 1, 0, 0, &v, sizeof v), kIndicatorBadIndex);

    // The buffer is checked before the code's own conditions.
    EXPECT_EQ(CalcIndicator(s, 1, 5, 0, 0, 0, &v, 7), kIndicatorSmallBuffer);
    // A zero-byte buffer wins over the bad periods 3 and 2.
    EXPECT_EQ(CalcIndicator(s, 13, 5, 3, 2, 0, &v, 0), kIndicatorSmallBuffer);
    // A null buffer counts as too small whatever size is claimed.
    EXPECT_EQ(CalcIndicator(s, 1, 5, 1, 0, 0, nullptr, 8), kIndicatorSmallBuffer);
    EXPECT_EQ(v, 42);

    // A code that names no indicator writes nothing.
    for (int code : {0, 10, 17, 100, 999, 1005, 1212, -1})
        EXPECT_EQ(CalcIndicator(s, code, 3, 5, 5, 5, &v, sizeof v), kIndicatorUnknownCode) << code;
    EXPECT_EQ(v, 42);

    // A crossing code stores its 0 before a failing line; 1101 and 1102 do not.
    unsigned char flag = 0xAA;
    // For 92 at bar 2 with p = 2, the line at bar 1 has no value, yet the byte is still set to 0.
    EXPECT_EQ(CalcIndicator(s, 92, 2, 2, 0, 0, &flag, 1), kIndicatorNoValue);
    EXPECT_EQ(flag, 0);
    flag = 0xAA;
    // Code 13 with a short period of 4 over a long one of 2 fails before touching the byte.
    EXPECT_EQ(CalcIndicator(s, 13, 3, 4, 2, 0, &flag, 1), kIndicatorBadPeriods);
    EXPECT_EQ(flag, 0xAA) << "the period test comes before the 0";
}

// Results that would not be finite numbers are no value; periods below 1
// never give one.
TEST(Indicator, NoValueInsteadOfInfinityOrNaN) {
    // With flat closes and zero volume, every range, move, deviation and volume here is zero.
    const CChart flat = Closes({5, 5, 5, 5, 5}, 0);
    // With all closes at 0, the average that the deviation rate divides by is 0.
    const CChart zero = Closes({0, 0, 0, 0, 0});
    const CChart sample = Sample();
    struct {
        const char* what;
        const CChart& s;
        // The series are held by reference to the charts built above, so the array must not
        // outlive them.
        int code, index, p1;
    } const cases[] = {
        {"%K of a flat window", flat, 8, 4, 3},
        {"%D of a flat window", flat, 9, 4, 1},
        {"%R of a flat window", flat, 301, 4, 3},
        {"volume ratio without volume", flat, 3, 4, 3},
        {"DI without true range", flat, 1002, 4, 3},
        {"ADX without movement", flat, 1000, 4, 2},
        {"Bollinger position without deviation", flat, 810, 4, 3},
        {"deviation rate from an average of 0", zero, 2, 4, 3},
        {"deviation of one bar", flat, 800, 4, 1},
        {"deviation reaching before bar 0", flat, 800, 3, 25},
        {"%D at bar 2 sums nothing", flat, 9, 2, 1},
        {"%SD at bar 2 has no %D", sample, 91, 2, 1},
        {"RSI period 0", flat, 4, 4, 0},
        {"volume ratio period 0", flat, 3, 4, 0},
        {"psychological period 0", flat, 6, 4, 0},
        {"%D period 0", flat, 9, 4, 0},
        {"average period -5", flat, 1, 4, -5},
        {"+DI period 0", flat, 1002, 4, 0},
    };
    // Each case must answer NoValue and leave the -12345 sentinel in place; e.g. %K of a flat
    // window would divide by a range of 0.
    for (const auto& c : cases) {
        const Call got = Calc(c.s, c.code, c.index, c.p1);
        EXPECT_EQ(got.result, kIndicatorNoValue) << c.what;
        EXPECT_EQ(got.value, -12345) << c.what << ": wrote on failure";
    }
    double di[2];
    // +DI and −DI need a true range, which is 0 on flat bars.
    EXPECT_EQ(CalcIndicator(flat, 1001, 4, 3, 0, 0, di, sizeof di), kIndicatorNoValue);
}

} // namespace
