// Plug-ins stay inside their panes: an overlay's fill never covers the date
// labels or an indicator pane, and legend rows are as tall as their font.
#include "ChartFixture.h"

#include "chart/CandleIndicator.h"
#include "chart/ChartDrawing.h"
#include "chart/IndicatorCommands.h"

#include <wx/dcmemory.h>

namespace {

CCandlePlugin* PluginOf(int command) {
    for (const IndicatorCommand* e = IndicatorCommandTable(); e->command; ++e)
        if (e->command == command) return e->plugin;
    return nullptr;
}

class PaneClipTest : public ChartWindowTest {
protected:
    void SetUp() override {
        ChartWindowTest::SetUp();
        // Quiet bars, then a jump at the end: the bands of the jump reach far
        // beyond the visible highs and lows.
        WritePrices("1301", BusinessBars(20240104, 120, [](int i) {
                        const double p = i < 115 ? 1000 : 1000 + (i - 114) * 60;
                        return Bar(CDate(), p, p + 2, p - 2, p);
                    }));
        ShowBrand("1301");
        for (int command : {32835, 32832, 32842})
            m_chart->AddPlugin(PluginOf(command));
        m_chart->UpdateView(false);
    }
    void TearDown() override {
        for (int command : {32835, 32832, 32842})
            m_chart->RemovePlugin(PluginOf(command));
        ChartWindowTest::TearDown();
    }
};

TEST_F(PaneClipTest, OverlaysStayInThePricePaneAndLegendRowsFitTheirFont) {
    const wxImage image = Paint();
    const int priceBottom = m_chart->GetView().Layout().priceBottom;
    const int sigma3 = ChartSection().Get("CR_BB_Sigma3", 0xDCFADC).ToInt();
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (PixelRef(image, x, y) == sigma3)
                ++(y >= kPriceTop && y <= priceBottom ? inside : outside);
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);

    wxBitmap bitmap(10, 10);
    wxMemoryDC dc(bitmap);
    dc.SetFont(ChartFont(kChartFace, 90));
    const auto* dmi = static_cast<const CCandleIndicator*>(PluginOf(32842));
    EXPECT_GE(dmi->GetLegendRowHeight(), dc.GetCharHeight());
    EXPECT_GE(dmi->GetLegendRowHeight(), 12);
}

} // namespace
