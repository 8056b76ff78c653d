// The chart under real X input: button presses and drags made through the X
// server, and what the screen then shows, read back from the X server. The
// input method Japanese desktops get by default (XIM) turns a window that
// takes the keyboard into a window of its own, which then stopped showing
// its paints.
#include "ChartFixture.h"
#include "ScreenReader.h"

#include "chart/CandleCursorWnd.h"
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

} // namespace
