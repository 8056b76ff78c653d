// Random series thrown at every indicator code: no call may crash, write
// outside its buffer, touch the buffer when it fails, or succeed without a finite value.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "core/Chart.h"
#include "engine/Indicator.h"
#include "engine/SeriesColumns.h"

namespace {

// The kind fixes the output size (see NeededBytes): kValue is one double, kFlag one byte holding 0
// or 1, kPair two doubles, kFive five doubles, and kRange one double per bar of a range. Codes of
// kUnknown must be refused.
enum class Kind { kValue, kFlag, kPair, kRange, kFive, kUnknown };

struct CodeCase {
    int code;
    Kind kind;
    int p1, p2, p3; // periods a caller would pass, so that some calls succeed
};

// The last three codes have no indicator and must return kIndicatorUnknownCode whatever the
// periods.
const CodeCase kCodes[] = {
    {1, Kind::kValue, 25, 0, 0},    {2, Kind::kValue, 25, 0, 0},     {3, Kind::kValue, 14, 0, 0},
    {4, Kind::kValue, 14, 0, 0},    {5, Kind::kValue, 9, 0, 0},      {6, Kind::kValue, 12, 0, 0},
    {7, Kind::kValue, 5, 0, 0},     {8, Kind::kValue, 9, 0, 0},      {9, Kind::kValue, 9, 0, 0},
    {11, Kind::kValue, 0, 0, 0},    {12, Kind::kValue, 0, 0, 0},     {13, Kind::kFlag, 5, 25, 0},
    {14, Kind::kFlag, 0, 0, 0},     {15, Kind::kFlag, 5, 25, 0},     {16, Kind::kFlag, 0, 0, 0},
    {21, Kind::kValue, 0, 0, 0},    {22, Kind::kValue, 0, 0, 0},     {31, Kind::kValue, 0, 0, 0},
    {32, Kind::kValue, 0, 0, 0},    {41, Kind::kValue, 0, 0, 0},     {51, Kind::kFlag, 9, 26, 0},
    {52, Kind::kFlag, 9, 26, 0},    {61, Kind::kValue, 0, 0, 0},     {71, Kind::kValue, 0, 0, 0},
    {72, Kind::kValue, 0, 0, 0},    {81, Kind::kValue, 9, 0, 0},     {91, Kind::kValue, 9, 0, 0},
    {92, Kind::kFlag, 9, 0, 0},     {93, Kind::kFlag, 9, 0, 0},      {101, Kind::kValue, 12, 0, 0},
    {102, Kind::kValue, 0, 0, 0},   {103, Kind::kValue, 0, 0, 0},    {201, Kind::kValue, 12, 26, 0},
    {202, Kind::kValue, 9, 12, 26}, {203, Kind::kFlag, 9, 12, 26},   {204, Kind::kFlag, 9, 12, 26},
    {301, Kind::kValue, 14, 0, 0},  {401, Kind::kValue, 17, 0, 0},   {402, Kind::kValue, 0, 0, 0},
    {501, Kind::kValue, 17, 0, 0},  {502, Kind::kValue, 0, 0, 0},    {600, Kind::kValue, 17, 0, 0},
    {701, Kind::kValue, 20, 0, 0},  {702, Kind::kValue, 20, 0, 0},   {703, Kind::kValue, 0, 0, 0},
    {704, Kind::kValue, 0, 0, 0},   {800, Kind::kValue, 20, 0, 0},   {810, Kind::kValue, 20, 0, 0},
    {900, Kind::kValue, 5, 0, 0},   {1000, Kind::kValue, 14, 0, 0},  {1001, Kind::kPair, 14, 0, 0},
    {1002, Kind::kValue, 14, 0, 0}, {1003, Kind::kValue, 14, 0, 0},  {1004, Kind::kRange, 14, 0, 0},
    {1010, Kind::kFlag, 14, 0, 0},  {1011, Kind::kFlag, 14, 0, 0},   {1100, Kind::kValue, 0, 0, 0},
    {1101, Kind::kFlag, 0, 0, 0},   {1102, Kind::kFlag, 0, 0, 0},    {1200, Kind::kFive, 0, 0, 0},
    {1201, Kind::kValue, 0, 0, 0},  {1202, Kind::kValue, 0, 0, 0},   {1203, Kind::kValue, 0, 0, 0},
    {1204, Kind::kValue, 0, 0, 0},  {1205, Kind::kValue, 0, 0, 0},   {1206, Kind::kFlag, 0, 0, 0},
    {1207, Kind::kFlag, 0, 0, 0},   {1208, Kind::kFlag, 0, 0, 0},    {1209, Kind::kFlag, 0, 0, 0},
    {1210, Kind::kFlag, 0, 0, 0},   {1211, Kind::kFlag, 0, 0, 0},    {0, Kind::kUnknown, 0, 0, 0},
    {10, Kind::kUnknown, 5, 0, 0},  {1212, Kind::kUnknown, 0, 0, 0},
};

// The extremes INT_MIN and INT_MAX, negative values and zero exercise the period checks and any
// arithmetic on periods.
const int kPeriods[] = {INT_MIN, -7, -1, 0, 1, 2, 3, 5, 9, 12, 26, 52, 75, 200, INT_MAX};

// Walks of prices with flat runs, all-zero bars, and stretches of huge and
// tiny prices, dated across a year end so the year-to-date codes get both outcomes.
CChart RandomSeries(std::mt19937& rng, int length) {
    std::uniform_real_distribution<double> unit(0, 1);
    CChart s;
    CDate date(20231120);
    double price = 100;
    for (int k = 0; k < length; ++k) {
        CDayRecord bar;
        bar.date = date;
        date.NextDay();
        // The roll picks the bar's kind. Below 0.08 it repeats the previous bar, but only if one
        // exists, so on the first bar it falls through to the all-zero branch. Below 0.14 the bar
        // stays all zero. Below 0.18 prices are scaled by 1e300, below 0.22 by 1e-300, otherwise
        // by 1.
        const double roll = unit(rng);
        if (roll < 0.08 && !s.empty()) {
            const CDate d = bar.date;
            bar = s.back(); // a flat run repeats the bar before
            bar.date = d;
        } else if (roll < 0.14) {
            // an all-zero bar, as the files hold for days without trading
        } else {
            const double scale = roll < 0.18 ? 1e300 : roll < 0.22 ? 1e-300 : 1;
            // The walk is kept at 1 or above, but low can still go negative. With price 1 and open
            // 0.5, low can fall to -2.5.
            price = std::max(1.0, price + (unit(rng) - 0.5) * 6);
            bar.close = price * scale;
            bar.open = (price + (unit(rng) - 0.5) * 2) * scale;
            bar.high = std::max(bar.open, bar.close) + unit(rng) * 3 * scale;
            bar.low = std::min(bar.open, bar.close) - unit(rng) * 3 * scale;
            // One bar in ten has zero volume.
            bar.volume = unit(rng) < 0.1 ? 0 : std::floor(unit(rng) * 1e6);
        }
        // rawClose is copied after every branch, so repeated and all-zero bars also keep it equal
        // to close.
        bar.rawClose = bar.close;
        s.push_back(bar);
    }
    return s;
}

// A range covers bars index through p2 inclusive. Index 5 with p2 8 needs 4 × 8 = 32 bytes; p2
// below index needs none.
size_t NeededBytes(Kind kind, int index, int p2) {
    switch (kind) {
    case Kind::kFlag:
        return 1;
    case Kind::kPair:
        return 16;
    case Kind::kFive:
        return 40;
    case Kind::kRange:
        return p2 >= index ? (static_cast<size_t>(p2) - index + 1) * sizeof(double) : 0;
    default:
        return 8;
    }
}

// Guard bytes on both sides of the output are filled with kFill so that any stray write shows as a
// changed byte.
constexpr size_t kGuard = 32;
constexpr unsigned char kFill = 0xCD;
// Room for the longest range of code 1004 asked below.
constexpr size_t kCapacity = 64 * sizeof(double);

// One call with a guarded buffer of outBytes; a short buffer is one byte
// less than the code needs. Counts the successes.
void CheckCall(const CChart& s, const CodeCase& c, int index, int p1, int p2, int p3,
               size_t outBytes, bool shortBuffer, int& successes) {
    // The middle is always kCapacity long. Bytes between outBytes and kCapacity are therefore also
    // outside the allowed area and must stay unchanged.
    std::vector<unsigned char> buffer(kGuard + kCapacity + kGuard, kFill);
    unsigned char* out = buffer.data() + kGuard;
    const int result = CalcIndicator(s, c.code, index, p1, p2, p3, out, outBytes);
    const auto where = [&] {
        return testing::Message() << "code " << c.code << " index " << index << " of " << s.size()
                                  << " periods " << p1 << "," << p2 << "," << p3 << " buffer "
                                  << outBytes << " result " << result;
    };

    // The bounds are checked before the result, so a stray write fails the test even on a refused
    // call.
    for (size_t k = 0; k < buffer.size(); ++k) {
        const bool inside = k >= kGuard && k < kGuard + outBytes;
        if (!inside) {
            ASSERT_EQ(buffer[k], kFill) << where() << ": wrote outside at " << k;
        }
    }
    if (c.kind == Kind::kUnknown) {
        ASSERT_EQ(result, kIndicatorUnknownCode) << where();
        return;
    }
    // Every code that exists must return a value between the bad-periods error and success.
    ASSERT_GE(result, kIndicatorBadPeriods) << where();
    ASSERT_LE(result, kIndicatorOk) << where();
    // Only the index is checked before the buffer.
    if (shortBuffer) {
        ASSERT_TRUE(result == kIndicatorBadIndex || result == kIndicatorSmallBuffer) << where();
    }
    // A refused call must leave the buffer as it was.
    if (result < 0) {
        // Only a crossing code may leave its 0 behind.
        for (size_t k = 0; k < outBytes; ++k) {
            const bool storedZero = c.kind == Kind::kFlag && k == 0 && out[k] == 0;
            ASSERT_TRUE(out[k] == kFill || storedZero) << where() << ": wrote on failure";
        }
        return;
    }
    ++successes;
    // A flag byte may only be 0 or 1.
    if (c.kind == Kind::kFlag) {
        ASSERT_LE(out[0], 1) << where();
        return;
    }
    // For a range, -1 marks a bar without a value; every other value must lie between 0 and 100.
    const size_t values = NeededBytes(c.kind, index, p2) / sizeof(double);
    for (size_t n = 0; n < values; ++n) {
        double v;
        std::memcpy(&v, out + n * sizeof v, sizeof v);
        ASSERT_TRUE(std::isfinite(v)) << where() << ": value " << n << " is " << v;
        if (c.kind == Kind::kRange) {
            ASSERT_TRUE(v == -1 || (v >= 0 && v <= 100)) << where();
        }
    }
}

// For each length and code, indices run from -1 to 26 bars past the end. Each index is tried with
// the code's own periods and two random triples. Each try gets a full buffer and, when that buffer
// covers everything needed, also one a byte short.
TEST(IndicatorProperty, RandomSeriesNeverBreakTheRules) {
    std::mt19937 rng(20240517);
    std::uniform_int_distribution<size_t> pickPeriod(0, std::size(kPeriods) - 1);
    std::uniform_int_distribution<int> rangeEnd(-3, 40);
    std::vector<int> successes(std::size(kCodes));
    const int lengths[] = {0, 1, 2, 3, 8, 27, 53, 80, 110, 150};

    // The second round draws new series from the same advancing generator.
    for (int round = 0; round < 2; ++round) {
        for (int length : lengths) {
            const CChart s = RandomSeries(rng, length);
            for (size_t n = 0; n < std::size(kCodes); ++n) {
                const CodeCase& c = kCodes[n];
                for (int index = -1; index <= length + 26; ++index) {
                    struct {
                        int p1, p2, p3;
                    } tries[] = {
                        {c.p1, c.p2, c.p3},
                        {kPeriods[pickPeriod(rng)], kPeriods[pickPeriod(rng)],
                         kPeriods[pickPeriod(rng)]},
                        {kPeriods[pickPeriod(rng)], kPeriods[pickPeriod(rng)],
                         kPeriods[pickPeriod(rng)]},
                    };
                    // Code 1004's second period is the last bar of its range.
                    if (c.kind == Kind::kRange) tries[0].p2 = index + rangeEnd(rng);
                    for (const auto& t : tries) {
                        const size_t needed = NeededBytes(c.kind, index, t.p2);
                        // Capped at kCapacity. With index 0 and p2 INT_MAX, needed is huge, full
                        // is 512, and no short call follows because full differs from needed.
                        const size_t full = std::min(needed, kCapacity);
                        CheckCall(s, c, index, t.p1, t.p2, t.p3, full, false, successes[n]);
                        // An empty range (full 0) has no shorter buffer to try.
                        if (full > 0 && full == needed)
                            CheckCall(s, c, index, t.p1, t.p2, t.p3, full - 1, true, successes[n]);
                        // An ASSERT inside CheckCall only leaves that helper, so the test stops
                        // here after the first fatal failure.
                        if (HasFatalFailure()) return;
                    }
                }
            }
        }
    }
    // Every code that exists must succeed at least once over the run, so the default periods
    // cannot all be refused.
    for (size_t n = 0; n < std::size(kCodes); ++n)
        if (kCodes[n].kind != Kind::kUnknown) {
            EXPECT_GT(successes[n], 0) << "code " << kCodes[n].code << " never succeeded";
        }
}

// Bit for bit: a range value must be the very double of the single-bar call.
bool SameDouble(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The range call must write one double per bar from first to last. It must match the single-bar
// call exactly where that succeeds and be NaN where it fails.
TEST(IndicatorProperty, RangeFormGivesTheSingleBarValues) {
    std::mt19937 rng(20240601);
    std::uniform_int_distribution<size_t> pickPeriod(0, std::size(kPeriods) - 1);
    // The MACD signal has a range form of its own; the other codes share the plain loop.
    struct Periods {
        int p1, p2, p3;
    };
    // Besides the usual 9/12/26, these include equal and swapped fast and slow periods and zero
    // periods.
    const Periods signalPeriods[] = {{9, 12, 26}, {5, 5, 20}, {1, 2, 3}, {9, 26, 12}, {3, 0, 0}};
    for (int length : {0, 1, 45, 90, 160}) {
        const CChart s = RandomSeries(rng, length);
        const struct {
            int first, last;
        } ranges[] = {{0, length + 26}, {length / 2, length - 1}, {length, length}, {3, 3}};
        for (const CodeCase& c : kCodes) {
            if (c.kind != Kind::kValue) continue;
            std::vector<Periods> tries = {
                {c.p1, c.p2, c.p3},
                {kPeriods[pickPeriod(rng)], kPeriods[pickPeriod(rng)], kPeriods[pickPeriod(rng)]}};
            if (c.code == 202)
                tries.insert(tries.end(), std::begin(signalPeriods), std::end(signalPeriods));
            for (const Periods& t : tries) {
                for (const auto& r : ranges) {
                    if (r.first > r.last) continue;
                    const auto where = [&] {
                        return testing::Message()
                               << "code " << c.code << " bars " << r.first << ".." << r.last
                               << " of " << length << " periods " << t.p1 << "," << t.p2 << ","
                               << t.p3;
                    };
                    const size_t count = static_cast<size_t>(r.last - r.first + 1);
                    std::vector<double> out(count + 1, -7.5); // one guard value
                    // The range call must succeed even for bars past the series; those bars then
                    // get NaN.
                    ASSERT_EQ(CalcIndicatorRange(s, c.code, r.first, r.last, t.p1, t.p2, t.p3,
                                                 out.data()),
                              kIndicatorOk)
                        << where();
                    ASSERT_EQ(out[count], -7.5) << where() << ": wrote past the range";
                    for (size_t k = 0; k < count; ++k) {
                        double single = 0;
                        const int i = r.first + static_cast<int>(k);
                        if (CalcIndicator(s, c.code, i, t.p1, t.p2, t.p3, &single, sizeof single) ==
                            kIndicatorOk) {
                            ASSERT_TRUE(SameDouble(single, out[k]))
                                << where() << " bar " << i << ": " << single << " vs " << out[k];
                        } else {
                            ASSERT_TRUE(std::isnan(out[k])) << where() << " bar " << i;
                        }
                    }
                }
            }
        }
    }
}

// The ADX (1000 bar by bar, and the list of 1004) against its definition from
// the directional pairs: the mean of the DX values |+DI - -DI| / (+DI + -DI)
// * 100 of the p bars ending at the bar; -1 in the list where there is none.
TEST(IndicatorProperty, AdxIsTheMeanOfTheDirectionalPairs) {
    std::mt19937 rng(20240603);
    for (int length : {0, 20, 90, 160}) {
        const CChart s = RandomSeries(rng, length);
        for (int p : {1, 2, 5, 14, 30}) {
            // One entry per bar plus a guard entry at the end.
            std::vector<double> list(static_cast<size_t>(length) + 1, -7.5);
            // Skipped for length 0, where the last bar would be -1.
            if (length > 0) {
                ASSERT_EQ(CalcIndicator(s, 1004, 0, p, length - 1, 0, list.data(),
                                        static_cast<size_t>(length) * sizeof(double)),
                          kIndicatorOk);
            }
            ASSERT_EQ(list.back(), -7.5) << "wrote past the list";
            for (int i = 0; i < length; ++i) {
                double sum = 0;
                // A window needs p bars ending at i. With p 5 and i 3 it would start at -1, so no
                // ADX is expected.
                bool complete = i >= p - 1;
                for (int k = i - p + 1; k <= i && complete; ++k) {
                    double di[2];
                    complete = CalcIndicator(s, 1001, k, p, 0, 0, di, sizeof di) == kIndicatorOk;
                    const double dx = std::fabs(di[0] - di[1]) / (di[0] + di[1]) * 100;
                    complete = complete && std::isfinite(dx);
                    sum += dx;
                }
                // The result is compared bit for bit, so the code under test must reach this exact
                // double, as summing the same DX values oldest first and dividing by p does.
                const double expected = sum / p;
                double single = 0;
                const int result = CalcIndicator(s, 1000, i, p, 0, 0, &single, sizeof single);
                const auto where = [&] {
                    return testing::Message() << "bar " << i << " of " << length << " period " << p;
                };
                // Where no complete finite mean exists, 1000 must report kIndicatorNoValue and the
                // list must hold -1.
                if (complete && std::isfinite(expected)) {
                    ASSERT_EQ(result, kIndicatorOk) << where();
                    ASSERT_TRUE(SameDouble(single, expected)) << where();
                    ASSERT_TRUE(SameDouble(list[i], expected)) << where();
                } else {
                    ASSERT_EQ(result, kIndicatorNoValue) << where();
                    ASSERT_EQ(list[i], -1) << where();
                }
            }
        }
    }
}

// The ichimoku lines of a range against code 1200 bar by bar, on random
// series and on one with a NaN high and a negative-zero low, where the
// sliding extremes give way to the per-bar scan.
TEST(IndicatorProperty, IchimokuRangeGivesTheSingleBarLines) {
    std::mt19937 rng(20240602);
    std::vector<CChart> series;
    for (int length : {0, 10, 60, 130})
        series.push_back(RandomSeries(rng, length));
    CChart odd = RandomSeries(rng, 120);
    odd[70].high = std::numeric_limits<double>::quiet_NaN();
    // The two lows compare equal, so a minimum could keep either one; SameDouble catches a sign
    // difference.
    odd[20].low = -0.0;
    odd[21].low = 0.0;
    series.push_back(odd);
    for (const CChart& s : series) {
        const int n = static_cast<int>(s.size());
        const struct {
            int first, last;
        } ranges[] = {{0, n + 24}, {n / 2, n - 1}, {n + 3, n + 3}, {5, 5}};
        for (const auto& r : ranges) {
            if (r.first > r.last) continue;
            const size_t count = static_cast<size_t>(r.last - r.first + 1);
            // Five lines per bar, interleaved: bar k's lines sit at 5k to 5k + 4, followed by one
            // guard value.
            std::vector<double> out(5 * count + 1, -7.5);
            ASSERT_EQ(CalcIchimokuRange(s, r.first, r.last, out.data()), kIndicatorOk);
            ASSERT_EQ(out[5 * count], -7.5) << "wrote past the range";
            for (size_t k = 0; k < count; ++k) {
                double lines[5];
                const int i = r.first + static_cast<int>(k);
                ASSERT_EQ(CalcIndicator(s, 1200, i, 0, 0, 0, lines, sizeof lines), kIndicatorOk);
                for (int line = 0; line < 5; ++line)
                    ASSERT_TRUE(SameDouble(lines[line], out[5 * k + line]))
                        << "bar " << i << " of " << n << " line " << line << ": " << lines[line]
                        << " vs " << out[5 * k + line];
            }
        }
    }
    double untouched = -7.5;
    // Ends one bar beyond the last accepted range end, and the next call reverses first and last;
    // neither may write.
    EXPECT_EQ(CalcIchimokuRange(odd, 0, 145, &untouched), kIndicatorBadIndex);
    EXPECT_EQ(CalcIchimokuRange(odd, 3, 2, &untouched), kIndicatorBadIndex);
    EXPECT_EQ(untouched, -7.5);
}

// The range form takes only single-value codes. Flag, pair, range, five-line and unknown codes get
// kIndicatorUnknownCode; a negative first or a reversed range gets kIndicatorBadIndex. Nothing may
// be written on any refusal.
TEST(IndicatorProperty, RangeFormRefusesBadRangesAndOtherOutputs) {
    std::mt19937 rng(7);
    const CChart s = RandomSeries(rng, 60);
    double out[4] = {-7.5, -7.5, -7.5, -7.5};
    const struct {
        int code, first, last, result;
    } cases[] = {
        {202, -1, 2, kIndicatorBadIndex},    {1, 3, 2, kIndicatorBadIndex},
        {13, 0, 3, kIndicatorUnknownCode},   {1001, 0, 3, kIndicatorUnknownCode},
        {1004, 0, 3, kIndicatorUnknownCode}, {1200, 0, 3, kIndicatorUnknownCode},
        {10, 0, 3, kIndicatorUnknownCode},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CalcIndicatorRange(s, c.code, c.first, c.last, 9, 12, 26, out), c.result)
            << c.code;
        for (double v : out)
            EXPECT_EQ(v, -7.5) << c.code << ": wrote on failure";
    }
}

} // namespace

namespace {

// Series of one kind for the slid averages: a random walk at a scale (1,
// 1e+300, 1e-300, and 1e-157, whose squared deviations are subnormal), the
// same with NaN bars, a flat run, and a walk with one bar of 1e+300 that
// every later window must forget. The flat run is of whole yen, whose sums
// are exact.
enum class Kind2 { kWalk, kNaN, kFlat, kSpike };

// Walk prices stay at 1 or above before scaling. The flat kind holds 250 with volume 1000. About
// 2% of NaN-kind bars get a NaN close and high, and the spike sets close, high and volume to 1e300
// at bar length / 3.
CChart KindSeries(std::mt19937& rng, Kind2 kind, double scale, int length) {
    std::uniform_real_distribution<double> unit(0, 1);
    CChart s;
    CDate date(20200106);
    double price = 500;
    for (int k = 0; k < length; ++k, date.NextBusinessDay()) {
        CDayRecord bar;
        bar.date = date;
        price = kind == Kind2::kFlat ? 250 : std::max(1.0, price + (unit(rng) - 0.5) * 20);
        bar.close = price * scale;
        bar.high = (price + unit(rng) * 5) * scale;
        bar.low = (price - unit(rng) * 5) * scale;
        bar.open = bar.close;
        bar.volume = kind == Kind2::kFlat ? 1000 : std::floor(unit(rng) * 1e6);
        if (kind == Kind2::kNaN && unit(rng) < 0.02)
            bar.close = bar.high = std::numeric_limits<double>::quiet_NaN();
        if (kind == Kind2::kSpike && k == length / 3) bar.close = bar.high = bar.volume = 1e300;
        s.push_back(bar);
    }
    return s;
}

// The per-bar formulas written plainly: each window added afresh.
struct Plain {
    double mean, deviation;
};
// Sums the window oldest first, then takes the sample deviation, dividing by p - 1. The caller
// must keep i at least p - 1.
Plain PlainWindow(const std::vector<double>& v, int i, int p) {
    double sum = 0;
    for (int k = i - p + 1; k <= i; ++k)
        sum += v[k];
    const double mean = sum / p;
    double squares = 0;
    for (int k = i - p + 1; k <= i; ++k)
        squares += (v[k] - mean) * (v[k] - mean);
    return {mean, std::sqrt(squares / (p - 1))};
}

} // namespace

// The simple averages and the deviation slide their window sums along; the
// bar-by-bar call and the range give the same double, within 1e-12 of the
// plain formula (the deviation within 1e-12 of the prices it measures), and
// no value where the plain formula has none.
TEST(IndicatorProperty, SlidAveragesKeepToThePlainFormula) {
    std::mt19937 rng(20241214);
    const struct {
        Kind2 kind;
        double scale;
    } kinds[] = {{Kind2::kWalk, 1},      {Kind2::kWalk, 1e300}, {Kind2::kWalk, 1e-300},
                 {Kind2::kWalk, 1e-157}, {Kind2::kNaN, 1},      {Kind2::kFlat, 1},
                 {Kind2::kSpike, 1}};
    // Each code is paired with the per-bar value it averages; 800 takes the deviation of the
    // close.
    const struct {
        int code;
        double (*field)(const CDayRecord&);
    } codes[] = {
        {1, [](const CDayRecord& b) { return b.close; }},
        {7, [](const CDayRecord& b) { return b.volume; }},
        {600, [](const CDayRecord& b) { return (b.high + b.low) / 2; }},
        {900, [](const CDayRecord& b) { return (b.high + b.low) / 2 * b.volume; }},
        {800, [](const CDayRecord& b) { return b.close; }},
    };
    const int length = 420;
    for (const auto& k : kinds) {
        const CChart s = KindSeries(rng, k.kind, k.scale, length);
        for (const auto& c : codes) {
            std::vector<double> v;
            for (const CDayRecord& bar : s)
                v.push_back(c.field(bar));
            for (int p : {2, 5, 20, 25, 75}) {
                std::vector<double> range(length);
                ASSERT_EQ(CalcIndicatorRange(s, c.code, 0, length - 1, p, 0, 0, range.data()),
                          kIndicatorOk);
                // Starts at the first bar with a full window.
                for (int i = p - 1; i < length; ++i) {
                    const auto where = [&] {
                        return testing::Message()
                               << "code " << c.code << " period " << p << " bar " << i << " scale "
                               << k.scale << " kind " << static_cast<int>(k.kind);
                    };
                    const Plain plain = PlainWindow(v, i, p);
                    const double expected = c.code == 800 ? plain.deviation : plain.mean;
                    double single = 0;
                    const int result = CalcIndicator(s, c.code, i, p, 0, 0, &single, sizeof single);
                    // The plain formula can have no value. For example, at the 1e300 scale the
                    // squared differences of code 800 overflow to infinity, and a window holding
                    // the spike's 1e300 volume makes code 900's product overflow. Then both forms
                    // must report no value.
                    if (!std::isfinite(expected)) {
                        ASSERT_EQ(result, kIndicatorNoValue) << where();
                        ASSERT_TRUE(std::isnan(range[i])) << where();
                        continue;
                    }
                    ASSERT_EQ(result, kIndicatorOk) << where();
                    ASSERT_TRUE(SameDouble(single, range[i])) << where();
                    // The allowance is relative to the expected value, plus the price level for
                    // the deviation. On the flat run the deviation is 0, so it is judged against
                    // 250, allowing 2.5e-10.
                    const double scale =
                        std::fabs(expected) + (c.code == 800 ? std::fabs(plain.mean) : 0);
                    ASSERT_LE(std::fabs(single - expected), 1e-12 * scale)
                        << where() << ": " << single << " vs " << expected;
                    // A flat run averages to its own price, so no two averages cross on it.
                    if (k.kind == Kind2::kFlat && c.code == 1) {
                        ASSERT_EQ(single, v[i]) << where();
                    }
                }
            }
        }
    }
}

// The chart's one-call forms (Bollinger: average and deviation; DMI: +DI, -DI
// and ADX) against the ranges of their codes, bit for bit, from the columns
// and from the series, and their refusal of a bad range.
TEST(IndicatorProperty, CombinedLinesGiveTheRangeValues) {
    std::mt19937 rng(20241215);
    for (int length : {0, 1, 30, 130}) {
        const CChart s = RandomSeries(rng, length);
        // The columns are built once per series, and every one-call form is checked against both
        // the columns and the series.
        const CSeriesColumns columns(s);
        for (int p : {-1, 1, 2, 14, 20, 40}) {
            // One range runs past the end; the other is the single middle bar. Period -1 is
            // included, and the column forms must still return kIndicatorOk for it.
            for (const auto& r : {std::pair{0, length + 5}, std::pair{length / 2, length / 2}}) {
                const size_t count = static_cast<size_t>(r.second - r.first + 1);
                std::vector<double> expected[5], got[5], fromSeries[5];
                const int codes[5] = {1, 800, 1002, 1003, 1000};
                for (int n = 0; n < 5; ++n) {
                    expected[n].resize(count);
                    got[n].resize(count);
                    fromSeries[n].resize(count);
                    // Whatever each code's range call writes, including for refused periods, is
                    // what the combined forms must reproduce.
                    CalcIndicatorRange(s, codes[n], r.first, r.second, p, 0, 0, expected[n].data());
                }
                ASSERT_EQ(
                    CalcBollingerRange(columns, r.first, r.second, p, got[0].data(), got[1].data()),
                    kIndicatorOk);
                ASSERT_EQ(CalcDirectionalRange(columns, r.first, r.second, p, got[2].data(),
                                               got[3].data(), got[4].data()),
                          kIndicatorOk);
                // Only the values from the series forms are compared; their results are not
                // checked.
                CalcBollingerRange(s, r.first, r.second, p, fromSeries[0].data(),
                                   fromSeries[1].data());
                CalcDirectionalRange(s, r.first, r.second, p, fromSeries[2].data(),
                                     fromSeries[3].data(), fromSeries[4].data());
                for (int n = 0; n < 5; ++n)
                    for (size_t k = 0; k < count; ++k) {
                        ASSERT_TRUE(SameDouble(expected[n][k], got[n][k]) &&
                                    SameDouble(expected[n][k], fromSeries[n][k]))
                            << "code " << codes[n] << " period " << p << " bar " << r.first + k
                            << " of " << length << ": " << expected[n][k] << " vs " << got[n][k]
                            << ", " << fromSeries[n][k];
                    }
            }
        }
    }
    // A reversed range and a negative first bar must be refused with no output written.
    const CChart s = RandomSeries(rng, 10);
    double a = -7.5, b = -7.5, c = -7.5;
    EXPECT_EQ(CalcBollingerRange(s, 3, 2, 5, &a, &b), kIndicatorBadIndex);
    EXPECT_EQ(CalcDirectionalRange(s, -1, 2, 5, &a, &b, &c), kIndicatorBadIndex);
    EXPECT_TRUE(a == -7.5 && b == -7.5 && c == -7.5);
}
