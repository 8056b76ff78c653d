// The chart window on a scratch data folder: the messages drawn instead of a
// chart, candles painted in their colours at their places, the bus messages,
// scrolling and zoom, the mouse with its cursor record and hand-drawn lines,
// the title from the stock database, and printing.
#include "ChartFixture.h"

#include "core/Ranzel3.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <wx/dcgraph.h>
#include <wx/graphics.h>

namespace {

// Keeps a copy of every cursor record the chart publishes.
class CursorListener : public CMessageListener {
public:
    CursorListener() { CMessageBus::GetInstance().Subscribe(this, "CandleCursorMove"); }
    ~CursorListener() override { CMessageBus::GetInstance().Unsubscribe(this); }
    void OnMessage(const String&, const void*, const CVariantMap& params) override {
        records.push_back(*reinterpret_cast<const CCandleCursorInfo*>(
            static_cast<uintptr_t>(params.Get("CursorObject").ToUInt64())));
    }
    std::vector<CCandleCursorInfo> records;
};

// Twenty bars whose range rounds to 0..500, so that the 500-pixel price pane
// has one pixel per yen; bars 5, 6 and 7 rise, fall and cross.
CChart KnownBars() {
    return BusinessBars(20240304, 20, [](int i) {
        switch (i) {
        case 0:
            return Bar(CDate(), 240, 270, 1, 260);
        case 1:
            return Bar(CDate(), 240, 499, 230, 260);
        case 5:
            return Bar(CDate(), 200, 350, 150, 300);
        case 6:
            return Bar(CDate(), 300, 320, 180, 200);
        case 7:
            return Bar(CDate(), 100, 110, 90, 100.4);
        default:
            return Bar(CDate(), 240, 270, 230, 260);
        }
    });
}

constexpr int kWhite = 0xFFFFFF;
constexpr int kRed = 0x0000FF;
constexpr int kBlue = 0xFF0000;
constexpr int kGreen = 0x00C000;

TEST(ChartStyle, TheNamedSectionThenTheCurrentStyleThenTheDefault) {
    CSettingsDocument& settings = CSettingsDocument::GetInstance();
    settings = CSettingsDocument();
    settings.GetSection("Config").Set("ChartSection", "Chart2");
    settings.GetSection("Chart2").Set("CR_Grid", 1);
    settings.GetSection("CandleChart").Set("CR_Grid", 2);
    settings.GetSection("CurrentStyle").Set("CR_Grid", 3);
    settings.GetSection("CurrentStyle").Set("CR_Yosen", 4);
    CChartStyle style;
    style.Bind();
    EXPECT_EQ("Chart2", style.GetSectionName());
    EXPECT_EQ(1, style.GetInt("CR_Grid", 9));
    EXPECT_EQ(4, style.GetInt("CR_Yosen", 9));
    EXPECT_EQ(9, style.GetInt("CR_Insen", 9));
    settings = CSettingsDocument();
}

TEST_F(ChartWindowTest, MessagesTakeThePlaceOfAMissingChart) {
    // "InitialBrand" 1001 has no price file: the pool has no series for it.
    EXPECT_EQ("1001 (不明) ((不明)／(不明))", m_chart->GetTitle());
    Paint();
    // A brand without a price file: the pool has no series, and the chart says
    // the brand has no data, as it does for an empty file.
    EXPECT_EQ("指定された銘柄(" + m_chart->GetBrandCode() + ")のデータはありません",
              m_chart->GetErrorText());
    ShowBrand("1302");
    Paint();
    EXPECT_EQ("指定された銘柄(1302)のデータはありません", m_chart->GetErrorText());
    // Only without a brand code is there nothing to chart.
    ShowBrand("");
    Paint();
    EXPECT_EQ("銘柄が指定されていません", m_chart->GetErrorText());

    WritePrices("1301", CChart());
    ShowBrand("1301");
    const wxImage image = Paint();
    EXPECT_EQ("指定された銘柄(1301)のデータはありません", m_chart->GetErrorText());
    // The background is filled and the text sits in the middle.
    EXPECT_EQ(kWhite, PixelRef(image, 5, 5));
    bool textInMiddle = false;
    for (int x = 200; x < 600; ++x)
        textInMiddle |= PixelRef(image, x, kHeight / 2) != kWhite;
    EXPECT_TRUE(textInMiddle);

    // While a message is shown the mouse publishes nothing and draws nothing.
    CursorListener listener;
    m_chart->OnMouseMove(wxPoint(300, 200));
    EXPECT_TRUE(listener.records.empty());
    EXPECT_EQ(0, m_chart->GetCursor().date);
    m_chart->OnLButtonDown(wxPoint(300, 200));
    EXPECT_FALSE(m_chart->IsDragging());
}

TEST_F(ChartWindowTest, CandlesAreDrawnInTheirColoursAtTheirPlaces) {
    ChartSection().Set("CR_CrossBorder", kGreen);
    const CChart bars = KnownBars();
    WritePrices("1301", bars);
    ShowBrand("1301");
    const wxImage image = Paint();
    ASSERT_EQ("", m_chart->GetErrorText());
    ASSERT_DOUBLE_EQ(1, m_chart->GetView().PriceScale());
    ASSERT_EQ(17, m_chart->GetCandleHalfWidth()); // 730 / 21 columns, half of it

    // Rising: a red body from the close (y 225) down to the open (y 325).
    const int x5 = m_chart->DateToX(bars[5].date);
    EXPECT_EQ(kRed, PixelRef(image, x5 - 8, 275));
    EXPECT_EQ(kRed, PixelRef(image, x5 + 8, 320));
    EXPECT_EQ(0, PixelRef(image, x5 - 8, 225)); // the black border
    EXPECT_EQ(kWhite, PixelRef(image, x5 - 8, 220));
    EXPECT_EQ(0, PixelRef(image, x5, 200)); // the upper wick to the high of 350
    EXPECT_EQ(kRed, PixelRef(image, x5 - 16, 230));
    EXPECT_EQ(kWhite, PixelRef(image, x5 - 19, 230)); // the body ends at the half width

    // Falling: a blue body.
    const int x6 = m_chart->DateToX(bars[6].date);
    EXPECT_EQ(kBlue, PixelRef(image, x6 - 8, 275));
    EXPECT_EQ(kWhite, PixelRef(image, x6 - 8, 215));

    // Open 100 and close 100.4 share a pixel row: a cross line, no body.
    const int x7 = m_chart->DateToX(bars[7].date);
    EXPECT_EQ(kGreen, PixelRef(image, x7 - 8, 425));
    EXPECT_EQ(kWhite, PixelRef(image, x7 - 8, 422));
    EXPECT_EQ(kWhite, PixelRef(image, x7 - 8, 428));
    EXPECT_EQ(kGreen, PixelRef(image, x7, 420)); // its wicks share the cross colour
}

TEST_F(ChartWindowTest, StyleKeysComeFromTheChartSectionThenTheCurrentStyle) {
    WritePrices("1301", KnownBars());
    ShowBrand("1301");
    Paint();
    const int x5 = m_chart->DateToX(KnownBars()[5].date);
    // The settings dialog writes only "CurrentStyle"; the chart section wins.
    CSettingsDocument::GetInstance().GetSection("CurrentStyle").Set("CR_Yosen", kGreen);
    m_chart->Redraw();
    EXPECT_EQ(kGreen, PixelRef(Paint(), x5 - 8, 275));
    ChartSection().Set("CR_Yosen", kBlue);
    m_chart->Redraw();
    EXPECT_EQ(kBlue, PixelRef(Paint(), x5 - 8, 275));
}

TEST_F(ChartWindowTest, BusMessagesChangeBrandZoomAndTimeFrame) {
    WritePrices("1301", RisingBars(20200106, 1000));
    WritePrices("1332", RisingBars(20230104, 60));
    ShowBrand("1301");
    EXPECT_EQ(1000u, m_chart->GetSeries()->size());
    EXPECT_EQ(900, m_chart->GetScrollMaximum());
    EXPECT_EQ(900, m_chart->GetScrollPosition());
    EXPECT_TRUE(m_chart->IsScrollBarShown());

    ShowBrand("1332");
    EXPECT_EQ("1332", m_chart->GetBrandCode());
    EXPECT_EQ(60u, m_chart->GetSeries()->size());
    EXPECT_EQ(0, m_chart->GetScrollMaximum());
    EXPECT_FALSE(m_chart->IsScrollBarShown());

    ShowBrand("1301");
    struct Step {
        int increment, zoom, maximum;
    } steps[] = {{1, 5, 875}, {-4, 1, 975}, {-1, 1, 975}, {20, 15, 625}, {1, 15, 625}};
    for (const Step& s : steps) {
        Send("CandleChangeBarWidth", "Increment", s.increment);
        EXPECT_EQ(s.zoom, m_chart->GetZoom());
        EXPECT_EQ(s.maximum, m_chart->GetScrollMaximum());
    }

    // The time frame changes only after the sender's delivery has returned.
    Send("CandleChangeTimeFrame", "TimeFrame", "Week");
    EXPECT_EQ("日", m_chart->GetSeries()->GetUnitName());
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ("週", m_chart->GetSeries()->GetUnitName());
    Send("CandleChangeTimeFrame", "TimeFrame", "Month");
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ("月", m_chart->GetSeries()->GetUnitName());
    // An unknown name keeps the time frame but still returns to the newest bars.
    m_chart->OnScrollBar(kScrollLineUp, 0);
    const int newest = m_chart->GetScrollMaximum();
    Send("CandleChangeTimeFrame", "TimeFrame", "Year");
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ("月", m_chart->GetSeries()->GetUnitName());
    EXPECT_EQ(newest, m_chart->GetScrollPosition());
}

TEST_F(ChartWindowTest, ScrollingMovesTheViewAndTheTrackbarsReturnToTheNewest) {
    WritePrices("1301", RisingBars(20200106, 1000));
    ShowBrand("1301");
    m_chart->OnScrollBar(kScrollPageUp, 0);
    EXPECT_EQ(890, m_chart->GetScrollPosition());
    Paint();
    EXPECT_EQ(890, m_chart->GetView().FirstIndex());
    EXPECT_EQ(989, m_chart->GetView().LastIndex());
    m_chart->OnScrollBar(kScrollThumbTrack, 5000);
    EXPECT_EQ(900, m_chart->GetScrollPosition());
    m_chart->OnScrollBar(kScrollLineDown, 0);
    EXPECT_EQ(900, m_chart->GetScrollPosition());

    m_chart->OnScrollBar(kScrollThumbTrack, 10);
    m_chart->SetBodyWidth(7, false);
    EXPECT_EQ(8, m_chart->GetBodyPosition());
    EXPECT_EQ(900, m_chart->GetScrollPosition());
    m_chart->SetBodyWidth(5, true);
    EXPECT_EQ(10, m_chart->GetBodyPosition());
    m_chart->SetBarWidth(0, false);
    EXPECT_EQ(1, m_chart->GetZoom());
    EXPECT_EQ(975, m_chart->GetScrollPosition());
}

TEST_F(ChartWindowTest, MouseMovesPublishTheBarUnderTheCursor) {
    const CChart bars = KnownBars();
    WritePrices("1301", bars);
    ShowBrand("1301");
    Paint();
    CursorListener listener;

    struct Case {
        int x, y;
        int date; // 0: none
        bool priceValid;
        double price;
        double change;
    } cases[] = {
        {m_chart->DateToX(bars[6].date), 200, bars[6].date.ToInt(), true, 325, -100},
        {m_chart->DateToX(bars[0].date) + 3, 525, bars[0].date.ToInt(), true, 0, 0},
        {m_chart->DateToX(bars[6].date), 540, bars[6].date.ToInt(), false, 0,
         -100},                      // below the pane
        {20, 200, 0, true, 325, 0},  // the column-0 date
        {750, 200, 0, true, 325, 0}, // the end date
        {10, 200, 0, true, 325, 0},  // left of the plot
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        listener.records.clear();
        m_chart->OnMouseMove(wxPoint(c.x, c.y));
        ASSERT_EQ(1u, listener.records.size());
        const CCandleCursorInfo& record = listener.records[0];
        EXPECT_EQ(c.date, record.date);
        EXPECT_EQ(c.date != 0, record.hasBar);
        EXPECT_EQ(c.x, record.x);
        EXPECT_EQ(c.priceValid, record.cursorPriceValid);
        if (c.priceValid) {
            EXPECT_DOUBLE_EQ(c.price, record.cursorPrice);
        }
        if (c.date != 0) {
            EXPECT_EQ(c.date, record.bar.date.ToInt());
            EXPECT_DOUBLE_EQ(c.change, record.change);
            EXPECT_EQ("日", record.unitName);
        }
        // The chart keeps the same values after the delivery.
        EXPECT_EQ(record.date, m_chart->GetCursor().date);
    }

    // The cursor cross is drawn on the screen: a dotted vertical line at the
    // column and a dotted horizontal one at the mouse.
    const int x6 = m_chart->DateToX(bars[6].date);
    m_chart->OnMouseMove(wxPoint(x6, 150));
    const wxImage image = Paint();
    int dots = 0;
    for (int x = 30; x < 740; ++x)
        dots += IsDark(image, x, 150);
    EXPECT_GT(dots, 100);
    dots = 0;
    for (int y = 30; y < 170; ++y)
        dots += IsDark(image, x6, y);
    EXPECT_GT(dots, 20);

    // A scroll clears the record.
    m_chart->OnScrollBar(kScrollOther, 0);
    EXPECT_EQ(0, m_chart->GetCursor().date);
    EXPECT_EQ(0, m_chart->GetCursor().y);
    EXPECT_FALSE(m_chart->GetCursor().cursorPriceValid);
}

TEST_F(ChartWindowTest, HandDrawnLinesLiveUntilTheViewChanges) {
    WritePrices("1301", KnownBars());
    ShowBrand("1301");
    Paint();
    // Pressed inside, moved outside, released: no line.
    m_chart->OnLButtonDown(wxPoint(100, 100));
    EXPECT_TRUE(m_chart->IsDragging());
    m_chart->OnMouseMove(wxPoint(100, 540));
    EXPECT_FALSE(m_chart->IsDragging());
    m_chart->OnLButtonUp(wxPoint(100, 540));
    EXPECT_TRUE(m_chart->GetSegments().empty());
    // Outside the price pane a press starts nothing.
    m_chart->OnLButtonDown(wxPoint(100, 10));
    EXPECT_FALSE(m_chart->IsDragging());

    m_chart->OnLButtonDown(wxPoint(100, 100));
    m_chart->OnMouseMove(wxPoint(400, 130));
    m_chart->OnLButtonUp(wxPoint(600, 160));
    ASSERT_EQ(1u, m_chart->GetSegments().size());
    EXPECT_EQ(wxPoint(600, 160), m_chart->GetSegments()[0].to);
    // The line is drawn in "CR_TrendLine" (default 65460, a green): at
    // x = 225 it passes y = 115.
    const wxImage image = Paint();
    bool drawn = false;
    for (int y = 112; y <= 118; ++y)
        drawn |= PixelRef(image, 225, y) == 65460;
    EXPECT_TRUE(drawn);
    EXPECT_NE(65460, PixelRef(image, 225, 100));
    m_chart->UpdateView(false);
    EXPECT_TRUE(m_chart->GetSegments().empty());
}

TEST_F(ChartWindowTest, TitleShowsNameMarketAndBusinessFromTheDatabase) {
    const std::string path = m_folder.File("stock.mdb");
    ASSERT_TRUE(CDBControl::CreateDatabase(path));
    CRanzel3& database = CRanzel3::GetInstance();
    ASSERT_TRUE(database.OpenDatabase(path));
    ASSERT_TRUE(database.CreateTables());
    struct Case {
        const char* code;
        const char* market;
        const char* business;
        const char* title;
    } cases[] = {
        {"1301", "東証P", "水産", "1301 極洋 (東証P／水産)"},
        {"1332", "東証S", "", "1332 極洋 (東証S)"},
        {"1333", "", "水産", "1333 極洋"},
    };
    for (const Case& c : cases) {
        CBrandRecord record;
        record.code = c.code;
        record.name = "極洋";
        record.market = c.market;
        record.business = c.business;
        ASSERT_TRUE(database.InsertBrand(record));
    }
    m_pool.ClearBrand("");
    for (const Case& c : cases) {
        ShowBrand(c.code);
        EXPECT_EQ(c.title, m_chart->GetTitle());
    }
    // Renamed by the database tool while charted: the reload that follows
    // the tool's end shows the new name.
    CBrandRecord renamed;
    renamed.code = "1333";
    renamed.name = "マルハニチロ";
    renamed.market = "東証P";
    ASSERT_TRUE(database.UpdateBrand(renamed));
    m_pool.ClearAll();
    m_chart->UpdateView(true);
    EXPECT_EQ("1333 マルハニチロ (東証P)", m_chart->GetTitle());

    // A title too long to stand centred clear of the time-frame box ends
    // left of it on the screen; on paper, where the box is not, it is centred.
    CBrandRecord wide;
    wide.code = "1334";
    wide.name = "四国物産ホールディングス株式会社グループ本社";
    wide.market = "東証スタンダード";
    wide.business = "卸売業";
    ASSERT_TRUE(database.InsertBrand(wide));
    WritePrices("1334", KnownBars());
    ShowBrand("1334");
    const int box = m_chart->FindWindow(kIdTimeFrameCombo)->GetPosition().x;
    // Over the title's row, left of the price labels' column.
    const auto inkColumns = [box](const wxImage& image) {
        int left = kWidth, right = -1;
        for (int y = 0; y < kPriceTop - 3; ++y)
            for (int x = 0; x < box + 100; ++x)
                if (IsDark(image, x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return std::pair(left, right);
    };
    const auto [screenLeft, screenRight] = inkColumns(Paint());
    EXPECT_LT(screenRight, box);
    EXPECT_GT(screenRight, box - 40);
    const auto [pageLeft, pageRight] = inkColumns(Paint(true));
    EXPECT_GT(pageRight, box);
    EXPECT_NEAR((pageLeft + pageRight) / 2, kWidth / 2, 60);
    database.Disconnect();
    m_pool.ClearBrand("");
}

TEST_F(ChartWindowTest, PrintedPageHasNoBackgroundAndNoCursor) {
    const CChart bars = KnownBars();
    WritePrices("1301", bars);
    ShowBrand("1301");
    Paint();
    m_chart->OnMouseMove(wxPoint(m_chart->DateToX(bars[6].date), 150));
    const wxImage page = Paint(true);
    EXPECT_EQ(0x1EC80A, PixelRef(page, 5, 5)); // the bitmap's own colour stays
    int dots = 0;
    for (int x = 30; x < 740; ++x)
        dots += IsDark(page, x, 150);
    EXPECT_LT(dots, 5); // at most the wick of bar 1
    // The candles are there.
    EXPECT_EQ(kRed, PixelRef(page, m_chart->DateToX(bars[5].date) - 8, 275));
}

TEST_F(ChartWindowTest, PrintsToAPdfPage) {
    WritePrices("1301", RisingBars(20230104, 300));
    ShowBrand("1301");
    const std::string path = m_folder.File("page.pdf");
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 842, 595);
    cairo_t* cr = cairo_create(surface);
    {
        wxGraphicsContext* context =
            wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(cr);
        ASSERT_NE(nullptr, context);
        wxGCDC dc(context);
        m_chart->PrintPage(dc, wxSize(842, 595));
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    const std::string pdf = m_folder.Read("page.pdf");
    ASSERT_GT(pdf.size(), 2000u);
    EXPECT_EQ("%PDF", pdf.substr(0, 4));
    EXPECT_EQ("", m_chart->GetErrorText());
}

} // namespace
