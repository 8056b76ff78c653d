// The chart under real X input: button presses and drags made through the X
// server, and what the screen then shows, read back from the X server. The
// input method Japanese desktops get by default (XIM) turns a window that
// takes the keyboard into a window of its own, which then stopped showing
// its paints.
#include "ChartFixture.h"
#include "ScreenReader.h"

#include "chart/CandleCursorWnd.h"
#include "chart/CandleVolume.h"
#include "core/TextUtil.h"

#include <cstdlib>

#include <wx/uiaction.h>
#include <wx/utils.h>

namespace {

class ChartInputTest : public ChartWindowTest {
protected:
    void SetUp() override {
        // Read when the chart's window is made, at the first Show.
        const char* module = std::getenv("GTK_IM_MODULE");
        if (module) m_savedModule = module;
        ::setenv("GTK_IM_MODULE", "xim", 1);
        ChartWindowTest::SetUp();
        WritePrices("1301", RisingBars(20230104, 120));
        WritePrices("1302", BusinessBars(20230104, 120, [](int i) {
                        const double base = 3000 - 7 * i;
                        return Bar(CDate(), base, base + 30, base - 40, base - 20);
                    }));
        ShowBrand("1301");
        m_frame->Show();
        m_frame->Raise();
        Settle(600);
    }
    void TearDown() override {
        ChartWindowTest::TearDown();
        if (m_savedModule.empty())
            ::unsetenv("GTK_IM_MODULE");
        else
            ::setenv("GTK_IM_MODULE", m_savedModule.c_str(), 1);
    }

    // The chart's client area as the X server shows it.
    wxImage Screen() const {
        return ScreenImage(
            wxRect(m_chart->ClientToScreen(wxPoint(0, 0)), m_chart->GetClientSize()));
    }

    static int Differing(const wxImage& a, const wxImage& b) {
        int count = 0;
        for (int y = 0; y < a.GetHeight(); ++y)
            for (int x = 0; x < a.GetWidth(); ++x)
                count += PixelRef(a, x, y) != PixelRef(b, x, y);
        return count;
    }

    static int Count(const wxImage& image, int colorref) {
        int count = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                count += PixelRef(image, x, y) == colorref;
        return count;
    }

    void MoveTo(const wxPoint& client) {
        m_input.MouseMove(m_chart->ClientToScreen(client));
        Settle(60);
    }

    wxUIActionSimulator m_input;
    std::string m_savedModule;
};

// The rows of the cursor window as "label=value".
std::vector<String> Texts(const CCandleCursorWnd& wnd) {
    std::vector<String> texts;
    for (const CCandleCursorWnd::Row& row : wnd.GetRows())
        texts.push_back(row.label + "=" + row.value);
    return texts;
}

// A click, with or without a drag, in the price pane or on the date labels,
// leaves the chart showing every later change of brand; a drag shows its line.
TEST_F(ChartInputTest, TheScreenFollowsTheChartAfterClicksAndDrags) {
    const int dateRow = m_chart->GetView().Layout().priceBottom + 8;
    struct Case {
        const char* what;
        wxPoint press;
        wxPoint release;
    } const cases[] = {{"a click in the price pane", {300, 200}, {300, 200}},
                       {"a drag in the price pane", {150, 300}, {500, 120}},
                       {"a click on the date labels", {300, dateRow}, {300, dateRow}}};
    const char* brands[] = {"1302", "1301"};
    int shown = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MoveTo(c.press);
        m_input.MouseDown();
        Settle(60);
        MoveTo(c.release);
        m_input.MouseUp();
        Settle(300);
        if (c.press != c.release) {
            // The line in "CR_TrendLine" (default 65460), on the screen at once.
            EXPECT_GT(Count(Screen(), 65460), 100);
        }
        const wxImage before = Screen();
        ShowBrand(brands[shown++ % 2]);
        Settle(300);
        const wxImage after = Screen();
        // The other brand's candles and title replace the first one's.
        EXPECT_GT(Differing(before, after), 2000);
    }
}

// The bars change under a mouse that stays where it is: the cursor window
// shows the bar of the new chart under the pointer, or no bar when the
// pointer has left the chart, and the cross is drawn at the pointer or not at all.
TEST_F(ChartInputTest, TheCursorWindowAndTheCrossFollowABrandOrTimeFrameChange) {
    constexpr int kCross = 0x00FF00; // a colour nothing else of the chart has
    ChartSection().Set("CR_Chart_Cursor", kCross);
    // The cursor window stands clear of the chart.
    const wxPoint corner = m_frame->GetScreenPosition() + wxPoint(m_frame->GetSize().x + 20, 0);
    CSettingsDocument::GetInstance().GetSection("Window").Set(
        "CursorWindowRect",
        FormatText("%d,%d,%d,%d", corner.x, corner.y, corner.x + 10, corner.y + 10));
    CCandleCursorWnd wnd;
    ASSERT_TRUE(wnd.Create(m_frame));
    Settle(300);

    const CChart daily = *m_chart->GetSeries();
    const CDayRecord& bar = daily[100];
    const wxPoint point(m_chart->DateToX(bar.date), 200);
    MoveTo(point);
    ASSERT_GE(Texts(wnd).size(), 5u);
    ASSERT_EQ("終値=" + FormatNumber(bar.close, true), Texts(wnd)[4]);

    // Another brand under the same pointer: its own bar of that day.
    ShowBrand("1302");
    Settle(300);
    const CChart* other = m_chart->GetSeries();
    int index = 0;
    ASSERT_TRUE(other->FindIndex(bar.date.ToInt(), index, kFindExact));
    EXPECT_EQ(bar.date.ToInt(), m_chart->GetCursor().date);
    const std::vector<String> shown = Texts(wnd);
    ASSERT_GE(shown.size(), 5u);
    EXPECT_EQ("日付=" + bar.date.Format(2), shown[0]);
    EXPECT_EQ("終値=" + FormatNumber((*other)[index].close, true), shown[4]);
    // The cross runs through the pointer.
    wxImage screen = Screen();
    int across = 0;
    int down = 0;
    for (int x = 0; x < kWidth; ++x)
        across += PixelRef(screen, x, point.y) == kCross;
    for (int y = 0; y < kHeight; ++y)
        down += PixelRef(screen, point.x, y) == kCross;
    EXPECT_GT(across, 100);
    EXPECT_GT(down, 100);

    // The pointer leaves the chart, then the time frame changes: no bar, no cross.
    m_input.MouseMove(m_frame->GetScreenPosition() + wxPoint(m_frame->GetSize().x + 5, 5));
    Settle(60);
    Send("CandleChangeTimeFrame", "TimeFrame", "Week");
    Settle(300);
    ASSERT_EQ("週", m_chart->GetSeries()->GetUnitName());
    EXPECT_EQ(0, m_chart->GetCursor().date);
    const std::vector<String> nothing = {
        "日付=----/--/--(--)", "始値=---", "高値=---", "安値=---", "終値=---", ".="};
    EXPECT_EQ(nothing, Texts(wnd));
    EXPECT_EQ(0, Count(Screen(), kCross));
}

// A brand whose trading began on a Wednesday in mid-May, cut there by the
// simulator: one bar in view, daily, weekly or monthly, at any zoom. Pointing
// anywhere over the wide candle reads its date and prices into the cursor
// window and draws the whole cross; the date axis labels nothing past the bar.
TEST_F(ChartInputTest, OneBarInViewIsReadLikeAnyOther) {
    constexpr int kCross = 0x00FF00;
    ChartSection().Set("CR_Chart_Cursor", kCross);
    const wxPoint corner = m_frame->GetScreenPosition() + wxPoint(m_frame->GetSize().x + 20, 0);
    CSettingsDocument::GetInstance().GetSection("Window").Set(
        "CursorWindowRect",
        FormatText("%d,%d,%d,%d", corner.x, corner.y, corner.x + 10, corner.y + 10));
    CCandleCursorWnd wnd;
    ASSERT_TRUE(wnd.Create(m_frame));
    CCandleVolume& volume = CCandleVolume::GetInstance();
    m_chart->AddPlugin(&volume);
    WritePrices("1303", BusinessBars(20230517, 60, [](int i) {
                    const double base = 320 + i;
                    return Bar(CDate(), base, base + 10, base - 10, base + 5);
                }));
    struct Case {
        const char* frame;
        int cutOff;
        int zoom;
        double close; // of the one bar
    } const cases[] = {
        {"Month", 20230526, kZoomDefault, 332}, {"Month", 20230526, kZoomMax, 332},
        {"Month", 20230519, kZoomMin, 327},     {"Week", 20230519, kZoomDefault, 327},
        {"Week", 20230519, kZoomMin, 327},      {"Day", 20230517, kZoomDefault, 325},
        {"Day", 20230517, kZoomMax, 325}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame << " cut " << c.cutOff << " zoom " << c.zoom);
        m_pool.SetCutOffDate(CDate(c.cutOff));
        m_chart->SetBarWidth(c.zoom, false);
        ShowBrand("1303");
        Send("CandleChangeTimeFrame", "TimeFrame", c.frame);
        Settle(300);
        const CChart* series = m_chart->GetSeries();
        ASSERT_TRUE(series && series->size() == 1u);
        const CDate date = series->front().date;
        EXPECT_EQ(20230517, date.ToInt());
        const CCandleChartView& view = m_chart->GetView();
        for (const CDateLabel& label : view.DateLabels())
            EXPECT_LE(label.date.ToInt(), date.ToInt()) << label.text;
        const int centre = m_chart->DateToX(date);
        const int half = view.GetCandleHalfWidth();
        for (const int x : {centre - half + 2, centre, centre + half - 2}) {
            SCOPED_TRACE(x - centre);
            // Away first, so that every point starts from rows of no bar.
            m_input.MouseMove(m_frame->GetScreenPosition() + wxPoint(m_frame->GetSize().x + 5, 5));
            Settle(60);
            const int y = m_chart->PriceToY(c.close - 2);
            MoveTo(wxPoint(x, y));
            const std::vector<String> rows = Texts(wnd);
            ASSERT_GE(rows.size(), 5u);
            EXPECT_EQ("日付=" + date.Format(2), rows[0]);
            EXPECT_EQ("終値=" + FormatNumber(c.close, true), rows[4]);
            const wxImage screen = Screen();
            int across = 0;
            int down = 0;
            for (int i = 0; i < kWidth; ++i)
                across += PixelRef(screen, i, y) == kCross;
            for (int i = 0; i < kHeight; ++i)
                down += PixelRef(screen, centre, i) == kCross;
            EXPECT_GT(across, 100);
            EXPECT_GT(down, 100);
        }
    }
    m_pool.SetCutOffDate(CDate());
    m_chart->RemovePlugin(&volume);
}

} // namespace
