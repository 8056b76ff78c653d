// Figures of the chart with its plug-ins (xvfb-run build/bench/plugin_bench):
// a full paint of 375 daily bars with all seventeen plug-ins on, with the
// eleven indicator panes alone, each plug-in alone, and a mouse move over
// the panes. Aim: the full paint with all seventeen under 10 ms.
#include "ChartBenchFixture.h"

#include "chart/CandleBB.h"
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
#include "platform/text.h"

namespace {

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

std::vector<CCandlePlugin*> AllPlugins() {
    std::vector<CCandlePlugin*> all = Overlays();
    for (CCandlePlugin* pane : Panes())
        all.push_back(pane);
    return all;
}

struct Fixture {
    Fixture() {
        WriteBenchBrand("plugin_bench");
        chart = OpenBenchChart({});
    }

    // Switches on exactly these plug-ins and paints once.
    void Use(const std::vector<CCandlePlugin*>& plugins) {
        for (CCandlePlugin* plugin : std::vector(chart->GetPlugins()))
            chart->RemovePlugin(plugin);
        for (CCandlePlugin* plugin : plugins)
            chart->AddPlugin(plugin);
        chart->UpdateView(false);
    }

    CCandleChart* chart = nullptr;
};

Fixture& GetFixture() {
    static Fixture* fixture = new Fixture;
    return *fixture;
}

void FullPaint(benchmark::State& state, const std::vector<CCandlePlugin*>& plugins) {
    Fixture& f = GetFixture();
    f.Use(plugins);
    PaintEveryStep(state, *f.chart);
    state.counters["plugins"] = static_cast<double>(plugins.size());
}

void BM_FullPaintAllPlugins(benchmark::State& state) {
    FullPaint(state, AllPlugins());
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

// One plug-in at a time: less the paint without plug-ins, its own cost.
void BM_FullPaintOnePlugin(benchmark::State& state) {
    CCandlePlugin* plugin = AllPlugins().at(static_cast<size_t>(state.range(0)));
    FullPaint(state, {plugin});
    state.SetLabel(platform::text::Cp932ToUtf8Lossy(plugin->GetName()));
}
BENCHMARK(BM_FullPaintOnePlugin)->DenseRange(0, 16)->Unit(benchmark::kMillisecond);

// Every pane adds its values at the bar under the mouse; the picture is reused.
void BM_CursorMoveOverPanes(benchmark::State& state) {
    Fixture& f = GetFixture();
    f.Use(Panes());
    MoveMouseEveryStep(state, *f.chart);
}
BENCHMARK(BM_CursorMoveOverPanes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunChartBenchmarks(argc, argv);
}
