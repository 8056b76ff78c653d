// The volume, volume-ratio and MACD panes: when the volume panes exist, the
// volume bars and their gaps, the ratio's fixed grid, the MACD's symmetric
// range, and each pane's legend, first drawn bar and cursor values.
#include "PaneFixture.h"

#include "chart/CandleMACD.h"
#include "chart/CandleOscillator.h"
#include "chart/CandleVR.h"
#include "chart/CandleVolume.h"

namespace {

constexpr int kVolumeColour = 46080;

CChart WithVolumes(CChart bars, const std::function<double(int)>& volume) {
    for (size_t i = 0; i < bars.size(); ++i)
        bars[i].volume = volume(static_cast<int>(i));
    return bars;
}

TEST_F(PaneTest, VolumePanesExistOnlyForSeriesWithVolumes) {
    struct Case {
        double firstVolume, lastVolume;
        bool hasData;
    } cases[] = {{0, 0, false}, {0, 500, true}, {500, 0, true}, {500, 500, true}};
    CCandleVolume& volume = CCandleVolume::GetInstance();
    CCandleVR& vr = CCandleVR::GetInstance();
    CCandleOscillator& rsi = CCandleOscillator::GetInstance(OscillatorKind::kRSI);
    Show(ZigzagBars(20240104, 40), {&volume, &vr, &rsi});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstVolume << " " << c.lastVolume);
        // The bars between do not count.
        WritePrices("1301", WithVolumes(ZigzagBars(20240104, 40), [&](int i) {
                        return i == 0 ? c.firstVolume : i == 39 ? c.lastVolume : 700;
                    }));
        m_chart->UpdateView(true);
        Paint();
        EXPECT_EQ(c.hasData, volume.HasOwnPane());
        EXPECT_EQ(c.hasData, vr.HasOwnPane());
        // Without them the RSI pane is the first under the price pane.
        const bool rsiFirst = rsi.GetPaneRect().top == m_chart->GetView().Layout().priceBottom + 5;
        EXPECT_EQ(!c.hasData, rsiFirst);
    }
}

TEST_F(PaneTest, VolumeBarsAreCentredOnTheirCandlesWithGapsForNoVolume) {
    struct Case {
        int zoom;
        int bars;
        int halfWidth;
        bool lastAlone; // one bar with volume: a shape of one part
    } cases[] = {{4, 100, 3, false}, {15, 400, 1, false}, {4, 100, 3, true}};
    CCandleVolume& volume = CCandleVolume::GetInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << (c.lastAlone ? " last alone" : ""));
        // Every other bar (or only the last) has no volume, the last one has the most.
        Show(WithVolumes(
                 ZigzagBars(20200106, c.bars),
                 [&](int i) { return (c.lastAlone ? i == c.bars - 1 : i % 2) ? 100 * i : 0; }),
             {&volume});
        m_chart->SetBarWidth(c.zoom, false);
        m_image = Paint();
        const int last = c.bars - 1;
        EXPECT_EQ(0, volume.GetRoundedMin());
        EXPECT_GE(volume.GetRoundedMax(), 100.0 * last);
        EXPECT_LT(volume.GetRoundedMax() - volume.GetStep(), 100.0 * last);
        EXPECT_TRUE(volume.GetLegend().empty());

        const int x = BarX(last);
        const int y = volume.GetPaneRect().bottom - 2;
        for (int dx = -c.halfWidth; dx <= c.halfWidth; ++dx)
            EXPECT_EQ(kVolumeColour, PixelRef(m_image, x + dx, y)) << dx;
        EXPECT_NE(kVolumeColour, PixelRef(m_image, x - c.halfWidth - 1, y));
        EXPECT_NE(kVolumeColour, PixelRef(m_image, x + c.halfWidth + 1, y));
        // The bar reaches up to its volume.
        EXPECT_EQ(kVolumeColour, PixelRef(m_image, x, volume.ValueToY(100.0 * last) + 1));
        EXPECT_NE(kVolumeColour, PixelRef(m_image, BarX(last - 1), y));

        // The cursor shows a volume of 0 too.
        EXPECT_EQ(0, Find(CursorAt(last - 1), "出来高"));
        EXPECT_EQ(100.0 * last, Find(CursorAt(last), "出来高"));
    }
}

TEST_F(PaneTest, VolumeRatioSpansAFixedRangeFromItsFirstBar) {
    ChartSection().Set("IndicatorHeight", 0.09); // 513 * 0.09: a pane 46 pixels high
    CCandleVR& vr = CCandleVR::GetInstance();
    Show(ZigzagBars(20240104, 60), {&vr});
    ASSERT_EQ(46, vr.GetPaneRect().bottom - vr.GetPaneRect().top);
    EXPECT_EQ(std::vector<String>{"ﾎﾞﾘｭｰﾑﾚｼｵ (14日)"}, LegendTexts(vr));
    EXPECT_EQ((std::vector<double>{0, 50, 100}), AxisValues(vr));
    EXPECT_EQ(14, FirstDrawn(vr, 0));
    EXPECT_FALSE(Find(CursorAt(13), "ﾎﾞﾘｭｰﾑﾚｼｵ (14日)"));
    EXPECT_EQ(vr.GetLines()[0].values[14], Find(CursorAt(14), "ﾎﾞﾘｭｰﾑﾚｼｵ (14日)"));

    ChartSection().Set("VR_Day", 5);
    Repaint();
    EXPECT_EQ(std::vector<String>{"ﾎﾞﾘｭｰﾑﾚｼｵ (5日)"}, LegendTexts(vr));
    EXPECT_EQ(5, FirstDrawn(vr, 0));
    EXPECT_TRUE(Find(CursorAt(5), "ﾎﾞﾘｭｰﾑﾚｼｵ (5日)"));
}

TEST_F(PaneTest, MACDLinesLegendAndCursorFollowTheSettings) {
    struct Case {
        std::vector<std::pair<const char*, int>> settings;
        std::vector<String> legend;
        int macdFirst, signalFirst;
    } cases[] = {
        // The MACD needs 30 bars before the long average's seed; the signal
        // its own period of MACD values before that.
        {{}, {"MACD (5-20日)", "MACD-S (9日)"}, 49, 88},
        {{{"MACDS_Day", 5}}, {"MACD (5-20日)", "MACD-S (5日)"}, 49, 84},
        {{{"MACD_Day_Short", 3}, {"MACD_Day_Long", 10}}, {"MACD (3-10日)", "MACD-S (9日)"}, 39, 78},
    };
    CCandleMACD& macd = CCandleMACD::GetInstance();
    Show(ZigzagBars(20240104, 100), {&macd});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend[1]);
        for (const auto& [key, value] : c.settings)
            ChartSection().Set(key, value);
        Repaint();
        EXPECT_EQ(c.legend, LegendTexts(macd));
        EXPECT_EQ(c.macdFirst, FirstDrawn(macd, 0));
        EXPECT_EQ(c.signalFirst, FirstDrawn(macd, 1));
        EXPECT_TRUE(CursorAt(c.macdFirst - 1).empty());
        const auto cursor = CursorAt(c.signalFirst);
        ASSERT_EQ(2u, cursor.size());
        EXPECT_EQ(c.legend[0], cursor[0].label);
        EXPECT_DOUBLE_EQ(macd.GetLines()[0].values[c.signalFirst], cursor[0].value);
        EXPECT_EQ(c.legend[1], cursor[1].label);
        EXPECT_DOUBLE_EQ(macd.GetLines()[1].values[c.signalFirst], cursor[1].value);
        CSettingsDocument::GetInstance().GetSection("CandleChart") = CVariantMap();
    }
}

TEST_F(PaneTest, MACDRangeIsSymmetricAroundZero) {
    struct Case {
        const char* name;
        CChart bars;
        bool hasValues;
    } cases[] = {
        {"moving", ZigzagBars(20240104, 100), true},
        // Closes that never move: every MACD value is 0, and the pane takes
        // the step of an empty range instead of a step of 0.
        {"flat", BusinessBars(20240104, 100, [](int) { return Bar(CDate(), 500, 500, 500, 500); }),
         false},
        // Too few bars for any MACD value.
        {"short", ZigzagBars(20240104, 40), false},
    };
    CCandleMACD& macd = CCandleMACD::GetInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Show(c.bars, {&macd});
        const CCandleValuePane::Values& values = macd.GetLines()[0].values;
        const double largest = std::max(std::fabs(CCandleValuePane::MinOf(values, 0)),
                                        CCandleValuePane::MaxOf(values, 0));
        const double step = c.hasValues ? largest : 10000;
        EXPECT_GT(step, 0);
        EXPECT_EQ(step, macd.GetStep());
        EXPECT_EQ((std::vector<double>{-step, 0, step}), AxisValues(macd));
        EXPECT_EQ(-step, macd.GetRoundedMin());
    }
}

} // namespace

namespace {

// A short chart with the volume pane under it: the price labels stand apart
// from one another and from the volume pane's labels.
TEST_F(PaneTest, PriceLabelsInAShortChartStandApart) {
    for (const int height : {230, 300}) {
        SCOPED_TRACE(height);
        m_chart->SetClientSize(kWidth, height);
        m_chart->OnSize(kWidth, height);
        m_chart->RemovePlugin(&CCandleVolume::GetInstance());
        Show(BusinessBars(20240104, 120,
                          [](int i) {
                              const double close = 38000 + 15 * i + (i * 37 % 23) * 10;
                              CDayRecord bar = Bar(CDate(), close, close + 90, close - 90, close);
                              bar.volume = 2e8 + (i * 53 % 17) * 1e7;
                              return bar;
                          }),
             {&CCandleVolume::GetInstance()});
        const CPaneLayout& layout = m_chart->GetView().Layout();
        const int right = m_chart->DateToX(m_chart->GetView().EndDate());
        const CRect& volume = CCandleVolume::GetInstance().GetPaneRect();
        m_image = m_image.GetSubImage(wxRect(0, 0, kWidth, height));
        // The label column from the title's foot to the volume pane's bottom.
        const std::vector<std::pair<int, int>> rows =
            TextRows(right + 5, right + 70, kPriceTop - 10, volume.bottom);
        const int priceLabels = static_cast<int>(m_chart->GetView().PriceLines().size());
        ASSERT_GE(rows.size(), 4u);
        int inPricePane = 0;
        for (const auto& [first, last] : rows) {
            SCOPED_TRACE(testing::Message() << first << "-" << last);
            EXPECT_LE(last - first, 12); // one label's glyphs, not two run together
            inPricePane += last <= layout.priceBottom;
        }
        EXPECT_GE(inPricePane, 3);
        EXPECT_LE(inPricePane, priceLabels);
    }
}

} // namespace
