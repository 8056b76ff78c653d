// Cost of every indicator code asked at every bar of a long series with the
// periods the chart and keywords use; per-call cost should not follow the length.
#include "engine/Indicator.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <string>

#include "core/Chart.h"

namespace {

struct Usual {
    int code, p1, p2, p3;
};

// Code 1004's p2 (the last bar of its range) is set per call to the bar itself.
const Usual kUsual[] = {
    {1, 25, 0, 0},    {2, 25, 0, 0},    {3, 14, 0, 0},    {4, 14, 0, 0},    {5, 9, 0, 0},
    {6, 12, 0, 0},    {7, 25, 0, 0},    {8, 9, 0, 0},     {9, 9, 0, 0},     {11, 0, 0, 0},
    {12, 0, 0, 0},    {13, 5, 25, 0},   {14, 0, 0, 0},    {15, 5, 25, 0},   {16, 0, 0, 0},
    {21, 0, 0, 0},    {22, 0, 0, 0},    {31, 0, 0, 0},    {32, 0, 0, 0},    {41, 0, 0, 0},
    {51, 9, 26, 0},   {52, 9, 26, 0},   {61, 0, 0, 0},    {71, 0, 0, 0},    {72, 0, 0, 0},
    {81, 9, 0, 0},    {91, 9, 0, 0},    {92, 9, 0, 0},    {93, 9, 0, 0},    {101, 12, 0, 0},
    {102, 0, 0, 0},   {103, 0, 0, 0},   {201, 12, 26, 0}, {202, 9, 12, 26}, {203, 9, 12, 26},
    {204, 9, 12, 26}, {301, 14, 0, 0},  {401, 17, 0, 0},  {402, 0, 0, 0},   {501, 17, 0, 0},
    {502, 0, 0, 0},   {600, 17, 0, 0},  {701, 20, 0, 0},  {702, 20, 0, 0},  {703, 0, 0, 0},
    {704, 0, 0, 0},   {800, 20, 0, 0},  {810, 20, 0, 0},  {900, 5, 0, 0},   {1000, 14, 0, 0},
    {1001, 14, 0, 0}, {1002, 14, 0, 0}, {1003, 14, 0, 0}, {1004, 14, 0, 0}, {1010, 14, 0, 0},
    {1011, 14, 0, 0}, {1100, 0, 0, 0},  {1101, 0, 0, 0},  {1102, 0, 0, 0},  {1200, 0, 0, 0},
    {1201, 0, 0, 0},  {1202, 0, 0, 0},  {1203, 0, 0, 0},  {1204, 0, 0, 0},  {1205, 0, 0, 0},
    {1206, 0, 0, 0},  {1207, 0, 0, 0},  {1208, 0, 0, 0},  {1209, 0, 0, 0},  {1210, 0, 0, 0},
    {1211, 0, 0, 0},
};

// Business days from 1990 on with a wavy, trending price.
const CChart& Series(int bars) {
    static CChart series = [] {
        CChart s;
        CDate date(19900104);
        for (int k = 0; k < 10000; ++k) {
            CDayRecord bar;
            bar.date = date;
            const double c = 1000 + k * 0.05 + 80 * std::sin(k / 17.0) + 25 * std::sin(k / 3.1);
            bar.open = c - 4;
            bar.close = c;
            bar.high = c + 6 + (k % 5);
            bar.low = c - 7 - (k % 3);
            bar.volume = 100000 + (k * 7919) % 50000;
            bar.rawClose = c;
            s.push_back(bar);
            do
                date.NextDay();
            while (date.IsWeekend());
        }
        return s;
    }();
    static CChart shorter(series.begin(), series.begin() + 1000);
    return bars == 1000 ? shorter : series;
}

// One iteration asks the code at every bar of the series.
void EveryBar(benchmark::State& state, Usual u, int bars) {
    const CChart& s = Series(bars);
    double out[5];
    for (auto _ : state) {
        for (int i = 0; i < bars; ++i) {
            const int p2 = u.code == 1004 ? i : u.p2;
            benchmark::DoNotOptimize(CalcIndicator(s, u.code, i, u.p1, p2, u.p3, out, sizeof out));
        }
        benchmark::ClobberMemory();
    }
    state.counters["per_call"] = benchmark::Counter(static_cast<double>(bars),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

const bool kRegistered = [] {
    for (const Usual& u : kUsual)
        for (int bars : {1000, 10000})
            benchmark::RegisterBenchmark(
                ("Indicator/" + std::to_string(u.code) + "/bars:" + std::to_string(bars)).c_str(),
                EveryBar, u, bars)
                ->Unit(benchmark::kMillisecond);
    return true;
}();

// The same code at growing periods: the cost follows the window.
void AdxByPeriod(benchmark::State& state) {
    const CChart& s = Series(10000);
    const int period = static_cast<int>(state.range(0));
    double out;
    for (auto _ : state)
        for (int i = 0; i < 10000; ++i)
            benchmark::DoNotOptimize(CalcIndicator(s, 1000, i, period, 0, 0, &out, sizeof out));
}
BENCHMARK(AdxByPeriod)->Arg(7)->Arg(14)->Arg(28)->Unit(benchmark::kMillisecond);

} // namespace
