// The plug-in interfaces as the chart uses them: attaching, pane layout,
// extra columns, draw and cursor order, values added on a mouse move, and
// the indicator pane's range, step, scale, grid and value under the mouse.
#include "chart/CandleIndicator.h"
#include "chart/ChartDrawing.h"

#include "ChartFixture.h"

#include <limits>

#include <wx/dc.h>

namespace {

// An overlay that records what the chart asks of it.
class TestOverlay : public CCandlePlugin {
public:
    TestOverlay(const char* name, int drawOrder, int cursorOrder, std::vector<String>* log,
                int extra = 0)
        : m_name(name), m_drawOrder(drawOrder), m_cursorOrder(cursorOrder), m_log(log),
          m_extra(extra) {}
    const char* GetName() const override { return m_name; }
    int GetDrawOrder() const override { return m_drawOrder; }
    int GetCursorOrder() const override { return m_cursorOrder; }
    int GetExtraBars() const override { return m_extra; }
    void Draw(wxDC&) override { m_log->push_back(String("draw ") + m_name); }
    void DrawCursor(wxDC&, const CCandleCursorInfo&) override {
        m_log->push_back(String("cursor ") + m_name);
    }
    void OnCursorMove(wxWindow*, CCandleCursorInfo& cursor, const CCandleCursorInfo&) override {
        cursor.AddValue(m_name, m_drawOrder);
    }

private:
    const char* m_name;
    int m_drawOrder;
    int m_cursorOrder;
    std::vector<String>* m_log;
    int m_extra;
};

// A pane whose values run from `minimum` to `maximum`; it draws one line
// at `mark` and adds the bar index as its cursor value.
class TestPane : public CCandleIndicator {
public:
    TestPane(int drawOrder, double minimum, double maximum)
        : m_drawOrder(drawOrder), m_low(minimum), m_high(maximum) {}
    const char* GetName() const override { return "pane"; }
    int GetDrawOrder() const override { return m_drawOrder; }
    void CalcRange() override {
        m_minimum = m_low;
        m_maximum = m_high;
    }
    void Calculate() override { AddLegend("TEST", 0x00FF00); }
    void DrawLines(wxDC& dc) override {
        dc.SetPen(wxPen(wxColour(0, 0xAA, 0xFF)));
        dc.DrawLine(m_pane.left, ValueToY(mark), m_pane.right, ValueToY(mark));
    }
    void AddCursorValues(int barIndex, CCandleCursorInfo& cursor) override {
        cursor.AddValue("index", barIndex);
    }
    double mark = 0;

private:
    int m_drawOrder;
    double m_low;
    double m_high;
};

TEST(IndicatorPane, StepRangeAndScaleFollowThePaneHeight) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        int height;
        double minimum, maximum;
        double step, roundedMin, roundedMax;
    } cases[] = {
        {70, -3.2, 7.9, 5, -5, 10}, // three divisions
        {70, 0, 100, 20, 0, 100},
        {40, 0, 100, 50, 0, 100},    // two divisions
        {30, 0, 100, 200, 0, 200},   // half a division: the step of twice the span
        {70, 0, 0, 10000, 0, 10000}, // nothing to show
        {70, 5, 5, 10000, 0, 10000},
        {70, 20000, 20000, 10000, 20000, 30000}, // constant on a whole step
        {70, 100, 0, 10000, 0, 10000},           // a reversed range steps like an empty one
        {70, -inf, 5, 10000, 0, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " px, " << c.minimum << " to " << c.maximum);
        TestPane pane(6, c.minimum, c.maximum);
        pane.SetPaneRect({20, 300, 750, 300 + c.height});
        pane.CalcRange();
        pane.CalcStep();
        pane.AdjustRange();
        pane.CalcScale();
        EXPECT_DOUBLE_EQ(c.step, pane.GetStep());
        EXPECT_DOUBLE_EQ(c.roundedMin, pane.GetRoundedMin());
        EXPECT_DOUBLE_EQ(c.roundedMax, pane.GetRoundedMax());
        // The rounded minimum on the bottom edge, the maximum 12 pixels down.
        EXPECT_EQ(300 + c.height, pane.ValueToY(pane.GetRoundedMin()));
        EXPECT_EQ(312, pane.ValueToY(pane.GetRoundedMax()));
    }
}

TEST(IndicatorPane, GridDatesFollowBusinessDaysOrMonthStarts) {
    const std::vector<CDate> days =
        CCandleIndicator::GridDates(CDate(20240301), CDate(20240329), 0);
    const std::vector<int> expected = {20240304, 20240311, 20240318, 20240326};
    std::vector<int> got;
    for (const CDate& d : days)
        got.push_back(d.ToInt());
    EXPECT_EQ(expected, got);

    // Every second month start, counted from the first one in view.
    const std::vector<CDate> months =
        CCandleIndicator::GridDates(CDate(20240115), CDate(20240920), 2);
    got.clear();
    for (const CDate& d : months)
        got.push_back(d.ToInt());
    EXPECT_EQ(std::vector<int>({20240201, 20240401, 20240601, 20240801}), got);
    EXPECT_TRUE(CCandleIndicator::GridDates(CDate(20240301), CDate(20240201), 0).empty());
}

class PluginChartTest : public ChartWindowTest {
protected:
    std::vector<String> m_log;

    // Pixels of the box that are exactly the colour, and those between it and
    // white, as smoothing leaves on an edge. For colours whose channels are
    // each 0 or 255: the 255 channels stay, the 0 ones rise alike.
    static std::pair<int, int> PureAndBlended(const wxImage& image, const wxRect& box, int colour) {
        int pure = 0, blended = 0;
        for (int y = box.GetTop(); y <= box.GetBottom(); ++y)
            for (int x = box.GetLeft(); x <= box.GetRight(); ++x) {
                const int pixel = PixelRef(image, x, y);
                if (pixel == colour) ++pure;
                int raised = -1;
                bool between = true;
                for (int shift : {0, 8, 16}) {
                    const int p = pixel >> shift & 0xFF;
                    if (colour >> shift & 0xFF) {
                        between = between && p == 0xFF;
                    } else {
                        between = between && p > 0 && p < 0xFF && (raised < 0 || p == raised);
                        raised = p;
                    }
                }
                if (between) ++blended;
            }
        return {pure, blended};
    }
};

// A plug-in drawing a slanted green line and a black text in the price pane.
class SlantOverlay : public CCandlePlugin {
public:
    const char* GetName() const override { return "slant"; }
    void Draw(wxDC& dc) override {
        dc.SetPen(SolidPen(0x00FF00));
        dc.DrawLine(100, 60, 400, 200);
        DrawTextIn(dc, "TEXT", {30, 30, 130, 50}, wxALIGN_LEFT, 0, -1);
    }
};

TEST_F(PluginChartTest, PluginsDrawUnsmoothedButTheirTextAndTheHandLinesStaySmooth) {
    ChartSection().Set("CR_TrendLine", 0xFF00FF);
    WritePrices("1301", RisingBars(20240102, 60));
    ShowBrand("1301");
    SlantOverlay slant;
    m_chart->AddPlugin(&slant);
    m_chart->UpdateView(false);
    Paint(); // lays out the price pane that the mouse draws in
    m_chart->OnLButtonDown(wxPoint(100, 300));
    m_chart->OnLButtonUp(wxPoint(400, 440));
    ASSERT_EQ(1u, m_chart->GetSegments().size());
    const wxImage image = Paint();

    const auto [linePure, lineBlended] =
        PureAndBlended(image, wxRect(wxPoint(100, 60), wxPoint(400, 200)), 0x00FF00);
    EXPECT_GT(linePure, 250);
    EXPECT_EQ(0, lineBlended) << "the plug-in's line is smoothed";
    // The hand-drawn line comes after the plug-ins, with smoothing as it was.
    const auto [handPure, handBlended] =
        PureAndBlended(image, wxRect(wxPoint(100, 300), wxPoint(400, 440)), 0xFF00FF);
    EXPECT_GT(handBlended, 50) << handPure << " pure pixels";
    // Glyphs keep their grey edges.
    int grey = 0;
    for (int y = 30; y < 50; ++y)
        for (int x = 30; x < 130; ++x) {
            const int p = PixelRef(image, x, y) & 0xFF;
            grey += PixelRef(image, x, y) == p * 0x010101 && p > 0 && p < 0xFF;
        }
    EXPECT_GT(grey, 5) << "the plug-in's text lost its smoothing";
}

TEST_F(PluginChartTest, PluginsAttachOnceAndDrawInTheirOrders) {
    WritePrices("1301", RisingBars(20240102, 60));
    ShowBrand("1301");
    TestOverlay ma("ma", 2, 2, &m_log), trend("trend", 2, 2, &m_log), bb("bb", 0, 3, &m_log),
        high("high", 15, 0, &m_log);
    for (CCandlePlugin* p : std::initializer_list<CCandlePlugin*>{&high, &trend, &ma, &bb, &trend})
        m_chart->AddPlugin(p);
    ASSERT_EQ(4u, m_chart->GetPlugins().size());
    EXPECT_EQ(m_chart, trend.GetChart());
    m_chart->UpdateView(false);
    Paint();
    // Equal orders keep their relative order from the list.
    const std::vector<String> first = {"draw bb",     "draw trend",   "draw ma",   "draw high",
                                       "cursor high", "cursor trend", "cursor ma", "cursor bb"};
    EXPECT_EQ(first, m_log);

    m_chart->RemovePlugin(&trend);
    m_chart->RemovePlugin(&trend);
    ASSERT_EQ(3u, m_chart->GetPlugins().size());
    m_log.clear();
    m_chart->Redraw();
    Paint();
    EXPECT_EQ("draw bb", m_log[0]);
    EXPECT_EQ(6u, m_log.size());

    // A cursor move only adds the cursor marks to the kept picture.
    m_log.clear();
    m_chart->OnMouseMove(wxPoint(300, 200));
    Paint();
    EXPECT_EQ(std::vector<String>({"cursor high", "cursor ma", "cursor bb"}), m_log);
    ASSERT_EQ(3u, m_chart->GetCursor().values.size());
    EXPECT_EQ("high", m_chart->GetCursor().values[0].label);
}

TEST_F(PluginChartTest, ExtraColumnsShowFutureDatesWithoutBars) {
    WritePrices("1301", RisingBars(20240102, 200));
    ShowBrand("1301");
    TestOverlay ichimoku("ichimoku", 1, 4, &m_log, 25);
    m_chart->AddPlugin(&ichimoku);
    m_chart->UpdateView(false);
    EXPECT_EQ(125, m_chart->GetScrollMaximum());
    Paint();
    const CCandleChartView& view = m_chart->GetView();
    EXPECT_EQ(224, view.LastIndex());
    m_chart->OnMouseMove(wxPoint(m_chart->DateToX(view.LastDate()), 200));
    const CCandleCursorInfo& cursor = m_chart->GetCursor();
    EXPECT_EQ(view.LastDate().ToInt(), cursor.date);
    EXPECT_FALSE(cursor.hasBar);
    EXPECT_EQ("日", cursor.unitName);

    // Zoom 1 with as many extra columns as visible bars stays drawable.
    m_chart->SetBarWidth(1, false);
    EXPECT_EQ(199, m_chart->GetScrollMaximum());
    Paint();
    EXPECT_EQ("", m_chart->GetErrorText());
    EXPECT_EQ(199, m_chart->GetView().FirstIndex());
}

TEST_F(PluginChartTest, IndicatorPanesStackUnderThePriceByDrawOrder) {
    WritePrices("1301", RisingBars(20240102, 60));
    ShowBrand("1301");
    ChartSection().Set("IndicatorHeight", 0.2);
    TestPane lower(9, 0, 100), upper(4, -3.2, 7.9);
    lower.mark = 50;
    m_chart->AddPlugin(&lower);
    m_chart->AddPlugin(&upper);
    m_chart->UpdateView(false);
    const wxImage image = Paint();
    // (563 - 50) x 0.2 = 102 pixels each; the price pane gives up the rest.
    const CPaneLayout& layout = m_chart->GetView().Layout();
    EXPECT_EQ(563 - 55 - 204, layout.priceHeight);
    EXPECT_EQ(CRect({20, layout.priceBottom + 5, 750, layout.priceBottom + 107}),
              upper.GetPaneRect());
    EXPECT_EQ(CRect({20, layout.priceBottom + 107, 750, 538}), lower.GetPaneRect());
    // The lower pane's line at 50 lies halfway between its 0 and 100 rows.
    const int y = lower.ValueToY(50);
    EXPECT_EQ((lower.ValueToY(0) + lower.ValueToY(100) + 1) / 2, y);
    EXPECT_EQ(0xFFAA00, PixelRef(image, 400, y));

    // The mouse in a pane reads that pane's value; the price stays invalid.
    const CDayRecord& bar = m_chart->GetSeries()->at(40);
    m_chart->OnMouseMove(wxPoint(m_chart->DateToX(bar.date), lower.ValueToY(25)));
    const CCandleCursorInfo& cursor = m_chart->GetCursor();
    EXPECT_FALSE(cursor.cursorPriceValid);
    ASSERT_TRUE(cursor.paneValueValid);
    EXPECT_NEAR(25, cursor.paneValue, 1);
    ASSERT_EQ(2u, cursor.values.size());
    EXPECT_EQ("index", cursor.values[0].label);
    EXPECT_DOUBLE_EQ(40, cursor.values[0].value);

    // Over the price pane the pane value is not set and the price is.
    m_chart->OnMouseMove(wxPoint(m_chart->DateToX(bar.date), 100));
    EXPECT_TRUE(m_chart->GetCursor().cursorPriceValid);
    EXPECT_FALSE(m_chart->GetCursor().paneValueValid);
}

} // namespace
