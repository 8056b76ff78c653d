// The chart's geometry without a window: pane layout, scroll range and
// position, label intervals, price step, the visible columns with their pixel
// mapping, the date labels, and series that are short, flat or damaged.
#include "chart/CandleChartView.h"

#include "ChartFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ChartLayout, PanesShareTheHeightAndEndAboveTheScrollBar) {
    struct Case {
        int panes;
        double indicatorHeight;
        int paneHeight;
        int priceHeight;
    } cases[] = {
        {0, 0.15, 75, 600 - 63},       // 38 free pixels under the price pane
        {2, 0.15, 82, 600 - 55 - 164}, // 550 x 0.15
        {3, 0.3, 109, 600 - 55 - 327}, // 3 x 0.3 > 0.6: each gets 0.6 / 3, just under 0.2
        {1, -1, 0, 600 - 55},          // a broken setting gives no pane height
        {1, kNaN, 0, 600 - 55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.panes << " panes of " << c.indicatorHeight);
        const CPaneLayout layout = LayoutPanes(800, 600, c.panes, c.indicatorHeight);
        EXPECT_EQ(20, layout.plotLeft);
        EXPECT_EQ(730, layout.plotWidth);
        EXPECT_EQ(c.priceHeight, layout.priceHeight);
        EXPECT_EQ(c.priceHeight + 25, layout.priceBottom);
        if (c.panes > 0) {
            EXPECT_EQ(c.paneHeight, layout.paneHeight);
            EXPECT_EQ(layout.priceBottom + 5, layout.PaneRect(0).top);
            EXPECT_EQ(layout.PaneRect(0).bottom, c.panes > 1 ? layout.PaneRect(1).top : 575);
            EXPECT_EQ(575, layout.PaneRect(c.panes - 1).bottom); // 25 above the bottom
            EXPECT_EQ(CRect({20, layout.PaneRect(0).top, 750, layout.PaneRect(0).bottom}),
                      layout.PaneRect(0));
        }
    }
}

TEST(ChartLayout, ScrollRangeAndPositions) {
    struct Range {
        int bars, extra, visible, maximum;
    } ranges[] = {
        {1000, 0, 100, 900},  {50, 0, 100, 0},     {100, 0, 100, 0},
        {0, 25, 25, 0},       {1000, 25, 25, 999}, // extra = visible: the first column stays a bar
        {1000, -5, 100, 900},
    };
    for (const Range& r : ranges)
        EXPECT_EQ(r.maximum, ScrollMaximum(r.bars, r.extra, r.visible))
            << r.bars << " bars, " << r.extra << " extra, " << r.visible << " visible";

    struct Move {
        ScrollCode code;
        int current, thumb, maximum, expected;
    } moves[] = {
        {kScrollPageUp, 900, 0, 900, 890},
        {kScrollLineDown, 900, 0, 900, 900},
        {kScrollLineUp, 0, 0, 900, 0},
        {kScrollPageDown, 895, 0, 900, 900},
        {kScrollLineDown, 10, 0, 900, 11},
        {kScrollThumbTrack, 10, 455, 900, 455},
        {kScrollThumbPosition, 10, 2000, 900, 900},
        {kScrollOther, 10, 455, 900, 10},
    };
    for (const Move& m : moves)
        EXPECT_EQ(m.expected, NextScrollPosition(m.code, m.current, m.thumb, m.maximum))
            << "code " << m.code << " from " << m.current;
}

TEST(ChartLayout, LabelIntervalFollowsTheSpanInMonths) {
    const std::pair<int, int> cases[] = {
        {0, 0},  {1, 0},  {2, 1},   {7, 1},    {11, 1},   {12, 2},   {20, 3},    {30, 4},
        {39, 4}, {40, 6}, {72, 12}, {144, 24}, {400, 60}, {719, 60}, {720, 120},
    };
    for (const auto& [months, interval] : cases)
        EXPECT_EQ(interval, LabelIntervalForMonths(months)) << months << " months";
}

TEST(ChartLayout, PriceStepIsOneTwoOrFiveTimesAPowerOfTen) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double lowest, highest, step;
    } cases[] = {
        {1510, 1590, 10}, {98.2, 101.3, 0.2}, {0, 14, 1},         {0, 20, 2},
        {0, 50, 5},       {0, 80, 10},        {1500, 1500, 1},    {100, 90, 1},
        {kNaN, 10, 1},    {0, inf, 1},        {-1e308, 1e308, 1},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.step, CalcPriceStep(c.lowest, c.highest))
            << c.lowest << " to " << c.highest;
}

TEST(ChartLayout, GridStepsReachTheTopExactlyAndStayBounded) {
    const std::vector<double> steps = GridSteps(98.2, 101.4, 0.2);
    ASSERT_EQ(17u, steps.size());
    EXPECT_DOUBLE_EQ(101.4, steps.back());
    EXPECT_EQ(1001u, GridSteps(0, 1e12, 1).size());
    EXPECT_TRUE(GridSteps(0, kNaN, 1).empty());
    EXPECT_TRUE(GridSteps(10, 0, 1).empty());
}

CCandleChartView Prepared(const CChart& series, int first, int visible, int extra = 0,
                          int height = 563) {
    CCandleChartView view;
    view.Prepare(series, first, visible, extra, 10, LayoutPanes(800, height, 0, 0.15));
    return view;
}

TEST(ChartView, FewBarsSpreadOverThePlot) {
    const CChart series = RisingBars(20240304, 9);
    const CCandleChartView view = Prepared(series, 0, 100);
    ASSERT_TRUE(view.IsReady());
    EXPECT_EQ(0, view.FirstIndex());
    EXPECT_EQ(8, view.LastIndex());
    EXPECT_DOUBLE_EQ(730.0 / 10, view.Pitch());
    // The column-0 date is the business day before the first bar.
    EXPECT_EQ(20240301, view.Column0Date().ToInt());
    EXPECT_EQ(series.back().date.ToInt(), view.LastDate().ToInt());
    EXPECT_EQ(20240315, view.EndDate().ToInt());
    ASSERT_EQ(11u, view.Columns().size());
    EXPECT_EQ(view.Column0Date().ToInt(), view.Columns().front());
    EXPECT_EQ(view.EndDate().ToInt(), view.Columns().back());

    EXPECT_EQ(20, view.DateToX(view.Column0Date()));
    EXPECT_EQ(20 + 73, view.DateToX(series[0].date));
    EXPECT_EQ(750, view.DateToX(view.EndDate()));
    EXPECT_EQ(20 + 73, view.DateToX(CDate(20240303))); // a Sunday maps to the next bar
    EXPECT_EQ(20, view.DateToX(CDate(20250101)));      // later than every column
    EXPECT_EQ(36, view.GetCandleHalfWidth());          // 73 x 0.5, body at 10
    EXPECT_EQ(view.Layout().priceBottom, view.PriceToY(view.RoundedMin()));
    EXPECT_EQ(25, view.PriceToY(view.RoundedMax()));
}

TEST(ChartView, VisibleRangeFollowsTheFirstIndex) {
    const CChart series = RisingBars(20200106, 1000);
    const CCandleChartView view = Prepared(series, 900, 100);
    EXPECT_EQ(999, view.LastIndex());
    EXPECT_EQ(series[899].date.ToInt(), view.Column0Date().ToInt());
    EXPECT_EQ(series[900].date.ToInt(), view.FirstDate().ToInt());
    EXPECT_DOUBLE_EQ(730.0 / 101, view.Pitch());
    // Lowest low and highest high of bars 900 to 999 only.
    EXPECT_DOUBLE_EQ(1900 - 6, view.Lowest());
    EXPECT_DOUBLE_EQ(1999 + 8, view.Highest());
    EXPECT_DOUBLE_EQ(10, view.PriceStep());
    EXPECT_DOUBLE_EQ(1890, view.RoundedMin());
    EXPECT_DOUBLE_EQ(2010, view.RoundedMax());
    EXPECT_DOUBLE_EQ(500.0 / 120, view.PriceScale());
}

TEST(ChartView, ExtraColumnsCarryFutureBusinessDays) {
    const CChart series = RisingBars(20240102, 200);
    // 25 extra columns, as the ichimoku overlay asks, at the newest position.
    const int first = ScrollMaximum(200, 25, 100);
    const CCandleChartView view = Prepared(series, first, 100, 25);
    EXPECT_EQ(224, view.LastIndex());
    CDate future = series.back().date;
    future.AddBusinessDays(25);
    EXPECT_EQ(future.ToInt(), view.LastDate().ToInt());
    ASSERT_EQ(102u, view.Columns().size());
    // The mouse over an extra column finds its future date; over the edge
    // columns it finds none.
    const int x = view.DateToX(future);
    EXPECT_EQ(future.ToInt(), view.ColumnDateAt(x));
    EXPECT_EQ(0, view.ColumnDateAt(20));
    EXPECT_EQ(0, view.ColumnDateAt(750));
    EXPECT_EQ(0, view.ColumnDateAt(19));
    EXPECT_EQ(0, view.ColumnDateAt(751));
}

TEST(ChartView, ExtraColumnsAsWideAsTheViewStillStartWithABar) {
    const CChart series = RisingBars(20240102, 60);
    // Zoom 1 with 25 extra columns: the newest position would be the bar count.
    const CCandleChartView view = Prepared(series, 60, 25, 25);
    ASSERT_TRUE(view.IsReady());
    EXPECT_EQ(59, view.FirstIndex());
    EXPECT_TRUE(std::isfinite(view.PriceScale()));
    EXPECT_GT(view.Pitch(), 0);
}

TEST(ChartView, FlatAndDamagedSeriesStayDrawable) {
    const CChart flat =
        BusinessBars(20240102, 30, [](int) { return Bar(CDate(), 1500, 1500, 1500, 1500); });
    const CCandleChartView flatView = Prepared(flat, 0, 100);
    EXPECT_LT(flatView.RoundedMin(), 1500);
    EXPECT_GT(flatView.RoundedMax(), 1500);
    EXPECT_GT(flatView.PriceScale(), 0);
    const int y = flatView.PriceToY(1500);
    EXPECT_GT(y, 25);
    EXPECT_LT(y, flatView.Layout().priceBottom);

    // A damaged bar (NaN and infinite prices) neither widens the range nor
    // reaches a pixel.
    CChart damaged = RisingBars(20240102, 30);
    damaged[10].high = kNaN;
    damaged[11].low = -std::numeric_limits<double>::infinity();
    damaged[12].high = damaged[12].low = kNaN;
    const CCandleChartView view = Prepared(damaged, 0, 100);
    EXPECT_DOUBLE_EQ(1000 - 6, view.Lowest());
    EXPECT_DOUBLE_EQ(1029 + 8, view.Highest());
    EXPECT_EQ(view.Layout().priceBottom, view.PriceToY(kNaN));
    EXPECT_EQ(10000000, ToPixel(1e300, 0));

    // Nothing finite at all still gives a range with a height.
    const CChart empty =
        BusinessBars(20240102, 5, [](int) { return Bar(CDate(), kNaN, kNaN, kNaN, kNaN); });
    const CCandleChartView emptyView = Prepared(empty, 0, 100);
    EXPECT_GT(emptyView.RoundedMax(), emptyView.RoundedMin());

    CCandleChartView none;
    none.Prepare(CChart(), 0, 100, 0, 10, LayoutPanes(800, 563, 0, 0.15));
    EXPECT_FALSE(none.IsReady());
    EXPECT_EQ(0, none.ColumnDateAt(100));
    EXPECT_TRUE(none.DateLabels().empty());
}

TEST(ChartView, DamagedDatesEndTheColumnWalk) {
    CChart series = RisingBars(20240102, 20);
    series[15].date = CDate(20230101); // out of order
    series[16].date = CDate();         // empty
    const CCandleChartView view = Prepared(series, 0, 100);
    EXPECT_LE(view.Columns().size(), 25u);
    EXPECT_TRUE(view.IsReady());
}

TEST(ChartView, DailyLabelsEveryFifthBusinessDayFromTheSecond) {
    // One month of bars: the walk starts on the column-0 date, Friday March 1.
    const CChart series =
        BusinessBars(20240304, 19, [](int i) { return Bar(CDate(), 100, 110 + i, 90, 105); });
    const CCandleChartView view = Prepared(series, 0, 100);
    ASSERT_EQ(0, view.LabelInterval());
    const std::vector<CDateLabel> labels = view.DateLabels();
    // Business days of the walk: 3/1, 3/4, 3/5, ...; labelled are the 2nd,
    // 7th, 12th and 17th (March 20 is a holiday).
    ASSERT_EQ(4u, labels.size());
    EXPECT_EQ(20240304, labels[0].date.ToInt());
    EXPECT_EQ(20240311, labels[1].date.ToInt());
    EXPECT_EQ(20240318, labels[2].date.ToInt());
    EXPECT_EQ(20240326, labels[3].date.ToInt());
    EXPECT_EQ("24/3/4", labels[0].text);
    const int x = view.DateToX(labels[0].date);
    EXPECT_EQ(CRect({x - 30, view.Layout().priceBottom, x + 30, view.Layout().priceBottom + 25}),
              labels[0].rect);
}

TEST(ChartView, MonthLabelsByMonthNumber) {
    struct Case {
        int first;
        int bars;
        int interval;
        int firstMonth;
        const char* firstText;
    } cases[] = {
        // 7 months: the first of every month.
        {20240115, 145, 1, 2, "24/2"},
        // 31 months: every 4 months, in January, May and September.
        {20220117, 640, 4, 5, "22/5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        const CChart series = RisingBars(c.first, c.bars);
        const CCandleChartView view = Prepared(series, 0, c.bars);
        EXPECT_EQ(c.interval, view.LabelInterval());
        const std::vector<CDateLabel> labels = view.DateLabels();
        ASSERT_GE(labels.size(), 6u);
        EXPECT_EQ(c.firstMonth, labels[0].date.month);
        EXPECT_EQ(c.firstText, labels[0].text);
        for (size_t i = 0; i < labels.size(); ++i) {
            EXPECT_EQ(1, labels[i].date.day);
            EXPECT_EQ(0, (labels[i].date.month - 1) % c.interval);
            if (i > 0) {
                EXPECT_EQ(c.interval, labels[i].date.DiffMonths(labels[i - 1].date));
            }
        }
        // Every qualifying month of the span is there, up to the end date.
        CDate next = labels.back().date;
        next.AddMonths(c.interval);
        EXPECT_GT(next.ToInt(), view.EndDate().ToInt());
        const int x = view.DateToX(labels[0].date);
        EXPECT_EQ(
            CRect({x - 25, view.Layout().priceBottom - 2, x + 25, view.Layout().priceBottom + 23}),
            labels[0].rect);
    }
}

TEST(ChartView, LongMonthlySpansLabelEveryJanuaryWithTheYear) {
    // 400 months: the interval is 60, yet every January gets its year.
    CMonthChart months;
    CDate d(19900101);
    for (int i = 0; i < 400; ++i, d.AddMonths(1)) {
        CDate day = d;
        if (!day.IsBusinessDay()) day.NextBusinessDay();
        months.push_back(Bar(day, 100, 110, 90, 105));
    }
    const CCandleChartView view = Prepared(months, 0, 400);
    EXPECT_EQ(60, view.LabelInterval());
    const std::vector<CDateLabel> labels = view.DateLabels();
    // The walk starts in December 1989: January 1990 to January 2023.
    ASSERT_EQ(34u, labels.size());
    EXPECT_EQ("1990", labels[0].text);
    EXPECT_EQ(1, labels[0].date.month);
    EXPECT_EQ("2023", labels.back().text);
}

} // namespace
