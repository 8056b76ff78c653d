// Every indicator of the chart over whole 320-bar series of 4,000 brands (the
// price quick file of the shared folder): moving average, RSI, MACD with its
// signal, Bollinger average and deviation, and the ichimoku lines; asked bar
// by bar as the per-bar routine gives them, and as one range per series. The
// directional pane (DMI with its ADX) is measured on its own.
#include "engine/Indicator.h"
#include "MarketSeries.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr int kBars = kMarketBars;

struct Code {
    int code, p1, p2, p3;
};
// MA 25, RSI 14, MACD (12, 26) and its signal 9, Bollinger 20 (average and
// deviation); then the five ichimoku lines (code 1200).
constexpr Code kValueCodes[] = {{1, 25, 0, 0},    {4, 14, 0, 0}, {201, 12, 26, 0},
                                {202, 9, 12, 26}, {1, 20, 0, 0}, {800, 20, 0, 0}};

void BM_EveryIndicatorPerBar(benchmark::State& state) {
    const auto& all = MarketSeries();
    double sink = 0;
    for (auto _ : state) {
        for (const ChartPtr& series : all) {
            const int n = static_cast<int>(series->size());
            for (const Code& c : kValueCodes)
                for (int i = 0; i < n; ++i) {
                    double value = 0;
                    if (CalcIndicator(*series, c.code, i, c.p1, c.p2, c.p3, &value, sizeof value) ==
                        0)
                        sink += value;
                }
            for (int i = 0; i < n; ++i) {
                double lines[5];
                CalcIndicator(*series, 1200, i, 0, 0, 0, lines, sizeof lines);
                sink += lines[0];
            }
        }
        benchmark::DoNotOptimize(sink);
    }
    state.counters["series"] = static_cast<double>(all.size());
}
BENCHMARK(BM_EveryIndicatorPerBar)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_EveryIndicatorRange(benchmark::State& state) {
    const auto& all = MarketSeries();
    std::vector<double> values(kBars);
    std::vector<double> lines(5 * kBars);
    for (auto _ : state) {
        for (const ChartPtr& series : all) {
            const int n = static_cast<int>(series->size());
            values.resize(static_cast<size_t>(n));
            lines.resize(5 * static_cast<size_t>(n));
            for (const Code& c : kValueCodes)
                CalcIndicatorRange(*series, c.code, 0, n - 1, c.p1, c.p2, c.p3, values.data());
            CalcIchimokuRange(*series, 0, n - 1, lines.data());
            benchmark::DoNotOptimize(values.data());
            benchmark::DoNotOptimize(lines.data());
        }
    }
    state.counters["series"] = static_cast<double>(all.size());
}
BENCHMARK(BM_EveryIndicatorRange)->Unit(benchmark::kMillisecond)->Iterations(3);

// The DMI pane as the chart asks for it: +DI and -DI bar by bar and the ADX
// of the whole range, with the period as the argument (14, the chart's, and
// 28: the time should double, not grow fourfold).
void BM_DirectionalPaneRange(benchmark::State& state) {
    const auto& all = MarketSeries();
    const int period = static_cast<int>(state.range(0));
    std::vector<double> adx(kBars);
    for (auto _ : state) {
        for (const ChartPtr& series : all) {
            const int n = static_cast<int>(series->size());
            adx.resize(static_cast<size_t>(n));
            CalcIndicator(*series, 1004, 0, period, n - 1, 0, adx.data(),
                          adx.size() * sizeof(double));
            for (int i = 0; i < n; ++i) {
                double di[2];
                CalcIndicator(*series, 1001, i, period, 0, 0, di, sizeof di);
            }
            benchmark::DoNotOptimize(adx.data());
        }
    }
}
BENCHMARK(BM_DirectionalPaneRange)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(14)->Arg(28);

// The same lines from the range forms of +DI (1002) and -DI (1003), the same
// values as the pairs bar by bar.
void BM_DirectionalPaneRangeForms(benchmark::State& state) {
    const auto& all = MarketSeries();
    std::vector<double> adx(kBars), plus(kBars), minus(kBars);
    for (auto _ : state) {
        for (const ChartPtr& series : all) {
            const int n = static_cast<int>(series->size());
            adx.resize(static_cast<size_t>(n));
            CalcIndicator(*series, 1004, 0, 14, n - 1, 0, adx.data(), adx.size() * sizeof(double));
            CalcIndicatorRange(*series, 1002, 0, n - 1, 14, 0, 0, plus.data());
            CalcIndicatorRange(*series, 1003, 0, n - 1, 14, 0, 0, minus.data());
            benchmark::DoNotOptimize(adx.data());
            benchmark::DoNotOptimize(plus.data());
            benchmark::DoNotOptimize(minus.data());
        }
    }
}
BENCHMARK(BM_DirectionalPaneRangeForms)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
