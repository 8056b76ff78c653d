// Speed of the exchange calendar over fifty years of dates: the business-day
// test, stepping, jumping and counting, as series building and screening use them.
#include "core/Date.h"

#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

namespace {

// Every calendar day from 1975 to 2024.
const std::vector<CDate>& FiftyYears() {
    static const std::vector<CDate> days = [] {
        std::vector<CDate> out;
        for (CDate d(19750101); d.year < 2025; d.NextDay())
            out.push_back(d);
        return out;
    }();
    return days;
}

void BM_IsBusinessDay(benchmark::State& state) {
    const std::vector<CDate>& days = FiftyYears();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(days[i].IsBusinessDay());
        if (++i == days.size()) i = 0;
    }
}
BENCHMARK(BM_IsBusinessDay);

// The rules without the table, for comparison.
void BM_IsBusinessDayByRules(benchmark::State& state) {
    const std::vector<CDate>& days = FiftyYears();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(days[i].IsBusinessDayByRules());
        if (++i == days.size()) i = 0;
    }
}
BENCHMARK(BM_IsBusinessDayByRules);

void BM_NextBusinessDay(benchmark::State& state) {
    CDate d(19750101);
    for (auto _ : state) {
        d.NextBusinessDay();
        if (d.year >= 2025) d.SetInt(19750101);
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_NextBusinessDay);

void BM_PrevBusinessDay(benchmark::State& state) {
    CDate d(20241231);
    for (auto _ : state) {
        d.PrevBusinessDay();
        if (d.year < 1975) d.SetInt(20241231);
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_PrevBusinessDay);

// All business days of the fifty years, one step at a time.
void BM_StepThroughFiftyYears(benchmark::State& state) {
    int steps = 0;
    for (auto _ : state) {
        steps = 0;
        for (CDate d(19750101); d.year < 2025; d.NextBusinessDay())
            ++steps;
        benchmark::DoNotOptimize(steps);
    }
    state.SetItemsProcessed(state.iterations() * steps);
}
BENCHMARK(BM_StepThroughFiftyYears)->Unit(benchmark::kMicrosecond);

// From dates spread over the fifty years, n business days forward or back
// (12000 is about fifty years of business days).
void BM_AddBusinessDays(benchmark::State& state) {
    const std::vector<CDate>& days = FiftyYears();
    const int n = static_cast<int>(state.range(0));
    size_t i = 0;
    for (auto _ : state) {
        CDate d(days[i]);
        benchmark::DoNotOptimize(d.AddBusinessDays(n));
        i += 7919;
        if (i >= days.size()) i -= days.size();
    }
}
BENCHMARK(BM_AddBusinessDays)
    ->Arg(1)
    ->Arg(20)
    ->Arg(250)
    ->Arg(12000)
    ->Arg(-1)
    ->Arg(-20)
    ->Arg(-250)
    ->Arg(-12000);

// Business days between a date and one up to fifty years away, either way.
void BM_CountBusinessDays(benchmark::State& state) {
    const std::vector<CDate>& days = FiftyYears();
    size_t i = 0;
    size_t j = days.size() - 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(days[j].CountBusinessDays(days[i]));
        i += 7919;
        if (i >= days.size()) i -= days.size();
        j = days.size() - 1 - i / 2;
    }
}
BENCHMARK(BM_CountBusinessDays);

void BM_CountFirstToLastOfFiftyYears(benchmark::State& state) {
    const std::vector<CDate>& days = FiftyYears();
    for (auto _ : state) {
        benchmark::DoNotOptimize(days.back().CountBusinessDays(days.front()));
        benchmark::DoNotOptimize(days.front().CountBusinessDays(days.back()));
    }
}
BENCHMARK(BM_CountFirstToLastOfFiftyYears);

// Counts that leave the table: up to the last date, over every date, and
// between dates thousands of years out, whose partial years go by the rules.
void BM_CountFarRanges(benchmark::State& state) {
    CDate first;
    first.year = CDate::kFirstYear;
    first.month = first.day = 1;
    const CDate last(2147481231);
    const std::pair<CDate, CDate> ranges[] = {{CDate(20240105), last},
                                              {first, last},
                                              {CDate(31000704), CDate(1207760815)},
                                              {first, CDate(18991231)}};
    const auto& [from, to] = ranges[state.range(0)];
    for (auto _ : state) {
        benchmark::DoNotOptimize(to.CountBusinessDays(from));
        benchmark::DoNotOptimize(from.CountBusinessDays(to));
    }
}
BENCHMARK(BM_CountFarRanges)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

} // namespace
