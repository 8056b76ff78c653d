// Speed of the brand list's work without its window, over the generated
// folder of 4,000 brands with the pool warm: a ranking of every stock, and
// 40,000 list cells (4,000 brands by ten columns) valued and formatted.
#include "../MarketBenchFolder.h"
#include "navigation/BrandColumnSpec.h"
#include "navigation/FilterRankings.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

const CBrandList& AllBrands() {
    static const CBrandList brands = [] {
        CBrandList list;
        for (const String& code : MarketBenchFolder::Get().Codes())
            list.push_back(CBrand(code));
        return list;
    }();
    return brands;
}

template <typename Ranking> void BM_Ranking(benchmark::State& state) {
    MarketBenchFolder::Get().Bind();
    const Ranking ranking;
    CBrandList result;
    ranking.Apply(AllBrands(), result); // fills the pool
    for (auto _ : state) {
        ranking.Apply(AllBrands(), result);
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["brands"] = static_cast<double>(AllBrands().size());
    state.counters["ranked"] = static_cast<double>(result.size());
}
BENCHMARK_TEMPLATE(BM_Ranking, CFilterRankingIncrease)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Ranking, CFilterRankingPER)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Ranking, CFilterRankingYield)->Unit(benchmark::kMillisecond);

// The shipped spec's kinds of column, a little more than it has.
CBrandColumnSpec& TenColumns() {
    static CBrandColumnSpec spec = [] {
        CBrandColumnSpec made;
        const std::pair<const char*, int> columns[] = {
            {"CODE()", 5},   {"NAME()", 5}, {"MARKET()", 5}, {"CLOSE()", 7}, {"CHANGE()", 4},
            {"VOLUME()", 8}, {"PER()", 2},  {"PBR()", 2},    {"YIELD()", 3}, {"MARKETCAP()", 8},
        };
        for (const auto& [formula, format] : columns)
            if (!made.AddColumn(formula, formula, format, 80, 1)) std::abort();
        return made;
    }();
    return spec;
}

void BM_FormatCells(benchmark::State& state) {
    MarketBenchFolder::Get().Bind();
    const CBrandColumnSpec& spec = TenColumns();
    CVariant value;
    auto formatAll = [&] {
        size_t bytes = 0;
        for (const CBrand& brand : AllBrands())
            for (int column = 0; column < static_cast<int>(spec.size()); ++column)
                bytes += spec.FormatCell(column, brand.Code(), value).size();
        return bytes;
    };
    formatAll(); // fills the pool
    for (auto _ : state)
        benchmark::DoNotOptimize(formatAll());
    state.counters["cells"] = static_cast<double>(AllBrands().size() * spec.size());
}
BENCHMARK(BM_FormatCells)->Unit(benchmark::kMillisecond);

// The text alone, the values already known: all nine formats mixed, then
// each format by itself.
void BM_FormatValues(benchmark::State& state) {
    std::vector<std::pair<int, CVariant>> cells;
    for (int i = 0; i < 40000; ++i)
        cells.emplace_back(state.range(0) < 0 ? i % 9 : state.range(0),
                           CVariant(i * 1234.5678 - 1e6));
    for (auto _ : state) {
        size_t bytes = 0;
        for (const auto& [format, value] : cells)
            bytes += CBrandColumnSpec::FormatValue(format, value).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["cells"] = static_cast<double>(cells.size());
}
BENCHMARK(BM_FormatValues)->DenseRange(-1, 8)->Unit(benchmark::kMillisecond);

} // namespace
