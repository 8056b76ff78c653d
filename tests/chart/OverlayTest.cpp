// The value overlays on a chart window: moving averages, Bollinger bands,
// ichimoku and parabolic SAR, with their periods by time frame, the first bar
// each line draws, their cursor values and what they paint.
#include "OverlayFixture.h"

#include "chart/CandleBB.h"
#include "chart/CandleHighLow.h"
#include "chart/CandleIchimoku.h"
#include "chart/CandleMA.h"
#include "chart/CandleSAR.h"
#include "chart/CandleTrendLine.h"
#include "engine/Indicator.h"

namespace {

CCandleMA& ma = CCandleMA::GetInstance();
CCandleBB& bb = CCandleBB::GetInstance();
CCandleIchimoku& ichimoku = CCandleIchimoku::GetInstance();
CCandleSAR& sar = CCandleSAR::GetInstance();

double MeanClose(const CChart& bars, int last, int period) {
    double sum = 0;
    for (int k = last - period + 1; k <= last; ++k)
        sum += bars[k].close;
    return sum / period;
}

// Closes alternating 996 and 1004 with a fixed range: the two-bar average is
// 1000 on every bar from the second, on no candle's body.
CChart AlternatingBars(int count) {
    return BusinessBars(20240104, count, [](int i) {
        const double close = i % 2 ? 1004 : 996;
        return Bar(CDate(), close, 1010, 990, close);
    });
}

TEST_F(OverlayTest, MovingAveragesFollowTheTimeFrameAndStartWhenTheirPeriodIsFilled) {
    struct Case {
        const char* frame;
        std::array<int, CCandleMA::kLines> periods;
        std::array<int, CCandleMA::kLines> firstDrawn;
    } cases[] = {
        {"Day", {5, 25, 75, 0, 0}, {4, 24, 74, -1, -1}},
        {"Week", {13, 26, 0, 0, 0}, {12, 25, -1, -1, -1}},
        {"Month", {13, 26, 0, 0, 0}, {12, 25, -1, -1, -1}},
    };
    Show(ZigzagBars(20200106, 900), {&ma});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        Send("CandleChangeTimeFrame", "TimeFrame", c.frame);
        wxTheApp->ProcessPendingEvents();
        m_chart->OnScrollBar(kScrollThumbTrack, 0);
        Paint();
        EXPECT_EQ(c.periods, ma.GetPeriods());
        const std::vector<CCandleMA::Row>& rows = ma.GetRows();
        for (int line = 0; line < CCandleMA::kLines; ++line)
            EXPECT_EQ(
                c.firstDrawn[line],
                DrawnSpan(rows.size(), [&](size_t i) { return !std::isnan(rows[i].values[line]); })
                    .first)
                << "line " << line;
    }
}

TEST_F(OverlayTest, MovingAverageCursorValuesNameTheirPeriodAndUnit) {
    const CChart bars = ZigzagBars(20240104, 100);
    Show(bars, {&ma});
    const double ma5 = MeanClose(bars, 9, 5);
    // The tenth bar has only the five-bar average.
    std::vector<CCandleCursorInfo::Value> values = CursorAt(9);
    ASSERT_EQ(std::vector<String>({"移平 (5日)"}), Labels(values));
    EXPECT_DOUBLE_EQ(ma5, values[0].value);

    values = CursorAt(80);
    EXPECT_EQ(std::vector<String>({"移平 (5日)", "移平 (25日)", "移平 (75日)"}), Labels(values));
    EXPECT_DOUBLE_EQ(MeanClose(bars, 80, 75), values[2].value);

    // Periods are read at every draw: a fourth line, the third longer than the series.
    ChartSection().Set("MA_Day_4", 3);
    ChartSection().Set("MA_Day_Long", 200);
    Repaint();
    values = CursorAt(80);
    EXPECT_EQ(std::vector<String>({"移平 (5日)", "移平 (25日)", "移平 (3日)"}), Labels(values));
    EXPECT_DOUBLE_EQ(MeanClose(bars, 80, 3), values[2].value);

    // A negative period switches its line off like 0.
    ChartSection().Set("MA_Day_Short", -5);
    Repaint();
    EXPECT_EQ(std::vector<String>({"移平 (25日)", "移平 (3日)"}), Labels(CursorAt(80)));

    Send("CandleChangeTimeFrame", "TimeFrame", "Week");
    wxTheApp->ProcessPendingEvents();
    m_image = Paint();
    EXPECT_EQ(std::vector<String>({"移平 (13週)"}), Labels(CursorAt(15)));
}

TEST_F(OverlayTest, MovingAverageLinesTakeTheirWidthAndColour) {
    ChartSection().Set("MA_Day_Short", 2);
    ChartSection().Set("MA_Day_Middle", 0);
    ChartSection().Set("MA_Day_Long", 0);
    struct Case {
        int width, colour;
        int halfWidth; // rows coloured on each side of the line's row
    } cases[] = {{1, 0xB40000, 0}, {3, 0x00C000, 1}, {1, 0, 0}, {0, 0x00C000, 0}};
    Show(AlternatingBars(60), {&ma});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " colour " << c.colour);
        if (c.colour != 0xB40000) ChartSection().Set("CR_MA_Short", c.colour);
        ChartSection().Set("WD_MA_Short", c.width);
        Repaint();
        const int y = m_chart->PriceToY(1000);
        // Halfway between two bars, away from the candles and their wicks.
        const int x = (BarX(30) + BarX(31)) / 2;
        for (int dy = -c.halfWidth; dy <= c.halfWidth; ++dy)
            EXPECT_EQ(c.colour, PixelRef(m_image, x, y + dy)) << dy;
        EXPECT_NE(c.colour, PixelRef(m_image, x, y + c.halfWidth + 2));
        EXPECT_NE(c.colour, PixelRef(m_image, x, y - c.halfWidth - 2));
        // The line begins at the second bar, where the average is first filled.
        EXPECT_NE(c.colour, PixelRef(m_image, BarX(0) + 1, y));
        EXPECT_EQ(c.colour, PixelRef(m_image, (BarX(1) + BarX(2)) / 2, y));
    }
}

// Values are kept between paints only while the series stays the same: a
// reload with the same dates and bar count (so the same view) shows the new prices.
TEST_F(OverlayTest, AReloadedSeriesNeverShowsTheOldAverages) {
    const CChart before = ZigzagBars(20200106, 120);
    CChart after = before;
    for (CDayRecord& bar : after) {
        bar.close += 7;
        bar.high += 7;
        bar.low += 7;
    }
    Show(before, {&ma, &bb, &ichimoku});
    const int first = m_chart->GetView().FirstIndex();
    EXPECT_DOUBLE_EQ(MeanClose(before, 100, 25), ma.GetRows()[100 - first].values[1]);
    Repaint();
    EXPECT_DOUBLE_EQ(MeanClose(before, 100, 25), ma.GetRows()[100 - first].values[1]);

    WritePrices("1301", after);
    ShowBrand("1301");
    m_image = Paint();
    ASSERT_EQ(first, m_chart->GetView().FirstIndex());
    EXPECT_DOUBLE_EQ(MeanClose(after, 100, 25), ma.GetRows()[100 - first].values[1]);
    double average = 0;
    ASSERT_EQ(0, CalcIndicator(*m_chart->GetSeries(), 1, 100, bb.GetPeriod(), 0, 0, &average,
                               sizeof average));
    bool found = false;
    for (const CCandleBB::Band& band : bb.GetBands())
        if (band.date.ToInt() == after[100].date.ToInt()) {
            EXPECT_EQ(average, band.average);
            found = true;
        }
    EXPECT_TRUE(found);
    double lines[5];
    ASSERT_EQ(0, CalcIndicator(*m_chart->GetSeries(), 1200, 100, 0, 0, 0, lines, sizeof lines));
    EXPECT_EQ(lines[0], ichimoku.GetRows()[100 - first].values[0]);
}

TEST_F(OverlayTest, BollingerBandsStartAtTheirPeriodAndEndAtTheLastBar) {
    struct Case {
        int bars;
        const char* frame;
        int setting; // "BB_<frame>", 0 for the default
        int firstDrawn;
    } cases[] = {
        {100, "Day", 0, 4},   {100, "Day", 10, 9},
        {4, "Day", 0, -1},    {100, "Day", 1, -1}, // one bar has no deviation
        {500, "Week", 0, 12}, {500, "Week", 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bars << " bars, " << c.frame << " " << c.setting);
        CSettingsDocument::GetInstance().GetSection("CandleChart").clear();
        if (c.setting) ChartSection().Set(String("BB_") + c.frame, c.setting);
        Show(ZigzagBars(20220104, c.bars), {&bb, &ichimoku});
        Send("CandleChangeTimeFrame", "TimeFrame", c.frame);
        wxTheApp->ProcessPendingEvents();
        m_chart->OnScrollBar(kScrollThumbTrack, 0);
        m_image = Paint();
        const CChart& series = *m_chart->GetSeries();
        const std::vector<CCandleBB::Band>& bands = bb.GetBands();
        if (c.firstDrawn < 0) {
            EXPECT_TRUE(bands.empty());
            EXPECT_FALSE(Find(CursorAt(static_cast<int>(series.size()) - 1), "BB+1σ"));
            continue;
        }
        ASSERT_FALSE(bands.empty());
        EXPECT_EQ(series[c.firstDrawn].date.ToInt(), bands.front().date.ToInt());
        // The ichimoku overlay's empty columns get no band.
        const int lastBar = static_cast<int>(series.size()) - 1;
        if (m_chart->GetView().LastIndex() > lastBar) {
            EXPECT_EQ(series[lastBar].date.ToInt(), bands.back().date.ToInt());
        }
    }
}

TEST_F(OverlayTest, BollingerCursorValuesListTheSixBands) {
    const CChart bars = ZigzagBars(20240104, 60);
    Show(bars, {&bb});
    double average = 0, deviation = 0;
    ASSERT_EQ(0, CalcIndicator(bars, 1, 30, 5, 0, 0, &average, sizeof average));
    ASSERT_EQ(0, CalcIndicator(bars, 800, 30, 5, 0, 0, &deviation, sizeof deviation));
    ASSERT_GT(deviation, 0);
    const std::vector<CCandleCursorInfo::Value> values = CursorAt(30);
    ASSERT_EQ(std::vector<String>({"BB+1σ", "BB-1σ", "BB+2σ", "BB-2σ", "BB+3σ", "BB-3σ"}),
              Labels(values));
    const double expected[] = {average + deviation,     average - deviation,
                               average + 2 * deviation, average - 2 * deviation,
                               average + 3 * deviation, average - 3 * deviation};
    for (int k = 0; k < 6; ++k)
        EXPECT_DOUBLE_EQ(expected[k], values[k].value) << values[k].label;
    // Before the period is filled there is no band.
    EXPECT_TRUE(CursorAt(3).empty());

    // A flat series has no deviation: the six values are the average.
    Show(BusinessBars(20240104, 60, [](int) { return Bar(CDate(), 500, 510, 490, 500); }), {&bb});
    for (const CCandleCursorInfo::Value& v : CursorAt(30))
        EXPECT_DOUBLE_EQ(500, v.value) << v.label;
}

TEST_F(OverlayTest, NarrowerBandsLieOverWiderOnes) {
    const CChart bars = ZigzagBars(20240104, 100);
    Show(bars, {&bb});
    m_chart->SetBodyWidth(8, false); // room between the candles
    m_image = Paint();
    const std::vector<CCandleBB::Band>& bands = bb.GetBands();
    ASSERT_EQ(96u, bands.size());
    const CCandleBB::Band& a = bands[50];
    const CCandleBB::Band& b = bands[51];
    const int x = (m_chart->DateToX(a.date) + m_chart->DateToX(b.date)) / 2;
    const double average = (a.average + b.average) / 2;
    const double deviation = (a.deviation + b.deviation) / 2;
    ASSERT_GT(deviation * m_chart->GetView().PriceScale(), 12); // each band many pixels wide
    struct Case {
        double sigmas;
        int colour;
    } cases[] = {
        {0, 0xFADCDC}, {1.5, 0xDCDCFA}, {-1.5, 0xDCDCFA}, {2.5, 0xDCFADC}, {-2.5, 0xDCFADC}};
    for (const Case& c : cases)
        EXPECT_EQ(c.colour, PixelRef(m_image, x, m_chart->PriceToY(average + c.sigmas * deviation)))
            << c.sigmas << " sigmas";
    EXPECT_EQ(0xFFFFFF, PixelRef(m_image, x, m_chart->PriceToY(average + 3.5 * deviation)));
}

TEST_F(OverlayTest, IchimokuLinesRunOverTheEmptyColumnsAfterTheLastBar) {
    const CChart bars = RisingBars(20240104, 120);
    ShowAt(bars, {&ichimoku}, 6); // 150 columns: the 120 bars and 25 empty ones from bar 0
    const CCandleChartView& view = m_chart->GetView();
    ASSERT_EQ(0, view.FirstIndex());
    ASSERT_EQ(144, view.LastIndex());
    const std::vector<CCandleIchimoku::Row>& rows = ichimoku.GetRows();
    ASSERT_EQ(145u, rows.size());
    EXPECT_EQ(bars.GetDateAt(144).ToInt(), rows.back().date.ToInt());
    struct Case {
        CCandleIchimoku::Line line;
        int first, last;
    } cases[] = {
        {CCandleIchimoku::kBase, 25, 119},  {CCandleIchimoku::kTurning, 8, 119},
        {CCandleIchimoku::kSpan1, 50, 144}, {CCandleIchimoku::kSpan2, 76, 144},
        {CCandleIchimoku::kLagging, 0, 94},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::make_pair(c.first, c.last),
                  DrawnSpan(rows.size(), [&](size_t i) { return rows[i].values[c.line] != 0; }))
            << "line " << c.line;

    // The cloud is drawn in its colour between the spans over an empty column.
    const CCandleIchimoku::Row& future = rows[135];
    const int y = m_chart->PriceToY(
        (future.values[CCandleIchimoku::kSpan1] + future.values[CCandleIchimoku::kSpan2]) / 2);
    ASSERT_GT(std::abs(m_chart->PriceToY(future.values[CCandleIchimoku::kSpan1]) -
                       m_chart->PriceToY(future.values[CCandleIchimoku::kSpan2])),
              10);
    EXPECT_EQ(0x787878, PixelRef(m_image, ColumnX(135), y));
}

TEST_F(OverlayTest, IchimokuCursorValuesSkipTheMissingLines) {
    const CChart bars = ZigzagBars(20240104, 120);
    ShowAt(bars, {&ichimoku}, 6);
    double lines[5];
    ASSERT_EQ(0, CalcIndicator(bars, 1200, 90, 0, 0, 0, lines, sizeof lines));
    std::vector<CCandleCursorInfo::Value> values = CursorAt(90);
    ASSERT_EQ(std::vector<String>({"基準線", "転換線", "先行ｽﾊﾟﾝ1", "先行ｽﾊﾟﾝ2", "遅行ｽﾊﾟﾝ"}),
              Labels(values));
    for (int k = 0; k < 5; ++k)
        EXPECT_DOUBLE_EQ(lines[k], values[k].value) << values[k].label;
    // An empty column has only the leading spans; a bar before the 26th no base line.
    EXPECT_EQ(std::vector<String>({"先行ｽﾊﾟﾝ1", "先行ｽﾊﾟﾝ2"}), Labels(CursorAtColumn(130)));
    EXPECT_EQ(std::vector<String>({"転換線", "遅行ｽﾊﾟﾝ"}), Labels(CursorAt(10)));
}

TEST_F(OverlayTest, ParabolicDotsFollowOneWalkFromThirtyBarsBeforeTheView) {
    const CChart bars = ZigzagBars(20200106, 400);
    struct Case {
        int firstIndex;
        int bar; // a visible bar whose calculator walk starts where the overlay's does
    } cases[] = {
        {0, 0},
        {0, 99}, // both walks start at bar 0
        {20, 60},
        {130, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.firstIndex << ", bar " << c.bar);
        ShowAt(bars, {&sar}, 4, c.firstIndex);
        ASSERT_EQ(c.firstIndex, m_chart->GetView().FirstIndex());
        const std::vector<CCandleSAR::Dot>& dots = sar.GetDots();
        ASSERT_EQ(100u, dots.size());
        EXPECT_EQ(bars[c.firstIndex].date.ToInt(), dots.front().date.ToInt());
        const CCandleSAR::Dot& dot = dots[c.bar - c.firstIndex];
        ASSERT_EQ(bars[c.bar].date.ToInt(), dot.date.ToInt());
        EXPECT_DOUBLE_EQ(CalcParabolicSAR(bars, c.bar, nullptr), dot.sar);
    }
    // A view from bar 0 starts on a falling trend at the first bar's high.
    ShowAt(bars, {&sar}, 4, 0);
    EXPECT_EQ(bars[0].high, sar.GetDots().front().sar);

    // A steep steady fall never reverses, so every dot still shows where its
    // walk began: 30 bars before the view, not 100 before the bar.
    const CChart falling = BusinessBars(20200106, 300, [](int i) {
        const double close = 10000 - 10 * i;
        return Bar(CDate(), close, close + 1, close - 1, close);
    });
    ShowAt(falling, {&sar}, 4, 130);
    const CChart fromLead(falling.begin() + 100, falling.end());
    const std::vector<CCandleSAR::Dot>& dots = sar.GetDots();
    for (int k = 130; k < 200; ++k)
        EXPECT_DOUBLE_EQ(CalcParabolicSAR(fromLead, k - 100, nullptr), dots[k - 130].sar) << k;
    EXPECT_NE(CalcParabolicSAR(falling, 130, nullptr), dots.front().sar);
}

TEST_F(OverlayTest, ParabolicDotsAreDrawnOnBarsOnlyAndListedAtTheCursor) {
    ChartSection().Set("CR_SAR", 0x00C000);
    const CChart bars = ZigzagBars(20240104, 60);
    Show(bars, {&sar, &ichimoku});
    ASSERT_GT(m_chart->GetView().LastIndex(), 59);
    const std::vector<CCandleSAR::Dot>& dots = sar.GetDots();
    ASSERT_FALSE(dots.empty());
    EXPECT_EQ(bars[59].date.ToInt(), dots.back().date.ToInt());

    const CCandleSAR::Dot& dot = dots[dots.size() - 10];
    EXPECT_TRUE(ColourNear(m_chart->DateToX(dot.date) - 1, m_chart->PriceToY(dot.sar), 0x00C000));
    EXPECT_EQ(dot.sar, Find(CursorAt(50), "ﾊﾟﾗﾎﾞﾘｯｸ"));
    EXPECT_FALSE(Find(CursorAtColumn(70), "ﾊﾟﾗﾎﾞﾘｯｸ"));
}

TEST_F(OverlayTest, AllOverlaysTogetherAddTheirValuesInCursorOrder) {
    const CChart bars = ZigzagBars(20240104, 200);
    // Switched on against their cursor order: the paint sorts them.
    Show(bars, {&sar, &CCandleHighLow::GetInstance(), &ichimoku, &bb,
                &CCandleTrendLine::GetInstance(), &ma});
    EXPECT_EQ(225 - 100, m_chart->GetScrollMaximum()); // the ichimoku's 25 columns
    const std::vector<String> expected = {"移平 (5日)", "移平 (25日)", "移平 (75日)", "BB+1σ",
                                          "BB-1σ",      "BB+2σ",       "BB-2σ",       "BB+3σ",
                                          "BB-3σ",      "基準線",      "転換線",      "先行ｽﾊﾟﾝ1",
                                          "先行ｽﾊﾟﾝ2",  "遅行ｽﾊﾟﾝ",    "ﾊﾟﾗﾎﾞﾘｯｸ"};
    EXPECT_EQ(expected, Labels(CursorAt(150)));

    // Switched off, an overlay adds nothing and takes its columns with it.
    m_chart->RemovePlugin(&ichimoku);
    m_chart->UpdateView(false);
    Paint();
    EXPECT_EQ(100, m_chart->GetScrollMaximum());
    EXPECT_EQ(15u - 5, CursorAt(150).size());
}

} // namespace
