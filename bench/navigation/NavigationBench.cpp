// Speed of the brand list's work without its window, over the generated
// folder of 4,000 brands with the pool warm: a ranking of every stock,
// 40,000 list cells (4,000 brands by ten columns) valued and formatted, and
// the list's fill for a tree item of every brand with a header sort.
#include "../MarketBenchFolder.h"
#include "navigation/BrandColumnSpec.h"
#include "navigation/BrandListModel.h"
#include "navigation/BrandTreeItem.h"
#include "navigation/ColumnSpecManager.h"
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

// Lets every brand of the table through, pseudo-brands included.
class EveryBrand : public CBrandFilter {
public:
    String GetName() const override { return "every"; }
    bool IsMatch(const CBrand&) const override { return true; }
};

// Ten indicator columns: each reads a series and runs an indicator over it.
const CBrandColumnSpec& TenIndicatorColumns() {
    static CBrandColumnSpec spec = [] {
        CBrandColumnSpec made;
        for (const char* formula : {"MA(5)", "MA(25)", "EMA(12)", "RSI(14)", "RCI(9)",
                                    "MACD(12,26)", "KAIRI(25)", "PSYCHO(12)", "STCK(9)", "ADX(14)"})
            if (!made.AddColumn(formula, formula, 2, 80, 1)) std::abort();
        return made;
    }();
    return spec;
}

// The manager's copy of the columns under the name, made on first use.
CBrandColumnSpec* HeldSpec(const CBrandColumnSpec& columns, const char* name) {
    CColumnSpecManager& specs = CColumnSpecManager::Instance();
    if (!specs.Find(name)) {
        auto copy = std::make_unique<CBrandColumnSpec>(columns);
        copy->SetName(name);
        specs.push_back(std::move(copy));
    }
    return specs.Find(name);
}

// The list's fill for an item of every brand with the spec's ten columns
// held by the manager, warm.
void ShowEveryBrand(benchmark::State& state, const CBrandColumnSpec& columns, const char* name) {
    MarketBenchFolder::Get().Bind();
    EveryBrand every;
    CBrandTreeItem item(&every, HeldSpec(columns, name));
    CBrandListModel model;
    model.ShowTreeItem(&item, {}); // fills the pool
    for (auto _ : state) {
        model.ShowTreeItem(&item, {});
        benchmark::DoNotOptimize(model.GetRowCount());
    }
    // A screen of rows formatted, as the virtual list asks for them.
    size_t bytes = 0;
    for (int position = 0; position < 40; ++position)
        for (int column = 0; column < static_cast<int>(model.GetColumns().size()); ++column)
            bytes += model.GetCellText(position, column).size();
    benchmark::DoNotOptimize(bytes);
    state.counters["rows"] = model.GetRowCount();
    state.counters["columns"] = static_cast<double>(model.GetColumns().size() - 1);
}

void BM_ShowEveryBrandFigureColumns(benchmark::State& state) {
    ShowEveryBrand(state, TenColumns(), "bench-figures");
}
BENCHMARK(BM_ShowEveryBrandFigureColumns)->Unit(benchmark::kMillisecond);

void BM_ShowEveryBrandIndicatorColumns(benchmark::State& state) {
    ShowEveryBrand(state, TenIndicatorColumns(), "bench-indicators");
}
BENCHMARK(BM_ShowEveryBrandIndicatorColumns)->Unit(benchmark::kMillisecond);

// A header click on the list of every brand: the closes, then the names.
void BM_HeaderSort(benchmark::State& state) {
    MarketBenchFolder::Get().Bind();
    EveryBrand every;
    CBrandTreeItem item(&every, HeldSpec(TenColumns(), "bench-figures"));
    CBrandListModel model;
    model.ShowTreeItem(&item, {});
    const int column = static_cast<int>(state.range(0));
    for (auto _ : state) {
        model.SortByColumn(column);
        benchmark::DoNotOptimize(model.GetBrandCode(0));
    }
    state.counters["rows"] = model.GetRowCount();
}
// Column 4 is CLOSE() (numbers), 2 NAME() (texts).
BENCHMARK(BM_HeaderSort)->Arg(4)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
