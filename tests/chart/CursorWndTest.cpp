// The cursor information window: rows built from cursor records, records
// that leave the rows alone or empty them, its height, and the placement it remembers.
#include "chart/CandleCursorWnd.h"

#include "ChartFixture.h"
#include "platform/ui.h"

#include "core/Rect.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

namespace {

class CursorWndTest : public ::testing::Test {
protected:
    void SetUp() override { CSettingsDocument::GetInstance() = CSettingsDocument(); }
    void TearDown() override { CSettingsDocument::GetInstance() = CSettingsDocument(); }

    static CCandleCursorInfo Record(double close, double change, const char* unit = "日") {
        CCandleCursorInfo cursor;
        cursor.date = 20240321;
        cursor.hasBar = true;
        cursor.bar = Bar(CDate(20240321), 1000, 1234.5, 990, close);
        cursor.change = change;
        cursor.unitName = unit;
        return cursor;
    }

    static CVariantMap Params(const CCandleCursorInfo& cursor) {
        return CVariantMap("CursorObject",
                           CVariant().SetUInt64(reinterpret_cast<uintptr_t>(&cursor)));
    }

    static std::vector<String> Texts(const CCandleCursorWnd& wnd) {
        std::vector<String> texts;
        for (const CCandleCursorWnd::Row& row : wnd.GetRows())
            texts.push_back(row.label + "=" + row.value);
        return texts;
    }
};

TEST_F(CursorWndTest, RowsShowTheBarAndItsChange) {
    struct Case {
        double close, change;
        const char* unit;
        const char* changeRow;
        const char* percentRow;
        int colour;
    } cases[] = {
        {1050, 50, "日", "前日比=+50", ".=+5%", 255},
        {950, -50, "日", "前日比=-50", ".=-5%", 16711680},
        {1000, 0, "週", "前週比=0", ".=0%", 0},
        {1000, 1000, "月", "前月比=+1,000", ".=+---%", 255}, // a previous close of 0
        {1010, 10.5, "日", "前日比=+10.50", ".=+1.05%", 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.changeRow);
        CCandleCursorWnd wnd;
        wnd.OnMessage("CandleCursorMove", nullptr, Params(Record(c.close, c.change, c.unit)));
        const std::vector<String> texts = Texts(wnd);
        ASSERT_EQ(7u, texts.size());
        EXPECT_EQ("日付=2024/3/21(木)", texts[0]);
        EXPECT_EQ("始値=1,000", texts[1]);
        EXPECT_EQ("高値=1,234.50", texts[2]);
        EXPECT_EQ(c.changeRow, texts[5]);
        EXPECT_EQ(c.percentRow, texts[6]);
        EXPECT_EQ(c.colour, wnd.GetRows()[5].colour);
        EXPECT_EQ(c.colour, wnd.GetRows()[6].colour);
        EXPECT_EQ(0, wnd.GetRows()[4].colour);
    }
}

TEST_F(CursorWndTest, RecordsWithoutABarOrADate) {
    CCandleCursorWnd wnd;
    // An extra column past the last bar: a date but no bar.
    CCandleCursorInfo future;
    future.date = 20240401;
    future.AddValue("SMA(25)", 1234.5678);
    future.AddValue("RSI", 55);
    wnd.OnMessage("CandleCursorMove", nullptr, Params(future));
    const std::vector<String> expected = {
        "日付=----/--/--(--)", "始値=---", "高値=---", "安値=---", "終値=---", ".=",
        "SMA(25)=1,234.57",    "RSI=55"};
    EXPECT_EQ(expected, Texts(wnd));

    // The edge columns (date 0), a record-less message and other names keep the rows.
    CCandleCursorInfo edge = Record(1050, 50);
    edge.date = 0;
    wnd.OnMessage("CandleCursorMove", nullptr, Params(edge));
    wnd.OnMessage("CandleCursorMove", nullptr, CVariantMap());
    wnd.OnMessage("CandleChangeBrand", nullptr, Params(Record(1050, 50)));
    EXPECT_EQ(expected, Texts(wnd));
    EXPECT_EQ(20 + wnd.RowHeight() * 8 + 30, wnd.WindowHeight());

    // Without a date after the chart's bars changed: no bar, the old rows gone.
    CCandleCursorInfo changed;
    changed.viewChanged = true;
    wnd.OnMessage("CandleCursorMove", nullptr, Params(changed));
    EXPECT_EQ(std::vector<String>(expected.begin(), expected.begin() + 6), Texts(wnd));
}

TEST_F(CursorWndTest, WindowFollowsTheBusAndRemembersItsPlace) {
    CSettingsDocument::GetInstance().GetSection("Window").Set("CursorWindowRect",
                                                              "300,200,310,210");
    CCandleCursorWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr));
    ASSERT_TRUE(wnd.IsCreated());
    CCandleCursorInfo cursor = Record(1050, 50);
    for (int i = 0; i < 3; ++i)
        cursor.AddValue("v", i);
    CMessageBus::GetInstance().Send("CandleCursorMove", nullptr, Params(cursor));
    ASSERT_EQ(10u, wnd.GetRows().size());

    // Painting sizes the window to its rows, each as tall as the font at
    // least, and draws the labels.
    wxBitmap bitmap(160, 400);
    int fontHeight = 0;
    {
        wxMemoryDC dc(bitmap);
        wnd.DoPaint(dc);
        fontHeight = dc.GetCharHeight();
    }
    EXPECT_GE(wnd.RowHeight(), 14);
    EXPECT_GE(wnd.RowHeight(), fontHeight);
    EXPECT_EQ(20 + 10 * wnd.RowHeight() + 30, wnd.WindowHeight());
    // At least 160 wide, and wide enough for the title bar to show "カーソル情報" whole.
    const wxSize size = wnd.GetWindow()->GetSize();
    EXPECT_EQ(wnd.WindowHeight(), size.y);
    EXPECT_GE(size.x, 160);
    EXPECT_GE(size.x, platform::ui::CaptionWidth(*wnd.GetWindow(), wnd.GetWindow()->GetTitle()));
    const wxImage image = bitmap.ConvertToImage();
    int ink = 0;
    for (int y = 5; y < 19; ++y)
        for (int x = 5; x < 60; ++x)
            ink += image.GetRed(x, y) < 128;
    EXPECT_GT(ink, 10); // "日付" in black on white

    wnd.GetWindow()->Move(340, 260);
    const int width = wnd.GetWindow()->GetSize().x;
    wnd.Destroy();
    EXPECT_FALSE(wnd.IsCreated());
    const CRect saved = RectFromString(
        CSettingsDocument::GetInstance().GetSection("Window").Get("CursorWindowRect").ToString());
    EXPECT_EQ(340, saved.left);
    EXPECT_EQ(260, saved.top);
    EXPECT_EQ(340 + width, saved.right);
    EXPECT_EQ(260 + wnd.WindowHeight(), saved.bottom);
    // Unsubscribed: further moves change nothing, yet the rows survive.
    CMessageBus::GetInstance().Send("CandleCursorMove", nullptr, Params(Record(950, -50)));
    EXPECT_EQ("前日比=+50", Texts(wnd)[5]);
    wxTheApp->ProcessIdle();

    // The object can make its window again.
    ASSERT_TRUE(wnd.Create(nullptr));
    CMessageBus::GetInstance().Send("CandleCursorMove", nullptr, Params(Record(950, -50)));
    EXPECT_EQ("前日比=-50", Texts(wnd)[5]);
}

// Placed from a rectangle saved shorter than its rows are now (fewer rows
// then, or another font) at the screen's foot: grown to its rows as the
// toolkit paints it, the window moves up to stay wholly on the screen, and
// remembers that place.
TEST_F(CursorWndTest, AWindowGrownToItsRowsStaysOnItsScreen) {
    const wxRect area = wxDisplay(0u).GetClientArea();
    const CRect saved{area.x + 300, area.GetBottom() + 1 - 100, area.x + 460, area.GetBottom() + 1};
    CSettingsDocument::GetInstance().GetSection("Window").Set("CursorWindowRect",
                                                              RectToVariant(saved));
    CCandleCursorWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr));
    CCandleCursorInfo cursor = Record(1050, 50);
    for (int i = 0; i < 6; ++i)
        cursor.AddValue("v", i);
    CMessageBus::GetInstance().Send("CandleCursorMove", nullptr, Params(cursor));
    wxFrame* window = wnd.GetWindow();
    const auto placed = [&] {
        const wxRect r = window->GetRect();
        return r.height == wnd.WindowHeight() && r.height > saved.bottom - saved.top &&
               area.Contains(r) && r.x == saved.left;
    };
    const wxStopWatch clock;
    while (!placed() && clock.Time() < 10000) {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
    const wxRect shown = window->GetRect();
    EXPECT_TRUE(placed()) << "window " << shown.x << "," << shown.y << " " << shown.width << "x"
                          << shown.height << ", rows " << wnd.WindowHeight() << " high";
    wnd.Destroy();
    EXPECT_EQ(RectToString(RectFromString(CSettingsDocument::GetInstance()
                                              .GetSection("Window")
                                              .Get("CursorWindowRect")
                                              .ToString())),
              RectToString({shown.x, shown.y, shown.GetRight() + 1, shown.GetBottom() + 1}));
    wxTheApp->ProcessIdle();
}

} // namespace
