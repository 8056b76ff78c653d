// Figures of the chart window (xvfb-run build/bench/chart_bench): a full
// paint of 375 daily bars with two indicator panes into a memory bitmap, and
// one mouse move with its repaint. Aims: paint under 10 ms, move under 2 ms.
#include "chart/CandleChart.h"
#include "chart/CandleIndicator.h"
#include "chart/ChartDrawing.h"
#include "core/ChartLoader.h"
#include "core/StockPool.h"
#include "platform/folders.h"
#include "platform/fs.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/init.h>

namespace {

// A pane with a line through every visible bar, as the oscillators draw.
class LinePane : public CCandleIndicator {
public:
    LinePane(int order, int period) : m_order(order), m_period(period) {}
    const char* GetName() const override { return "line"; }
    int GetDrawOrder() const override { return m_order; }
    void Calculate() override {
        AddLegend("line", 0xFF0000);
        const CChart& series = *m_chart->GetSeries();
        const CCandleChartView& view = m_chart->GetView();
        m_values.clear();
        for (int i = view.FirstIndex(); i <= std::min<int>(view.LastIndex(), series.size() - 1);
             ++i)
            m_values.push_back(series[i].close - series[std::max(0, i - m_period)].close);
    }
    void CalcRange() override {
        m_minimum = m_maximum = 0;
        for (double v : m_values) {
            m_minimum = std::min(m_minimum, v);
            m_maximum = std::max(m_maximum, v);
        }
    }
    void DrawLines(wxDC& dc) override {
        const CChart& series = *m_chart->GetSeries();
        const int first = m_chart->GetView().FirstIndex();
        std::vector<wxPoint> points;
        for (size_t i = 0; i < m_values.size(); ++i)
            points.emplace_back(DateToX(series[first + i].date), ValueToY(m_values[i]));
        dc.SetPen(SolidPen(0x0000FF));
        dc.DrawLines(static_cast<int>(points.size()), points.data());
    }
    void AddCursorValues(int index, CCandleCursorInfo& cursor) override {
        cursor.AddValue("line", index);
    }

private:
    int m_order;
    int m_period;
    std::vector<double> m_values;
};

struct Fixture {
    Fixture() {
        folder = platform::folders::TempFolder() + "chart_bench";
        platform::fs::MakeDirectories(folder + "/daily");
        std::string data;
        CDate d(20210104);
        double close = 1000;
        for (int i = 0; i < 1200; ++i, d.NextBusinessDay()) {
            CDayRecord bar;
            bar.date = d;
            bar.open = close;
            close += std::sin(i * 0.3) * 20 + (i % 7) - 3;
            bar.close = close;
            bar.high = std::max(bar.open, close) + 5;
            bar.low = std::min(bar.open, close) - 5;
            bar.volume = 10000 + i;
            AppendPriceRecord(data, bar);
        }
        platform::fs::WriteFileAtomic(folder + "/daily/1301.dat", data);
        CStockPool::GetInstance().priceFolder = folder + "/daily";

        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1100, 800));
        chart = new CCandleChart;
        chart->Create(frame);
        frame->Show();
        chart->SetClientSize(1000, 700);
        chart->OnSize(1000, 700);
        chart->AddPlugin(&rsi);
        chart->AddPlugin(&macd);
        CMessageBus::GetInstance().Send("CandleChangeBrand", nullptr, CVariantMap("Brand", "1301"));
        chart->SetBarWidth(15, false); // 375 bars
        wxYield();
    }

    String folder;
    wxFrame* frame = nullptr;
    CCandleChart* chart = nullptr;
    LinePane rsi{8, 14};
    LinePane macd{7, 26};
};

Fixture& GetFixture() {
    static Fixture* fixture = new Fixture;
    return *fixture;
}

void BM_FullPaint375Bars(benchmark::State& state) {
    Fixture& f = GetFixture();
    wxBitmap bitmap(1000, 700);
    wxMemoryDC dc(bitmap);
    for (auto _ : state) {
        f.chart->Refresh(); // the kept picture is drawn again
        f.chart->DoPaint(dc, false);
    }
    state.counters["bars"] = f.chart->GetView().LastIndex() - f.chart->GetView().FirstIndex() + 1;
}
BENCHMARK(BM_FullPaint375Bars)->Unit(benchmark::kMillisecond);

void BM_CursorMove(benchmark::State& state) {
    Fixture& f = GetFixture();
    wxBitmap bitmap(1000, 700);
    wxMemoryDC dc(bitmap);
    f.chart->DoPaint(dc, false);
    int step = 0;
    for (auto _ : state) {
        // Across bars and panes, with the repaint the move asks for.
        f.chart->OnMouseMove(wxPoint(100 + (step * 37) % 800, 60 + (step * 53) % 600));
        f.chart->DoPaint(dc, false);
        ++step;
    }
}
BENCHMARK(BM_CursorMove)->Unit(benchmark::kMillisecond);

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
