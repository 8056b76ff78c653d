// Figures of the chart window (xvfb-run build/bench/chart_bench): a full
// paint of 375 daily bars with two indicator panes into a memory bitmap, and
// one mouse move with its repaint. Aims: paint under 10 ms, move under 2 ms.
#include "ChartBenchFixture.h"

#include "chart/CandleIndicator.h"
#include "chart/ChartDrawing.h"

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
        WriteBenchBrand("chart_bench");
        chart = OpenBenchChart({&rsi, &macd});
    }

    LinePane rsi{8, 14};
    LinePane macd{7, 26};
    CCandleChart* chart = nullptr;
};

Fixture& GetFixture() {
    static Fixture* fixture = new Fixture;
    return *fixture;
}

void BM_FullPaint375Bars(benchmark::State& state) {
    PaintEveryStep(state, *GetFixture().chart);
}
BENCHMARK(BM_FullPaint375Bars)->Unit(benchmark::kMillisecond);

void BM_CursorMove(benchmark::State& state) {
    MoveMouseEveryStep(state, *GetFixture().chart);
}
BENCHMARK(BM_CursorMove)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunChartBenchmarks(argc, argv);
}
