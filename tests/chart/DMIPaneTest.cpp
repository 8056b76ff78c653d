// The DMI pane: legend, first drawn bars and cursor values, and the rows it
// keeps: reused while nothing changes, recomputed for a new view, a new
// period or a reloaded series.
#include "PaneFixture.h"

#include "chart/CandleDMI.h"
#include "engine/Indicator.h"

namespace {

class DMIPaneTest : public PaneTest {
protected:
    CCandleDMI& m_dmi = CCandleDMI::GetInstance();
};

TEST_F(DMIPaneTest, LinesStartWhereTheirValuesExistAndTheCursorShowsThem) {
    Show(ZigzagBars(20240104, 100), {&m_dmi});
    EXPECT_EQ((std::vector<String>{"DMI (14日)", "+DI", "-DI", "ADX"}), LegendTexts(m_dmi));
    EXPECT_EQ((std::vector<double>{0, 25, 50, 75, 100}), AxisValues(m_dmi));
    // A DX needs a period of bars before it, an ADX a period of DX values.
    EXPECT_EQ(14, FirstDrawn(m_dmi, 0));
    EXPECT_EQ(14, FirstDrawn(m_dmi, 1));
    EXPECT_EQ(27, FirstDrawn(m_dmi, 2));

    struct Case {
        int bar;
        std::vector<const char*> labels;
    } cases[] = {
        {13, {}},
        {14, {"DMI +DI", "DMI -DI"}},
        {26, {"DMI +DI", "DMI -DI"}},
        {27, {"DMI +DI", "DMI -DI", "DMI ADX"}},
        {99, {"DMI +DI", "DMI -DI", "DMI ADX"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        const auto cursor = CursorAt(c.bar);
        ASSERT_EQ(c.labels.size(), cursor.size());
        for (size_t n = 0; n < c.labels.size(); ++n) {
            EXPECT_EQ(c.labels[n], cursor[n].label);
            EXPECT_DOUBLE_EQ(m_dmi.GetLines()[n].values[c.bar], cursor[n].value);
        }
    }
}

TEST_F(DMIPaneTest, ASeriesTooShortForTheADXKeepsGridAndLegend) {
    Show(ZigzagBars(20240104, 20), {&m_dmi});
    EXPECT_EQ(4u, m_dmi.GetLegend().size());
    EXPECT_EQ(14, FirstDrawn(m_dmi, 0));
    EXPECT_EQ(-1, FirstDrawn(m_dmi, 2));
    EXPECT_FALSE(Find(CursorAt(19), "DMI ADX"));
    EXPECT_TRUE(Find(CursorAt(19), "DMI +DI"));
}

TEST_F(DMIPaneTest, RowsAreReusedUntilTheViewOrThePeriodChanges) {
    Show(ZigzagBars(20240104, 150), {&m_dmi});
    ASSERT_EQ(50, m_chart->GetView().FirstIndex());
    const int computed = m_dmi.GetComputeCount();
    Repaint();
    CursorAt(60);
    CursorAt(70);
    EXPECT_EQ(computed, m_dmi.GetComputeCount());

    m_chart->OnScrollBar(kScrollLineUp, 0);
    m_image = Paint();
    EXPECT_EQ(computed + 1, m_dmi.GetComputeCount());
    EXPECT_EQ((*m_chart->GetSeries())[49].date.ToInt(), m_dmi.GetRows().front().date.ToInt());

    ChartSection().Set("DMI_Day", 10);
    Repaint();
    EXPECT_EQ(computed + 2, m_dmi.GetComputeCount());
    EXPECT_EQ("DMI (10日)", m_dmi.GetLegend()[0].label);
    double di[2];
    ASSERT_EQ(0, CalcIndicator(*m_chart->GetSeries(), 1001, 60, 10, 0, 0, di, sizeof di));
    EXPECT_EQ(di[0], m_dmi.GetRows()[60 - 49].plusDi);
}

TEST_F(DMIPaneTest, AReloadedSeriesNeverShowsTheRowsOfTheOldOne) {
    // The same dates and bar count, other prices.
    const CChart before = ZigzagBars(20240104, 100);
    CChart after = before;
    for (CDayRecord& bar : after) {
        bar.high += bar.date.day % 7;
        bar.low -= bar.date.day % 5;
    }
    Show(before, {&m_dmi});
    const std::vector<CCandleDMI::Row> old = m_dmi.GetRows();
    auto plusDi = [&](int index) {
        double di[2] = {-1, -1};
        CalcIndicator(*m_chart->GetSeries(), 1001, index, 14, 0, 0, di, sizeof di);
        return di[0];
    };

    // The mouse meets the reloaded series before any repaint.
    WritePrices("1301", after);
    const std::optional<double> atCursor = Find(CursorAt(50), "DMI +DI");
    ASSERT_TRUE(atCursor);
    EXPECT_EQ(plusDi(50), *atCursor);
    EXPECT_NE(old[50].plusDi, *atCursor);

    m_chart->UpdateView(true);
    m_image = Paint();
    for (int i : {20, 50, 99})
        EXPECT_EQ(plusDi(i), m_dmi.GetRows()[i].plusDi) << i;
}

TEST_F(DMIPaneTest, ASeriesReloadedShorterThanTheViewGivesNoRows) {
    const CChart long_ = ZigzagBars(20240104, 150);
    Show(long_, {&m_dmi});
    ASSERT_EQ(50, m_chart->GetView().FirstIndex());
    // Bars 45 to 60 only: the old view starts past the new series' end, yet
    // the bar under the mouse is one of its bars.
    WritePrices("1301", CChart(long_.begin() + 45, long_.begin() + 61));
    EXPECT_TRUE(CursorAt(55).empty());
    EXPECT_EQ(16u, m_chart->GetSeries()->size());
    EXPECT_TRUE(m_dmi.GetRows().empty());
}

} // namespace
