// Speed of screening over a generated folder of 4,000 brands with the pool
// warm: a figures-only expression, a price expression and an indicator
// expression, each parsed once and valued for every brand; and the parse.
#include "core/BrandList.h"
#include "core/Ranzel3.h"
#include "core/StockPool.h"
#include "engine/BrandFilter.h"
#include "engine/ScreeningCalculator.h"
#include "platform/folders.h"
#include "MarketBenchFolder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Every brand of the shared folder, with the pool bound to it.
class ScreeningFolder {
public:
    ScreeningFolder() {
        for (const String& code : MarketBenchFolder::Get().Codes())
            m_brands.push_back(CBrand(code));
    }
    // Other benchmarks share the process-wide pool: take it back when they
    // have pointed it elsewhere or emptied it.
    void Bind() const { MarketBenchFolder::Get().Bind(); }
    const CBrandList& Brands() const { return m_brands; }

private:
    CBrandList m_brands;
};

const ScreeningFolder& Folder() {
    static ScreeningFolder folder;
    return folder;
}

// One screening pass over every brand, as the list view runs a tree item's
// filter; the first pass outside the timing fills the pool.
void Screen(benchmark::State& state, const char* expression) {
    const ScreeningFolder& folder = Folder();
    folder.Bind();
    const CFilterScreening filter(expression, "bench");
    if (!filter.GetCondition().IsValid()) std::abort();
    CBrandList result;
    filter.Apply(folder.Brands(), result);
    for (auto _ : state) {
        filter.Apply(folder.Brands(), result);
        benchmark::DoNotOptimize(result.size());
    }
    state.counters["brands"] = static_cast<double>(folder.Brands().size());
    state.counters["matched"] = static_cast<double>(result.size());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(folder.Brands().size()));
}

void BM_ScreenFigures(benchmark::State& state) {
    Screen(state, "PER() < 15 AND PBR() < 1");
}
BENCHMARK(BM_ScreenFigures)->Unit(benchmark::kMillisecond);

void BM_ScreenPrices(benchmark::State& state) {
    Screen(state, "CLOSE() > MA(25)");
}
BENCHMARK(BM_ScreenPrices)->Unit(benchmark::kMillisecond);

void BM_ScreenIndicators(benchmark::State& state) {
    Screen(state, "RSI(14) <= 30 AND MACD_GC(12,26,9)");
}
BENCHMARK(BM_ScreenIndicators)->Unit(benchmark::kMillisecond);

// Parsing is paid once per filter or column, never per brand.
void BM_ParseExpression(benchmark::State& state) {
    CScreeningCalculator calculator;
    for (auto _ : state)
        benchmark::DoNotOptimize(calculator.SetExpression(
            "(PER() < 15 AND PBR() < 1) OR (RSI(14) <= 30 AND MACD_GC_W(12,26,9) AND "
            "MARKET() == \"東証P\" AND CLOSE() * VOLUME() > 100000000)"));
}
BENCHMARK(BM_ParseExpression)->Unit(benchmark::kMicrosecond);

} // namespace
