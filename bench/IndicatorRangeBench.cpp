// The values of 375 visible bars, as a chart pane asks for them: one call per
// bar against one call for the range, for the MACD signal (one MACD list and
// the walks of many bars side by side) and the RSI (windows summed side by side).
#include "engine/Indicator.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

#include "core/Chart.h"

namespace {

constexpr int kBars = 1200;
constexpr int kVisible = 375;

const CChart& Series() {
    static const CChart series = [] {
        CChart s;
        CDate date(20180104);
        for (int k = 0; k < kBars; ++k, date.NextBusinessDay()) {
            CDayRecord bar;
            bar.date = date;
            const double c = 1000 + 80 * std::sin(k / 17.0) + 25 * std::sin(k / 3.1);
            bar.open = c - 4;
            bar.close = bar.rawClose = c;
            bar.high = c + 6 + (k % 5);
            bar.low = c - 7 - (k % 3);
            bar.volume = 100000 + (k * 7919) % 50000;
            s.push_back(bar);
        }
        return s;
    }();
    return series;
}

struct Code {
    int code, p1, p2, p3;
};
// The chart's default MACD signal (9 over 5 and 20) and RSI (9).
constexpr Code kSignal{202, 9, 5, 20};
constexpr Code kRsi{4, 9, 0, 0};

void PerBar(benchmark::State& state, Code c) {
    const CChart& s = Series();
    std::vector<double> values(kVisible);
    for (auto _ : state) {
        for (int k = 0; k < kVisible; ++k)
            CalcIndicator(s, c.code, kBars - kVisible + k, c.p1, c.p2, c.p3, &values[k],
                          sizeof(double));
        benchmark::DoNotOptimize(values.data());
    }
}

void Range(benchmark::State& state, Code c) {
    const CChart& s = Series();
    std::vector<double> values(kVisible);
    for (auto _ : state) {
        CalcIndicatorRange(s, c.code, kBars - kVisible, kBars - 1, c.p1, c.p2, c.p3, values.data());
        benchmark::DoNotOptimize(values.data());
    }
}

BENCHMARK_CAPTURE(PerBar, signal, kSignal)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Range, signal, kSignal)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PerBar, rsi, kRsi)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Range, rsi, kRsi)->Unit(benchmark::kMillisecond);

} // namespace
