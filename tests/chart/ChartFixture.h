// Series, data folders and a chart window for the chart tests: bars written
// to a scratch data folder are served through the real stock pool, and the
// chart paints into a memory bitmap whose pixels the tests read.
#pragma once

#include "../library/ScratchFolder.h"
#include "chart/CandleChart.h"
#include "core/ChartLoader.h"
#include "core/MessageBus.h"
#include "core/SettingsDocument.h"
#include "core/StockPool.h"

#include <gtest/gtest.h>

#include <functional>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

inline CDayRecord Bar(const CDate& date, double open, double high, double low, double close) {
    CDayRecord bar;
    bar.date = date;
    bar.open = open;
    bar.high = high;
    bar.low = low;
    bar.close = close;
    bar.volume = 1000;
    bar.rawClose = close;
    return bar;
}

// count bars on consecutive business days from the first business day on or
// after `first`; make(i) gives the prices of bar i with its date filled in.
inline CChart BusinessBars(int first, int count, const std::function<CDayRecord(int)>& make) {
    CChart chart;
    CDate d(first);
    if (!d.IsBusinessDay()) d.NextBusinessDay();
    for (int i = 0; i < count; ++i, d.NextBusinessDay()) {
        CDayRecord bar = make(i);
        bar.date = d;
        chart.push_back(bar);
    }
    return chart;
}

// Gently rising bars around 1000.
inline CChart RisingBars(int first, int count) {
    return BusinessBars(first, count, [](int i) {
        const double base = 1000 + i;
        return Bar(CDate(), base, base + 8, base - 6, base + 4);
    });
}

class ChartWindowTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 563; // a price pane 500 pixels high without indicator panes

    void SetUp() override {
        CSettingsDocument::GetInstance() = CSettingsDocument();
        platform::fs::MakeDirectory(m_folder.File("daily"));
        m_pool.priceFolder = m_folder.File("daily");
        m_pool.ClearAll();
        m_frame = new wxFrame(nullptr, wxID_ANY, "chart test", wxDefaultPosition, wxSize(900, 700));
        m_chart = new CCandleChart;
        ASSERT_TRUE(m_chart->Create(m_frame));
        m_chart->SetClientSize(kWidth, kHeight);
        m_chart->OnSize(kWidth, kHeight);
    }

    void TearDown() override {
        m_frame->Destroy();
        wxTheApp->ProcessIdle(); // deletes the frame and the chart
        m_pool.ClearAll();
        m_pool.priceFolder.clear();
        CSettingsDocument::GetInstance() = CSettingsDocument();
    }

    void WritePrices(const String& code, const CChart& bars) {
        std::string data;
        for (const CDayRecord& bar : bars)
            AppendPriceRecord(data, bar);
        ASSERT_TRUE(platform::fs::WriteFileAtomic(m_folder.File("daily/" + code + ".dat"), data));
        m_pool.ClearChart(code);
    }

    void Send(const char* name, const char* key, const CVariant& value) {
        CMessageBus::GetInstance().Send(name, nullptr, CVariantMap(key, value));
    }

    // Shows a brand whose bars were written, through the bus as the list does.
    void ShowBrand(const String& code) { Send("CandleChangeBrand", "Brand", code); }

    wxImage Paint(bool print = false) {
        wxBitmap bitmap(kWidth, kHeight);
        wxMemoryDC dc(bitmap);
        // A colour the chart never uses shows what a paint left untouched.
        dc.SetBackground(wxBrush(wxColour(10, 200, 30)));
        dc.Clear();
        m_chart->DoPaint(dc, print);
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    }

    static int PixelRef(const wxImage& image, int x, int y) {
        return image.GetRed(x, y) | image.GetGreen(x, y) << 8 | image.GetBlue(x, y) << 16;
    }

    // Dotted lines come out as dark grey rather than black.
    static bool IsDark(const wxImage& image, int x, int y) {
        return image.GetRed(x, y) < 64 && image.GetGreen(x, y) < 64 && image.GetBlue(x, y) < 64;
    }

    CVariantMap& ChartSection() {
        return CSettingsDocument::GetInstance().GetSection("CandleChart");
    }

    ScratchFolder m_folder;
    CStockPool& m_pool = CStockPool::GetInstance();
    wxFrame* m_frame = nullptr;
    CCandleChart* m_chart = nullptr;
};
