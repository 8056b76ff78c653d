// The six oscillator panes: legends and cursor labels by time frame and
// settings, the first bar each line draws, the cursor values, and the fixed
// ranges with their grids.
#include "PaneFixture.h"

#include "chart/CandleDMI.h"
#include "chart/CandleOscillator.h"

namespace {

// Tests rely on repeated calls with one kind yielding the same pane: the axis-label test picks out
// the deviation pane by comparing addresses, and settings or rects applied to a pane carry into
// later uses of that kind within a test.
CCandleOscillator& Pane(OscillatorKind kind) {
    return CCandleOscillator::GetInstance(kind);
}

// All six panes share one 90-bar daily chart with no settings, so each shows its default period.
// Most lines first draw at period minus one: a 9-bar RCI starts at bar 8, the ninth bar. RSI and
// the psychological line start at the period itself: a 9-bar RSI starts at bar 9.
TEST_F(PaneTest, OscillatorsOnADailyChartWithoutSettings) {
    struct Line {
        const char* cursorLabel;
        int firstDrawn;
    };
    struct Case {
        OscillatorKind kind;
        std::vector<String> legend;
        std::vector<Line> lines;
    } cases[] = {
        {OscillatorKind::kRSI, {"RSI (9日)"}, {{"RSI (9日)", 9}}},
        {OscillatorKind::kRCI, {"RCI (9日)", "RCI (13日)"}, {{"RCI (9日)", 8}, {"RCI (13日)", 12}}},
        {OscillatorKind::kSTC,
         {"ｽﾄｷｬｽﾃｨｸｽ (5日)", "%K", "%D", "%SD"},
         {{"STC %K", 4}, {"STC %D", 6}, {"STC %SD", 8}}},
        {OscillatorKind::kWR, {"ｳｨﾘｱﾑｽﾞ%R (5日)"}, {{"ｳｨﾘｱﾑｽﾞ%R (5日)", 4}}},
        {OscillatorKind::kPsyco, {"ｻｲｺﾛｼﾞｶﾙ (12日)"}, {{"ｻｲｺﾛｼﾞｶﾙ (12日)", 12}}},
        {OscillatorKind::kKairi, {"乖離率 (25日)"}, {{"乖離率 (25日)", 24}}},
    };
    std::vector<CCandlePlugin*> panes;
    for (const Case& c : cases)
        panes.push_back(&Pane(c.kind));
    Show(ZigzagBars(20240104, 90), panes);
    // With the view starting at bar 0, series indices, cursor bars and indices into each line's
    // values coincide, so `firstDrawn` and 60 can serve as all three.
    ASSERT_EQ(0, m_chart->GetView().FirstIndex());

    for (const Case& c : cases) {
        const CCandleOscillator& pane = Pane(c.kind);
        SCOPED_TRACE(pane.GetName());
        EXPECT_EQ(c.legend, LegendTexts(pane));
        ASSERT_EQ(c.lines.size(), pane.GetLines().size());
        for (size_t n = 0; n < c.lines.size(); ++n) {
            const Line& line = c.lines[n];
            SCOPED_TRACE(line.cursorLabel);
            EXPECT_EQ(line.firstDrawn, FirstDrawn(pane, n));
            // The cursor shows what the line draws, from its first bar on.
            EXPECT_FALSE(Find(CursorAt(line.firstDrawn - 1), line.cursorLabel));
            // Bar 60 lies past the longest default period (25), so every line has a value there as
            // well as at its first bar.
            for (int bar : {line.firstDrawn, 60}) {
                const std::optional<double> value = Find(CursorAt(bar), line.cursorLabel);
                ASSERT_TRUE(value);
                EXPECT_DOUBLE_EQ(pane.GetLines()[n].values[bar], *value);
            }
        }
    }
}

TEST_F(PaneTest, OscillatorLinesStartAtTheirFirstBarInTheirColours) {
    // The colours are set before `Show`, so the first paint already uses them.
    ChartSection().Set("CR_RSI", 0x0000FF);
    ChartSection().Set("CR_RCI_Short", 0x00FF00);
    ChartSection().Set("CR_RCI_Long", 0xFF0000);
    CCandleOscillator& rsi = Pane(OscillatorKind::kRSI);
    CCandleOscillator& rci = Pane(OscillatorKind::kRCI);
    // The narrowest zoom shows all 25 bars, their first ones clear of the legend.
    Show(ZigzagBars(20240104, 25), {&rsi, &rci});
    m_chart->SetBarWidth(1, false);
    m_image = Paint();
    struct Case {
        const CCandleOscillator& pane;
        int colour;
        int firstDrawn;
    } cases[] = {{rsi, 0x0000FF, 9}, {rci, 0x00FF00, 8}, {rci, 0xFF0000, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstDrawn);
        // Precondition: the bar before the first drawn one lies over 150 pixels right of the
        // pane's edge, so legend text cannot supply the colour found in the columns checked next.
        ASSERT_GT(BarX(c.firstDrawn - 1), c.pane.GetPaneRect().left + 150);
        // Two pixels left of the first drawn bar the colour is absent and one pixel right it is
        // present, so the line starts at that bar; `BarX(24) - 1` checks it still reaches the last
        // of the 25 bars.
        EXPECT_FALSE(ColumnHasColour(c.pane, BarX(c.firstDrawn) - 2, c.colour));
        EXPECT_TRUE(ColumnHasColour(c.pane, BarX(c.firstDrawn) + 1, c.colour));
        EXPECT_TRUE(ColumnHasColour(c.pane, BarX(24) - 1, c.colour));
    }
}

// Only the key for the current frame counts: with `RSI_Week` 7 and `RSI_Day` 3 on the weekly chart
// the legend shows 7. `RCI_Month_Long` 20 changes only the long line, leaving the short one at 9.
TEST_F(PaneTest, OscillatorPeriodsFollowTheTimeFrameAndTheSettings) {
    struct Case {
        const char* timeFrame;
        std::vector<std::pair<const char*, int>> settings;
        OscillatorKind kind;
        std::vector<String> legend;
    } cases[] = {
        {"Week", {}, OscillatorKind::kRSI, {"RSI (10週)"}},
        {"Week", {}, OscillatorKind::kKairi, {"乖離率 (13週)"}},
        {"Month", {}, OscillatorKind::kRSI, {"RSI (12月)"}},
        {"Week", {{"RSI_Week", 7}, {"RSI_Day", 3}}, OscillatorKind::kRSI, {"RSI (7週)"}},
        {"Month", {{"RCI_Month_Long", 20}}, OscillatorKind::kRCI, {"RCI (9月)", "RCI (20月)"}},
        {"Day", {{"STC_Day", 8}}, OscillatorKind::kSTC, {"ｽﾄｷｬｽﾃｨｸｽ (8日)", "%K", "%D", "%SD"}},
        // The psychological line reads the keys the settings dialog offers,
        // then the older spelling.
        {"Day", {{"Psyco_Day", 6}}, OscillatorKind::kPsyco, {"ｻｲｺﾛｼﾞｶﾙ (6日)"}},
        {"Day", {{"Psyco_Day", 6}, {"Psycho_Day", 8}}, OscillatorKind::kPsyco, {"ｻｲｺﾛｼﾞｶﾙ (8日)"}},
    };
    // 400 daily bars give the weekly and monthly frames bars to draw.
    WritePrices("1301", ZigzagBars(20200106, 400));
    ShowBrand("1301");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.timeFrame << " " << c.legend[0]);
        // The section is emptied per case so keys set by an earlier case do not reach this one.
        CSettingsDocument::GetInstance().GetSection("CandleChart") = CVariantMap();
        for (const auto& [key, value] : c.settings)
            ChartSection().Set(key, value);
        m_chart->AddPlugin(&Pane(c.kind));
        // The time-frame change arrives as a message, so pending events are processed before the
        // repaint and the legend read.
        Send("CandleChangeTimeFrame", "TimeFrame", c.timeFrame);
        wxTheApp->ProcessPendingEvents();
        Repaint();
        EXPECT_EQ(c.legend, LegendTexts(Pane(c.kind)));
        // Removing the pane leaves the chart without it before the next case adds its own.
        m_chart->RemovePlugin(&Pane(c.kind));
    }
}

TEST_F(PaneTest, PsychologicalLineColourPrefersTheDialogsKey) {
    CCandleOscillator& psyco = Pane(OscillatorKind::kPsyco);
    ChartSection().Set("CR_Psyco", 0x00FF00);
    Show(ZigzagBars(20240104, 90), {&psyco});
    EXPECT_EQ(0x00FF00, psyco.GetLines()[0].colour);
    // Once both keys are set, the value under `CR_Psycho` is what the line and its legend entry
    // take after the repaint.
    ChartSection().Set("CR_Psycho", 0x0000FF);
    Repaint();
    EXPECT_EQ(0x0000FF, psyco.GetLines()[0].colour);
    EXPECT_EQ(0x0000FF, psyco.GetLegend()[0].colour);
}

// Each pane is sized to the case's height, its range and grid are built, and its axis labels
// compared. RSI gets only 0 and 100 at 30 pixels, adds 50 at 40 and quarters at 60. RCI spans -100
// to 100 and needs 120 pixels for steps of 25. The deviation pane keeps the same six labels at 30
// and at 200 pixels.
TEST_F(PaneTest, OscillatorGridsAreFixedByKindAndPaneHeight) {
    struct Case {
        OscillatorKind kind;
        int height;
        std::vector<double> labels;
    } cases[] = {
        {OscillatorKind::kRSI, 30, {0, 100}},
        {OscillatorKind::kRSI, 40, {0, 50, 100}},
        {OscillatorKind::kRSI, 60, {0, 25, 50, 75, 100}},
        {OscillatorKind::kSTC, 59, {0, 50, 100}},
        {OscillatorKind::kWR, 36, {0, 50, 100}},
        {OscillatorKind::kPsyco, 35, {0, 100}},
        {OscillatorKind::kRCI, 70, {-100, 0, 100}},
        {OscillatorKind::kRCI, 100, {-100, -50, 0, 50, 100}},
        {OscillatorKind::kRCI, 120, {-100, -75, -50, -25, 0, 25, 50, 75, 100}},
        // The deviation grid counts from its minimum: no line at 0.
        {OscillatorKind::kKairi, 30, {-25, -15, -5, 5, 15, 25}},
        {OscillatorKind::kKairi, 200, {-25, -15, -5, 5, 15, 25}},
    };
    for (const Case& c : cases) {
        CCandleOscillator& pane = Pane(c.kind);
        SCOPED_TRACE(testing::Message() << pane.GetName() << " " << c.height);
        // The rect runs from y 100 to 100 plus the case height, so the pane is exactly that many
        // pixels tall.
        pane.SetPaneRect({20, 100, 700, 100 + c.height});
        // Range, step and adjusted range are computed in this order before the labels are read.
        pane.CalcRange();
        pane.CalcStep();
        pane.AdjustRange();
        EXPECT_EQ(c.labels, AxisValues(pane));
    }
}

// Every label of a pane's axis shows apart from the others, the edge ones
// included, in panes of the height the chart gives them.
TEST_F(PaneTest, OscillatorAxisLabelsAllShowInsideTheirPanes) {
    const std::vector<CCandlePlugin*> panes = {
        &Pane(OscillatorKind::kRSI), &Pane(OscillatorKind::kRCI), &Pane(OscillatorKind::kKairi)};
    for (double share : {0.15, 0.2}) {
        // The share is written first, then the panes are removed and shown again so their heights
        // follow it.
        ChartSection().Set("IndicatorHeight", share);
        for (CCandlePlugin* pane : panes)
            m_chart->RemovePlugin(pane);
        Show(ZigzagBars(20240104, 90), panes);
        for (CCandlePlugin* plugin : panes) {
            const auto& pane = static_cast<const CCandleOscillator&>(*plugin);
            // Six deviation labels need more than the smallest pane.
            if (&pane == &Pane(OscillatorKind::kKairi) && share < 0.2) continue;
            const CRect& rect = pane.GetPaneRect();
            SCOPED_TRACE(testing::Message() << pane.GetName() << " " << rect.bottom - rect.top);
            // Rows of text are sought 5 to 70 pixels right of the pane, from just below its top to
            // its bottom, and their count must equal the number of axis labels.
            const std::vector<std::pair<int, int>> rows =
                TextRows(rect.right + 5, rect.right + 70, rect.top + 1, rect.bottom);
            EXPECT_EQ(AxisValues(pane).size(), rows.size()) << testing::PrintToString(rows);
            // The lowest label whole above the pane's bottom edge.
            if (!rows.empty()) EXPECT_LT(rows.back().second, rect.bottom);
        }
    }
}

// Four legend rows do not fit a short pane at the font's height: the rows
// that would pass the pane's foot stand in a second column, whole.
TEST_F(PaneTest, FourLegendRowsFitTheirPane) {
    // Both panes must end up with exactly four legend rows, as the assertion below requires.
    CCandleIndicator* panes[] = {&CCandleDMI::GetInstance(), &Pane(OscillatorKind::kSTC)};
    for (double share : {0.15, 0.3}) {
        ChartSection().Set("IndicatorHeight", share);
        for (CCandlePlugin* pane : panes)
            m_chart->RemovePlugin(pane);
        Show(ZigzagBars(20240104, 90), {panes[0], panes[1]});
        for (const CCandleIndicator* pane : panes) {
            const CRect& rect = pane->GetPaneRect();
            SCOPED_TRACE(testing::Message() << pane->GetName() << " " << rect.bottom - rect.top);
            const std::vector<CRect>& rows = pane->GetLegendRects();
            ASSERT_EQ(4u, rows.size());
            for (size_t i = 0; i < rows.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_GE(rows[i].top, rect.top);
                // A row may reach one pixel past the pane's bottom edge but no further.
                EXPECT_LE(rows[i].bottom, rect.bottom + 1);
                // Two rects intersect when each starts before the other ends on both axes; no
                // earlier row may intersect row `i`.
                for (size_t k = 0; k < i; ++k)
                    EXPECT_FALSE(rows[i].left < rows[k].right && rows[k].left < rows[i].right &&
                                 rows[i].top < rows[k].bottom && rows[k].top < rows[i].bottom);
                // The entry's text shows in its row.
                EXPECT_FALSE(
                    TextRows(rows[i].left, rows[i].left + 40, rows[i].top, rows[i].bottom - 1)
                        .empty());
            }
        }
    }
}

TEST_F(PaneTest, AnRCIPeriodBelowTwoDrawsNoLine) {
    // With the short period set to 1, that line has no first drawn bar (-1) and no cursor entry.
    // The long line keeps its 13-bar default, first drawn at 12 and listed at bar 50.
    ChartSection().Set("RCI_Day_Short", 1);
    CCandleOscillator& rci = Pane(OscillatorKind::kRCI);
    Show(ZigzagBars(20240104, 90), {&rci});
    EXPECT_EQ(-1, FirstDrawn(rci, 0));
    EXPECT_EQ(12, FirstDrawn(rci, 1));
    EXPECT_FALSE(Find(CursorAt(50), "RCI (1日)"));
    EXPECT_TRUE(Find(CursorAt(50), "RCI (13日)"));
}

} // namespace
