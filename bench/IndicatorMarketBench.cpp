// One indicator at a time over the whole 320-bar series of every brand, as the
// chart's range forms give them, each printed beside the figure of the same
// work in numpy and bottleneck (bench/indicator_peers.py, same data, recorded
// below). TESSARO_PEER_EXPORT=<folder> writes the closes, highs and lows that
// the peer script reads.
#include "engine/Indicator.h"
#include "engine/SeriesColumns.h"
#include "MarketSeries.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int kBars = kMarketBars;

// The fields of every series, gathered once as numpy's arrays are filled
// once, and laid out field by field (every close, then every high...) as in
// numpy's arrays: each field's room is taken for all series before the next.
const std::vector<CSeriesColumns>& AllColumns() {
    static const std::vector<CSeriesColumns> all = [] {
        const auto& market = MarketSeries();
        std::vector<CSeriesColumns> columns(market.size());
        for (auto field : {&CSeriesColumns::close, &CSeriesColumns::high, &CSeriesColumns::low,
                           &CSeriesColumns::volume})
            for (size_t k = 0; k < market.size(); ++k)
                (columns[k].*field).reserve(market[k]->size());
        for (size_t k = 0; k < market.size(); ++k)
            columns[k].Assign(*market[k]);
        return columns;
    }();
    return all;
}

// One row of kBars per series, NaN before a series' first bar.
void ExportField(const std::string& path, double CDayRecord::*field) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::vector<double> row(kBars);
    for (const ChartPtr& series : MarketSeries()) {
        const size_t n = std::min<size_t>(series->size(), kBars);
        std::fill(row.begin(), row.end(), std::numeric_limits<double>::quiet_NaN());
        for (size_t k = 0; k < n; ++k)
            row[kBars - n + k] = (*series)[series->size() - n + k].*field;
        std::fwrite(row.data(), sizeof(double), row.size(), f);
    }
    if (std::fclose(f) != 0) std::abort();
}

const bool kExported = [] {
    const char* folder = std::getenv("TESSARO_PEER_EXPORT");
    if (!folder) return false;
    ExportField(std::string(folder) + "/closes.f64", &CDayRecord::close);
    ExportField(std::string(folder) + "/highs.f64", &CDayRecord::high);
    ExportField(std::string(folder) + "/lows.f64", &CDayRecord::low);
    return true;
}();

struct Code {
    int code, p1, p2, p3;
};

// Times `codes` over every series; peerMs is the peer's median for the same
// work, measured on this machine (bench/indicator_peers.py).
void Run(benchmark::State& state, std::vector<Code> codes, double peerMs) {
    const auto& all = AllColumns();
    std::vector<double> values(kBars);
    for (auto _ : state) {
        for (const CSeriesColumns& series : all) {
            const int n = static_cast<int>(series.size());
            values.resize(static_cast<size_t>(n));
            for (const Code& c : codes)
                CalcIndicatorRange(series, c.code, 0, n - 1, c.p1, c.p2, c.p3, values.data());
            benchmark::DoNotOptimize(values.data());
        }
    }
    state.counters["peer_ms"] = peerMs;
}

// Gathering the columns of every series, which all the rows above share.
void Gather(benchmark::State& state) {
    const auto& all = MarketSeries();
    CSeriesColumns columns;
    for (auto _ : state) {
        for (const ChartPtr& series : all) {
            columns.Assign(*series);
            benchmark::DoNotOptimize(columns.close.data());
        }
    }
}

// The Bollinger overlay as the chart fills it: average and deviation together.
void RunBollinger(benchmark::State& state, double peerMs) {
    const auto& all = AllColumns();
    std::vector<double> averages(kBars), deviations(kBars);
    for (auto _ : state) {
        for (const CSeriesColumns& series : all) {
            const int n = static_cast<int>(series.size());
            averages.resize(static_cast<size_t>(n));
            deviations.resize(static_cast<size_t>(n));
            CalcBollingerRange(series, 0, n - 1, 20, averages.data(), deviations.data());
            benchmark::DoNotOptimize(averages.data());
            benchmark::DoNotOptimize(deviations.data());
        }
    }
    state.counters["peer_ms"] = peerMs;
}

// The directional pane as the chart fills it: +DI, -DI and ADX together.
void RunDirectional(benchmark::State& state, double peerMs) {
    const auto& all = AllColumns();
    std::vector<double> plus(kBars), minus(kBars), adx(kBars);
    for (auto _ : state) {
        for (const CSeriesColumns& series : all) {
            const int n = static_cast<int>(series.size());
            plus.resize(static_cast<size_t>(n));
            minus.resize(static_cast<size_t>(n));
            adx.resize(static_cast<size_t>(n));
            CalcDirectionalRange(series, 0, n - 1, 14, plus.data(), minus.data(), adx.data());
            benchmark::DoNotOptimize(adx.data());
        }
    }
    state.counters["peer_ms"] = peerMs;
}

void RunIchimoku(benchmark::State& state, double peerMs) {
    const auto& all = MarketSeries();
    std::vector<double> lines(5 * kBars);
    for (auto _ : state) {
        for (const ChartPtr& series : all) {
            const int n = static_cast<int>(series->size());
            lines.resize(5 * static_cast<size_t>(n));
            CalcIchimokuRange(*series, 0, n - 1, lines.data());
            benchmark::DoNotOptimize(lines.data());
        }
    }
    state.counters["peer_ms"] = peerMs;
}

// Peer medians in ms (bottleneck move_mean / move_std / move_sum / move_max,
// numpy's windows times weights for the exponential walks), 4,014 series x
// 320 bars, medians of four runs interleaved with this bench on the shared 8-core
// build machine (load 2 to 2.5), December 2026.
BENCHMARK_CAPTURE(Run, sma25, std::vector<Code>{{1, 25, 0, 0}}, 3.28)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunBollinger, bollinger20, 13.1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, rsi14, std::vector<Code>{{4, 14, 0, 0}}, 27.9)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, macd, std::vector<Code>{{201, 12, 26, 0}, {202, 9, 12, 26}}, 102)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunDirectional, dmi_adx14, 72.8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, ema12, std::vector<Code>{{101, 12, 0, 0}}, 30.4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunIchimoku, ichimoku, 93.8)->Unit(benchmark::kMillisecond);
BENCHMARK(Gather)->Unit(benchmark::kMillisecond);

} // namespace
