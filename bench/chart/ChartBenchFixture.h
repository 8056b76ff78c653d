// What the chart benchmarks share: brand 1301 of 1200 wavy daily bars with
// weekly margin balances in a scratch data folder, a chart window showing it
// at the widest zoom (375 bars), and the start of wx on a display.
#pragma once

#include "chart/CandleChart.h"
#include "chart/CandlePlugin.h"
#include "core/ChartLoader.h"
#include "core/StockPool.h"
#include "platform/folders.h"
#include "platform/fs.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/init.h>

inline constexpr int kBenchWidth = 1000;
inline constexpr int kBenchHeight = 700;

// Writes the brand into the folder `name` under the temporary folder and
// points the stock pool at it.
inline void WriteBenchBrand(const char* name) {
    const String folder = platform::folders::TempFolder() + name;
    platform::fs::MakeDirectories(folder + "/daily");
    platform::fs::MakeDirectories(folder + "/margin");
    std::string prices;
    std::string margins;
    CDate d(20210104);
    double close = 1000;
    for (int i = 0; i < 1200; ++i, d.NextBusinessDay()) {
        CDayRecord bar;
        bar.date = d;
        bar.open = close;
        close += std::sin(i * 0.3) * 20 + (i % 7) - 3;
        bar.close = bar.rawClose = close;
        bar.high = std::max(bar.open, close) + 5;
        bar.low = std::min(bar.open, close) - 5;
        bar.volume = 10000 + (i * 37 % 101) * 100;
        AppendPriceRecord(prices, bar);
        if (i % 5 == 4) AppendMarginRecord(margins, {d, 50000.0 + i * 10, 20000.0 + i * 7});
    }
    platform::fs::WriteFileAtomic(folder + "/daily/1301.dat", prices);
    platform::fs::WriteFileAtomic(folder + "/margin/mg1301.dat", margins);
    CStockPool::GetInstance().priceFolder = folder + "/daily";
    CStockPool::GetInstance().marginFolder = folder + "/margin";
}

// A shown chart window with the plug-ins, charting the brand at the widest zoom.
inline CCandleChart* OpenBenchChart(const std::vector<CCandlePlugin*>& plugins) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1100, 800));
    auto* chart = new CCandleChart;
    chart->Create(frame);
    frame->Show();
    chart->SetClientSize(kBenchWidth, kBenchHeight);
    chart->OnSize(kBenchWidth, kBenchHeight);
    for (CCandlePlugin* plugin : plugins)
        chart->AddPlugin(plugin);
    CMessageBus::GetInstance().Send("CandleChangeBrand", nullptr, CVariantMap("Brand", "1301"));
    chart->SetBarWidth(kZoomMax, false);
    wxYield();
    return chart;
}

// Each step draws the whole picture again into a memory bitmap.
inline void PaintEveryStep(benchmark::State& state, CCandleChart& chart) {
    wxBitmap bitmap(kBenchWidth, kBenchHeight);
    wxMemoryDC dc(bitmap);
    for (auto _ : state) {
        chart.Refresh(); // the kept picture is drawn again
        chart.DoPaint(dc, false);
    }
    state.counters["bars"] = chart.GetView().LastIndex() - chart.GetView().FirstIndex() + 1;
}

// Each step moves the mouse to another bar and pane, with the repaint the
// move asks for; the picture under the cursor marks is reused.
inline void MoveMouseEveryStep(benchmark::State& state, CCandleChart& chart) {
    wxBitmap bitmap(kBenchWidth, kBenchHeight);
    wxMemoryDC dc(bitmap);
    chart.DoPaint(dc, false);
    int step = 0;
    for (auto _ : state) {
        chart.OnMouseMove(wxPoint(100 + (step * 37) % 800, 60 + (step * 53) % 600));
        chart.DoPaint(dc, false);
        ++step;
    }
}

class ChartBenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// The main of a chart benchmark: wx without a main loop, then the benchmarks.
inline int RunChartBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new ChartBenchApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
