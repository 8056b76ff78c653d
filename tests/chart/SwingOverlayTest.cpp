// The swing overlays on a chart window: the high and low labels and the
// automatic trend lines, on series drawn straight between chosen swing
// points, with the view scrolled, extended past the last bar or flat.
#include "OverlayFixture.h"

#include "chart/CandleHighLow.h"
#include "chart/CandleIchimoku.h"
#include "chart/CandleTrendLine.h"

#include <climits>

namespace {

CCandleHighLow& highLow = CCandleHighLow::GetInstance();
CCandleTrendLine& trendLine = CCandleTrendLine::GetInstance();
CCandleIchimoku& ichimoku = CCandleIchimoku::GetInstance();

struct Pivot {
    int index;
    double close;
};

// Closes straight between the pivots (the last pivot is the last bar), each
// bar two yen high on either side of its close.
CChart PivotBars(const std::vector<Pivot>& pivots) {
    return BusinessBars(20230104, pivots.back().index + 1, [&](int i) {
        size_t k = 1;
        while (pivots[k].index < i)
            ++k;
        const Pivot& a = pivots[k - 1];
        const Pivot& b = pivots[k];
        const double close = a.close + (b.close - a.close) * (i - a.index) / (b.index - a.index);
        return Bar(CDate(), close, close + 2, close - 2, close);
    });
}

struct Label {
    int bar;
    bool high;
    const char* text;
};

TEST_F(OverlayTest, HighAndLowLabelsAlternateFromTheNewestSwingToTheFirstVisibleBar) {
    // Swings of about 30 percent every ten bars; the visible range sets p near 7.6.
    const CChart bars = PivotBars({{0, 1000},
                                   {10, 1300},
                                   {20, 1000},
                                   {30, 1300},
                                   {40, 1000},
                                   {50, 1300.5},
                                   {60, 1000},
                                   {70, 1234},
                                   {89, 1100}});
    struct Case {
        const char* name;
        int firstIndex; // of 50 visible bars
        bool withIchimoku;
        std::vector<Label> labels;
    } cases[] = {
        {"newest bars", 40, false, {{70, true, "1236"}, {60, false, "998"}, {50, true, "1302.50"}}},
        {"a swing on the first visible bar stays unlabelled",
         30,
         false,
         {{70, true, "1236"}, {60, false, "998"}, {50, true, "1302.50"}, {40, false, "998"}}},
        {"the search starts before the newest swing",
         20,
         false,
         {{60, false, "998"}, {50, true, "1302.50"}, {40, false, "998"}, {30, true, "1302"}}},
        // The ichimoku's empty columns: the search still starts on the last bar.
        {"empty columns on the right",
         45,
         true,
         {{70, true, "1236"}, {60, false, "998"}, {50, true, "1302.50"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_chart->RemovePlugin(&ichimoku);
        if (c.withIchimoku) m_chart->AddPlugin(&ichimoku);
        ShowAt(bars, {&highLow}, 2, c.firstIndex);
        const CCandleChartView& view = m_chart->GetView();
        ASSERT_EQ(c.firstIndex, view.FirstIndex());
        ASSERT_EQ(c.withIchimoku, view.LastIndex() > 89);
        const std::vector<CCandleHighLow::Label> labels = highLow.FindLabels(bars, view);
        EXPECT_DOUBLE_EQ((view.Highest() - view.Lowest()) / view.Lowest() * 25,
                         highLow.GetPercent());
        ASSERT_EQ(c.labels.size(), labels.size());
        for (size_t k = 0; k < labels.size(); ++k) {
            const Label& expected = c.labels[k];
            SCOPED_TRACE(expected.text);
            EXPECT_EQ(expected.high, labels[k].high);
            EXPECT_EQ(expected.text, labels[k].text);
            const CDayRecord& bar = bars[expected.bar];
            const int x = m_chart->DateToX(bar.date);
            const int y = m_chart->PriceToY(expected.high ? bar.high : bar.low);
            const CRect rect =
                expected.high ? CRect{x - 30, y - 20, x + 30, y} : CRect{x - 30, y, x + 30, y + 20};
            EXPECT_EQ(rect, labels[k].rect);
        }
    }
}

// The highest high stands at the pane's top and the lowest low at its bottom,
// the newest swing at the right edge: their labels turn inwards, whole.
TEST_F(OverlayTest, HighAndLowLabelsAtThePanesEdgesStayInside) {
    const CChart bars = BusinessBars(20230104, 60, [](int i) {
        const double close = i % 20 < 10 ? 1002 + 29.6 * (i % 10) : 1298 - 29.6 * (i % 10);
        return Bar(CDate(), close, close + 2, close - 2, close);
    });
    Show(bars, {&highLow});
    const CCandleChartView& view = m_chart->GetView();
    ASSERT_EQ(kPriceTop, m_chart->PriceToY(1300));
    ASSERT_EQ(view.Layout().priceBottom, m_chart->PriceToY(1000));
    const std::vector<CCandleHighLow::Label> labels = highLow.FindLabels(bars, view);
    ASSERT_GE(labels.size(), 3u);
    for (const CCandleHighLow::Label& label : labels) {
        SCOPED_TRACE(label.text);
        EXPECT_EQ(label.high ? "1300" : "1000", label.text);
        const int y = m_chart->PriceToY(label.high ? 1300 : 1000);
        EXPECT_EQ(label.high ? y : y - 20, label.rect.top); // below the peak, above the trough
        EXPECT_EQ(20, label.rect.bottom - label.rect.top);
        EXPECT_GE(label.rect.left, view.Layout().plotLeft);
        EXPECT_LE(label.rect.right, view.PlotRight() + 1);
        EXPECT_EQ(60, label.rect.right - label.rect.left);
    }
}

TEST_F(OverlayTest, HighAndLowLabelsAreWrittenInTheChartColours) {
    ChartSection().Set("CR_Chart_Char", 0x00C000);
    const CChart bars = PivotBars({{0, 1000}, {10, 1300}, {20, 1000}, {30, 1300}, {39, 1150}});
    Show(bars, {&highLow});
    const std::vector<CCandleHighLow::Label> labels = highLow.FindLabels(bars, m_chart->GetView());
    ASSERT_EQ(3u, labels.size());
    for (const CCandleHighLow::Label& label : labels) {
        SCOPED_TRACE(label.text);
        bool written = false;
        for (int y = label.rect.top; y < label.rect.bottom; ++y)
            for (int x = label.rect.left; x < label.rect.right; ++x)
                written |= Shows(PixelRef(m_image, x, y), 0x00C000);
        EXPECT_TRUE(written);
    }
}

TEST_F(OverlayTest, HighAndLowLabelsNeedTwoTurningPoints) {
    struct Case {
        const char* name;
        std::vector<Pivot> pivots;
    } cases[] = {
        {"one peak", {{0, 1000}, {30, 1300}, {59, 1000}}},
        {"a steady rise", {{0, 1000}, {59, 1300}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CChart bars = PivotBars(c.pivots);
        Show(bars, {&highLow});
        EXPECT_TRUE(highLow.FindLabels(bars, m_chart->GetView()).empty());
    }
}

// Highs and lows every twelve bars from bar 12 to bar 72, then a rise to the
// last bar; `high36` sets the middle of the three highs.
CChart TrendBars(double high36, int lastIndex = 84) {
    return PivotBars({{0, 1000},
                      {12, 1400},
                      {24, 1000},
                      {36, high36},
                      {48, 1050},
                      {60, 1530},
                      {72, 1100},
                      {lastIndex, 1100 + (lastIndex - 72) * 100.0 / 12}});
}

TEST_F(OverlayTest, TrendLinesJoinTheSwingsFoundFiveBarsBeforeTheRightEdge) {
    struct Case {
        const char* name;
        CChart bars;
        int points;                                  // "TR_Highlow_Points"
        std::vector<std::pair<int, int>> resistance; // bars of the two points of each line
        std::vector<std::pair<int, int>> support;
    } cases[] = {
        // Slopes of the high pairs 3.3, 2.7, 2.1 (falling): the outer line alone.
        {"middle high under the outer line", TrendBars(1450), 3, {{12, 60}}, {{48, 72}, {24, 48}}},
        // Slopes 1.3, 2.7, 4.1: the lines of the neighbouring highs.
        {"middle high over the outer line",
         TrendBars(1500),
         3,
         {{36, 60}, {12, 36}},
         {{48, 72}, {24, 48}}},
        {"too few points for a second line of a kind", TrendBars(1450), 1, {}, {}},
        // A hand-edited count too large to double still finds every swing.
        {"a huge point count", TrendBars(1450), INT_MAX, {{12, 60}}, {{48, 72}, {24, 48}}},
        // The newest swing lies within the last five bars: no search reaches it.
        {"no turn before the right edge",
         PivotBars({{0, 1000}, {80, 1500}, {84, 1400}}),
         3,
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartSection().Set("TR_Highlow_Points", c.points);
        Show(c.bars, {&trendLine});
        const CCandleTrendLine::Lines lines = trendLine.FindLines(c.bars, m_chart->GetView());
        auto ends = [](const std::vector<CTrendLine>& found) {
            std::vector<std::pair<int, int>> pairs;
            for (const CTrendLine& line : found)
                pairs.emplace_back(static_cast<int>(line.firstIndex),
                                   static_cast<int>(line.lastIndex));
            return pairs;
        };
        EXPECT_EQ(c.resistance, ends(lines.resistance));
        EXPECT_EQ(c.support, ends(lines.support));
    }
}

TEST_F(OverlayTest, FourHighsGiveSixResistanceLines) {
    ChartSection().Set("TR_Highlow_Points", 4);
    const CChart bars = PivotBars({{0, 1400},
                                   {12, 1000},
                                   {24, 1420},
                                   {36, 1000},
                                   {48, 1450},
                                   {60, 1050},
                                   {72, 1530},
                                   {84, 1100},
                                   {96, 1600},
                                   {108, 1200},
                                   {114, 1300}});
    Show(bars, {&trendLine});
    EXPECT_EQ(6u, trendLine.FindLines(bars, m_chart->GetView()).resistance.size());
}

TEST_F(OverlayTest, TrendLinesRunToTheLastColumnInTheirColours) {
    ChartSection().Set("CR_RESISTANCE_LINE", 0x00C000);
    ChartSection().Set("CR_SUPPORT_LINE", 0xC000C0);
    ChartSection().Set("WD_SUPPORT_LINE", 3);
    const CChart bars = TrendBars(1450);
    for (bool withIchimoku : {false, true}) {
        SCOPED_TRACE(withIchimoku ? "with empty columns" : "bars only");
        m_chart->RemovePlugin(&ichimoku);
        if (withIchimoku) m_chart->AddPlugin(&ichimoku);
        Show(bars, {&trendLine});
        const CCandleChartView& view = m_chart->GetView();
        EXPECT_EQ(withIchimoku ? 84 + 25 : 84, view.LastIndex());
        const CCandleTrendLine::Lines lines = trendLine.FindLines(bars, view);
        ASSERT_EQ(1u, lines.resistance.size());
        ASSERT_EQ(2u, lines.support.size());

        // From the older high (bar 12) to the last column, through the newer one.
        const CTrendLine& line = lines.resistance[0];
        wxPoint from, to;
        CCandleTrendLine::LineEnds(line, bars, view, from, to);
        EXPECT_EQ(wxPoint(BarX(12), m_chart->PriceToY(bars[12].high)), from);
        EXPECT_EQ(ColumnX(view.LastIndex()), to.x);
        EXPECT_EQ(m_chart->PriceToY(line.slope * view.LastIndex() + line.intercept), to.y);

        // Drawn half way between two bars, away from the candles; the support
        // lines three pixels wide.
        auto drawnBetween = [&](const CTrendLine& l, int bar, int colour, int radius) {
            const int x = (BarX(bar) + BarX(bar + 1)) / 2;
            const double index =
                bar + static_cast<double>(x - BarX(bar)) / (BarX(bar + 1) - BarX(bar));
            return ColourNear(x, m_chart->PriceToY(l.slope * index + l.intercept), colour, radius);
        };
        EXPECT_TRUE(drawnBetween(line, 40, 0x00C000, 1));
        EXPECT_TRUE(drawnBetween(lines.support[0], 60, 0xC000C0, 0));
    }
}

} // namespace
