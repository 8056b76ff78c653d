// Figures of the chart with its plug-ins (xvfb-run build/bench/plugin_bench):
// a full paint of 375 daily bars with all seventeen plug-ins on, with the
// eleven indicator panes alone, and a mouse move over them. Aim: the full
// paint with all seventeen under 15 ms.
#include "chart/CandleBB.h"
#include "chart/CandleChart.h"
#include "chart/CandleDMI.h"
#include "chart/CandleHighLow.h"
#include "chart/CandleIchimoku.h"
#include "chart/CandleMA.h"
#include "chart/CandleMACD.h"
#include "chart/CandleMargin.h"
#include "chart/CandleOscillator.h"
#include "chart/CandleSAR.h"
#include "chart/CandleTrendLine.h"
#include "chart/CandleVR.h"
#include "chart/CandleVolume.h"
#include "core/ChartLoader.h"
#include "core/StockPool.h"
#include "platform/folders.h"
#include "platform/fs.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/init.h>

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 700;

std::vector<CCandlePlugin*> Panes() {
    std::vector<CCandlePlugin*> panes = {&CCandleVolume::GetInstance(),
                                         &CCandleMargin::GetInstance(), &CCandleMACD::GetInstance(),
                                         &CCandleVR::GetInstance(), &CCandleDMI::GetInstance()};
    for (OscillatorKind kind :
         {OscillatorKind::kRSI, OscillatorKind::kRCI, OscillatorKind::kSTC, OscillatorKind::kWR,
          OscillatorKind::kPsyco, OscillatorKind::kKairi})
        panes.push_back(&CCandleOscillator::GetInstance(kind));
    return panes;
}

std::vector<CCandlePlugin*> Overlays() {
    return {&CCandleHighLow::GetInstance(),  &CCandleBB::GetInstance(),
            &CCandleMA::GetInstance(),       &CCandleSAR::GetInstance(),
            &CCandleIchimoku::GetInstance(), &CCandleTrendLine::GetInstance()};
}

// A brand of 1200 wavy daily bars with weekly margin balances, charted at the
// widest zoom (375 bars).
struct Fixture {
    Fixture() {
        const String folder = platform::folders::TempFolder() + "plugin_bench";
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

        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1100, 800));
        chart = new CCandleChart;
        chart->Create(frame);
        frame->Show();
        chart->SetClientSize(kWidth, kHeight);
        chart->OnSize(kWidth, kHeight);
        CMessageBus::GetInstance().Send("CandleChangeBrand", nullptr, CVariantMap("Brand", "1301"));
        chart->SetBarWidth(15, false);
        wxYield();
    }

    // Switches on exactly these plug-ins and paints once.
    void Use(const std::vector<CCandlePlugin*>& plugins) {
        for (CCandlePlugin* plugin : std::vector(chart->GetPlugins()))
            chart->RemovePlugin(plugin);
        for (CCandlePlugin* plugin : plugins)
            chart->AddPlugin(plugin);
        chart->UpdateView(false);
    }

    wxFrame* frame = nullptr;
    CCandleChart* chart = nullptr;
};

Fixture& GetFixture() {
    static Fixture* fixture = new Fixture;
    return *fixture;
}

void FullPaint(benchmark::State& state, const std::vector<CCandlePlugin*>& plugins) {
    Fixture& f = GetFixture();
    f.Use(plugins);
    wxBitmap bitmap(kWidth, kHeight);
    wxMemoryDC dc(bitmap);
    for (auto _ : state) {
        f.chart->Refresh(); // everything is drawn again
        f.chart->DoPaint(dc, false);
    }
    state.counters["visible"] =
        f.chart->GetView().LastIndex() - f.chart->GetView().FirstIndex() + 1;
    state.counters["plugins"] = static_cast<double>(plugins.size());
}

void BM_FullPaintAllPlugins(benchmark::State& state) {
    std::vector<CCandlePlugin*> all = Overlays();
    for (CCandlePlugin* pane : Panes())
        all.push_back(pane);
    FullPaint(state, all);
}
BENCHMARK(BM_FullPaintAllPlugins)->Unit(benchmark::kMillisecond);

void BM_FullPaintIndicatorPanes(benchmark::State& state) {
    FullPaint(state, Panes());
}
BENCHMARK(BM_FullPaintIndicatorPanes)->Unit(benchmark::kMillisecond);

void BM_FullPaintNoPlugins(benchmark::State& state) {
    FullPaint(state, {});
}
BENCHMARK(BM_FullPaintNoPlugins)->Unit(benchmark::kMillisecond);

// Every pane adds its values at the bar under the mouse; the picture is reused.
void BM_CursorMoveOverPanes(benchmark::State& state) {
    Fixture& f = GetFixture();
    f.Use(Panes());
    wxBitmap bitmap(kWidth, kHeight);
    wxMemoryDC dc(bitmap);
    f.chart->DoPaint(dc, false);
    int step = 0;
    for (auto _ : state) {
        f.chart->OnMouseMove(wxPoint(100 + (step * 37) % 800, 60 + (step * 53) % 600));
        f.chart->DoPaint(dc, false);
        ++step;
    }
}
BENCHMARK(BM_CursorMoveOverPanes)->Unit(benchmark::kMillisecond);

} // namespace

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
