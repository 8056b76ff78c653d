// Turning points and trend lines on small series whose swings were worked out
// by hand, plus the inputs the chart can hand in while scrolled past the data.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "core/Chart.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each bar spans close ± spread; the search reads highs for rises, lows for
// falls and the close of the start bar only.
CChart Series(const std::vector<double>& closes, double spread = 0) {
    CChart chart;
    for (double close : closes) {
        CDayRecord bar;
        bar.open = bar.close = bar.rawClose = close;
        bar.high = close + spread;
        bar.low = close - spread;
        chart.push_back(bar);
    }
    return chart;
}

// Alternating swings of more than 10 % between bars 1 and 5, searched from bar 7.
const std::vector<double> kSwingsHighFirst = {70, 120, 95, 115, 100, 130, 100, 100};
const std::vector<double> kSwingsLowFirst = {130, 80, 105, 85, 100, 70, 99, 100};
// Searched from bar 8 with 10 %: three turning points, 6, 4 and 2.
const std::vector<double> kZigzag = {80, 100, 120, 100, 90, 110, 130, 120, 100};

std::vector<double> Slopes(const std::vector<CTrendLine>& lines) {
    std::vector<double> slopes;
    for (const CTrendLine& line : lines)
        slopes.push_back(line.slope);
    return slopes;
}

std::vector<CTrendLine> WithSlopes(const std::vector<double>& slopes) {
    std::vector<CTrendLine> lines;
    for (double slope : slopes)
        lines.push_back({slope, 0, 0, 0});
    return lines;
}

TEST(TurningPoints, HandWorkedSwings) {
    struct Case {
        const char* name;
        std::vector<double> closes;
        double spread;
        int start, maxCount, minGap;
        double percent;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        // First rise from the start close appends nothing; the extreme then
        // climbs to bar 6 before the falls and rises confirm 6, 4 and 2. The
        // extreme still tracked at bar 0 is left out.
        {"zigzag", kZigzag, 0, 8, 20, 1, 10, {6, 4, 2}},
        {"exact move of p counts", {95, 110, 100}, 0, 2, 20, 1, 10, {1}},
        {"never moves p", {100, 104, 96, 103, 100}, 0, 4, 20, 1, 10, {}},
        {"undecided rise appends the earlier low", {120, 92, 95, 100}, 0, 3, 20, 1, 10, {1}},
        {"undecided fall appends the earlier high", {80, 108, 105, 100}, 0, 3, 20, 1, 10, {1}},
        {"all swings", kSwingsHighFirst, 1, 7, 20, 1, 10, {5, 4, 3, 2, 1}},
        {"newest swing a fall", kSwingsLowFirst, 1, 7, 20, 1, 10, {5, 4, 3, 2, 1}},
        // The rise at bar 3 is within 4 bars of bar 5, so the low keeps moving
        // down to bar 2 instead; the rise at bar 1, exactly 4 bars on, counts
        // and the fall at bar 0 is too near bar 2.
        {"min gap ignores a near reversal", kSwingsHighFirst, 1, 7, 20, 4, 10, {5, 2}},
        {"max count stops after the tracked append", kSwingsHighFirst, 1, 7, 3, 1, 10, {5, 4, 3}},
        {"max count stops after a rise too", kSwingsHighFirst, 1, 7, 2, 1, 10, {5, 4}},
        // The undecided append is not counted, so a max of 1 still gives 2.
        {"max count 1 after undecided append",
         {150, 100, 130, 92, 95, 100},
         0,
         5,
         1,
         1,
         10,
         {3, 2}},
        {"no max reached", {150, 100, 130, 92, 95, 100}, 0, 5, 20, 1, 10, {3, 2, 1}},
    };
    for (const Case& c : cases) {
        const CChart chart = Series(c.closes, c.spread);
        EXPECT_EQ(chart.FindTurningPoints(c.start, c.percent, c.maxCount, c.minGap), c.expected)
            << c.name;
    }
}

// The chart may start the search past the last bar (extra empty bars on the
// right) and hands in whatever the settings hold.
TEST(TurningPoints, AnyStartAndAnySeriesIsSafe) {
    const CChart swings = Series(kSwingsHighFirst, 1);
    const int n = static_cast<int>(swings.size());
    for (int start : {-1, INT_MIN, n, n + 5, INT_MAX})
        EXPECT_TRUE(swings.FindTurningPoints(start, 10, 20, 1).empty()) << start;
    EXPECT_TRUE(CChart().FindTurningPoints(0, 10, 20, 1).empty());

    const std::vector<CChart> series = {
        CChart(),
        Series({100}),
        Series(std::vector<double>(50, 100)),
        Series({kNaN, 120, 80, 120, 80}),
        Series({80, 120, 80, 120, kNaN}),
        Series({80, kNaN, 80, kNaN, 120, 80, kNaN, 100}, 1),
        Series(std::vector<double>(10, kNaN)),
        swings,
    };
    for (size_t s = 0; s < series.size(); ++s) {
        const CChart& chart = series[s];
        const int size = static_cast<int>(chart.size());
        for (int start : {-3, 0, size / 2, size - 1, size, size + 25})
            for (double percent : {10.0, 0.0, -250.0, 1e300, kNaN})
                for (int maxCount : {20, 0, -1})
                    for (int minGap : {1, 0, -5, INT_MAX}) {
                        const std::vector<int> points =
                            chart.FindTurningPoints(start, percent, maxCount, minGap);
                        int previous = start;
                        for (int index : points) {
                            ASSERT_GE(index, 0) << s;
                            ASSERT_LT(index, previous) << s << " " << start << " " << percent;
                            previous = index;
                        }
                        std::vector<CTurningPoint> highs(1), lows(1);
                        chart.GetTurningPoints(start, percent, maxCount, minGap, highs, lows);
                        ASSERT_EQ(highs.size() + lows.size(),
                                  points.size() < 4 ? 0 : points.size());
                    }
    }
    // Nothing moves on flat or unreadable prices.
    EXPECT_TRUE(series[2].FindTurningPoints(49, 10, 20, 1).empty());
    EXPECT_TRUE(series[4].FindTurningPoints(4, 10, 20, 1).empty());
}

TEST(TurningPoints, SplitIntoHighsAndLows) {
    struct Case {
        const char* name;
        std::vector<double> closes;
        std::vector<std::pair<int, double>> highs, lows;
    };
    const std::vector<Case> cases = {
        {"newest is a high", kSwingsHighFirst, {{5, 131}, {3, 116}, {1, 121}}, {{4, 99}, {2, 94}}},
        {"newest is a low", kSwingsLowFirst, {{4, 101}, {2, 106}}, {{5, 69}, {3, 84}, {1, 79}}},
    };
    const auto pairs = [](const std::vector<CTurningPoint>& points) {
        std::vector<std::pair<int, double>> out;
        for (const CTurningPoint& p : points)
            out.emplace_back(p.index, p.price);
        return out;
    };
    for (const Case& c : cases) {
        std::vector<CTurningPoint> highs, lows;
        Series(c.closes, 1).GetTurningPoints(7, 10, 20, 1, highs, lows);
        EXPECT_EQ(pairs(highs), c.highs) << c.name;
        EXPECT_EQ(pairs(lows), c.lows) << c.name;
    }

    // Three points are not enough; earlier contents are cleared all the same.
    std::vector<CTurningPoint> highs(2), lows(2);
    Series(kZigzag).GetTurningPoints(8, 10, 20, 1, highs, lows);
    EXPECT_TRUE(highs.empty());
    EXPECT_TRUE(lows.empty());
}

TEST(TrendLines, LinesThroughEveryPair) {
    const std::vector<CTurningPoint> points = {{10, 100}, {6, 80}, {2, 90}};
    const std::vector<CTrendLine> lines = CChart::BuildTrendLines(points);
    ASSERT_EQ(lines.size(), 3u);
    const double expected[3][4] = {{5, 50, 6, 10}, {1.25, 87.5, 2, 10}, {-2.5, 95, 2, 6}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(lines[k].slope, expected[k][0]) << k;
        EXPECT_DOUBLE_EQ(lines[k].intercept, expected[k][1]) << k;
        EXPECT_EQ(lines[k].firstIndex, expected[k][2]) << k;
        EXPECT_EQ(lines[k].lastIndex, expected[k][3]) << k;
    }

    EXPECT_EQ(CChart::BuildTrendLines({{9, 1}, {7, 2}, {5, 3}, {3, 4}}).size(), 6u);
    EXPECT_TRUE(CChart::BuildTrendLines({{9, 1}}).empty());
    EXPECT_TRUE(CChart::BuildTrendLines({}).empty());
    // Two points on one bar give no line rather than an infinite slope.
    const std::vector<CTrendLine> skipped = CChart::BuildTrendLines({{9, 1}, {9, 5}, {5, 3}});
    EXPECT_EQ(Slopes(skipped), (std::vector<double>{-0.5, 0.5}));
}

TEST(TrendLines, ChoiceAmongThreeCandidates) {
    struct Case {
        std::vector<double> slopes;
        bool rising;
        std::vector<double> expected;
    };
    const std::vector<Case> cases = {
        {{3, 2, 1}, false, {2}},
        {{1, 3, 2}, false, {1, 2}},
        {{1, 2, 3}, false, {1, 3}},
        {{1, 2, 3}, true, {2}},
        {{3, 2, 1}, true, {3, 1}},
        {{2, 2, 2}, false, {2, 2}},
        {{2, 2, 2}, true, {2, 2}},
        {{3, 2}, false, {3, 2}},
        {{4, 3, 2, 1}, false, {4, 3, 2, 1}},
        {{}, true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Slopes(CChart::FilterTrendLines(WithSlopes(c.slopes), c.rising)), c.expected)
            << ::testing::PrintToString(c.slopes) << " rising " << c.rising;

    // On the hand-worked highs the line through the newest and oldest high
    // clears the middle one, so it alone stays; two lows give one line.
    std::vector<CTurningPoint> highs, lows;
    const CChart chart = Series(kSwingsHighFirst, 1);
    chart.GetTurningPoints(7, 10, 20, 1, highs, lows);
    const std::vector<CTrendLine> resistance =
        CChart::FilterTrendLines(CChart::BuildTrendLines(highs), false);
    ASSERT_EQ(resistance.size(), 1u);
    EXPECT_DOUBLE_EQ(resistance[0].slope, 2.5);
    EXPECT_EQ(resistance[0].firstIndex, 1);
    EXPECT_EQ(resistance[0].lastIndex, 5);
    EXPECT_EQ(CChart::FilterTrendLines(CChart::BuildTrendLines(lows), true).size(), 1u);
}

TEST(TrendLines, ThinTurningPoints) {
    struct Case {
        std::vector<int> points;
        int minGap, maxCount;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {{}, 3, 10, {}},
        // 14 is too close to 15, so it goes together with 10.
        {{20, 15, 14, 10, 5}, 3, 10, {20, 15, 5}},
        {{20, 15, 14, 10, 5}, 3, 2, {20, 15}},
        {{20, 15, 14, 10, 5}, 3, 0, {20}},
        {{20, 15, 14, 10, 5}, 0, 10, {20, 15, 14, 10, 5}},
        {{10, 9}, 3, 10, {10}},
        {{INT_MAX, INT_MIN}, INT_MAX, 10, {INT_MAX, INT_MIN}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CChart::ThinTurningPoints(c.points, c.minGap, c.maxCount), c.expected)
            << ::testing::PrintToString(c.points) << " gap " << c.minGap << " max " << c.maxCount;
}

TEST(TrendLines, CanMergeNearParallelLinesCrossingInRange) {
    const CTrendLine rising = {1, 0, 0, 0};     // y = x
    const CTrendLine steeper = {1.5, -5, 0, 0}; // crosses at x = 10, about 11.3 degrees apart
    const CTrendLine flat = {0, 10, 0, 0};      // y = 10, 45 degrees from y = x, crossing at 10
    const CTrendLine parallel = {1, 4, 0, 0};
    struct Case {
        const char* name;
        CTrendLine a, b;
        double maxAngle, lowX, highX;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"close and crossing inside", rising, steeper, 15, 0, 20, true},
        {"angle too wide", rising, steeper, 10, 0, 20, false},
        {"crossing on the low bound", rising, steeper, 15, 10, 20, false},
        {"crossing on the high bound", rising, steeper, 15, 0, 10, false},
        // Pi taken as 3.141592 makes 45 degrees measure a little over 45.
        {"45 degrees against a limit of 45", rising, flat, 45, 0, 20, false},
        {"45 degrees against a limit just above", rising, flat, 45.00001, 0, 20, true},
        {"parallel lines never cross", rising, parallel, 5, -1e9, 1e9, false},
        {"the same line", rising, rising, 5, -1e9, 1e9, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CChart::CanMergeLines(c.a, c.b, c.maxAngle, c.lowX, c.highX), c.expected)
            << c.name;
}

TEST(TrendLines, MergedLinePassesThroughTheCrossing) {
    const CTrendLine merged = CChart::MergeTwoLines({1, 0, 2, 6}, {3, -20, 4, 9});
    EXPECT_DOUBLE_EQ(merged.slope, 2);
    EXPECT_DOUBLE_EQ(merged.intercept, -10); // through (10, 10)

    // Parallel lines have no crossing: the merge lies midway between them.
    const CTrendLine midway = CChart::MergeTwoLines({1, 0, 0, 0}, {1, 4, 0, 0});
    EXPECT_DOUBLE_EQ(midway.slope, 1);
    EXPECT_DOUBLE_EQ(midway.intercept, 2);
}

TEST(TrendLines, MergeTrendLinesRepeatsUntilNothingMerges) {
    // All three cross at (10, 10): the first pass merges the first two, the
    // second merges that with the last; the steep line never joins.
    const std::vector<CTrendLine> lines = {
        {1, 0, 0, 0}, {1.02, -0.2, 0, 0}, {-1, 100, 0, 0}, {1.04, -0.4, 0, 0}};
    const std::vector<CTrendLine> merged = CChart::MergeTrendLines(lines, 10, 0, 50);
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_NEAR(merged[0].slope, 1.025, 1e-12);
    EXPECT_NEAR(merged[0].intercept, -0.25, 1e-12);
    EXPECT_EQ(merged[1].slope, -1);

    const std::vector<CTrendLine> apart = {{1, 0, 0, 0}, {-1, 100, 0, 0}, {1, 5, 0, 0}};
    EXPECT_EQ(Slopes(CChart::MergeTrendLines(apart, 10, 0, 50)), Slopes(apart));
    EXPECT_TRUE(CChart::MergeTrendLines({}, 10, 0, 50).empty());
}

} // namespace
