// Speed of screening over a generated folder of 4,000 brands with the pool
// warm: a figures-only expression, a price expression and an indicator
// expression, each parsed once and valued for every brand; and the parse.
#include "core/BrandList.h"
#include "core/Ranzel3.h"
#include "core/StockPool.h"
#include "engine/BrandFilter.h"
#include "engine/ScreeningCalculator.h"
#include "platform/folders.h"
#include "tools/samplegen/SampleData.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdlib.h>

namespace {

constexpr int kBrands = 4000;
constexpr int kYears = 2; // more than the 320 bars every daily keyword reads

// The generated folder, made at the first use and removed at exit.
class ScreeningFolder {
public:
    ScreeningFolder() {
        std::string pattern = platform::folders::TempFolder() + "tessaro-screenbench-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        m_root = pattern;
        m_data = m_root + "/data";
        SampleDataOptions options;
        options.brands = kBrands;
        options.years = kYears;
        String error;
        if (!WriteSampleDataFolder(m_data, options, &error)) {
            std::fprintf(stderr, "sample data: %s\n", error.c_str());
            std::abort();
        }
        Bind();
        if (!CStockPool::GetInstance().GetCodes(m_codes, 1, 9999)) std::abort();
        for (const String& code : m_codes)
            m_brands.push_back(CBrand(code));
    }
    ~ScreeningFolder() {
        CStockPool::GetInstance().ClearAll();
        CRanzel3::GetInstance().Disconnect();
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    // Other benchmarks share the process-wide pool: take it back when they
    // have pointed it elsewhere.
    void Bind() const {
        CStockPool& pool = CStockPool::GetInstance();
        if (pool.priceFolder == m_data + "/daily") return;
        pool.ClearAll();
        if (!CRanzel3::GetInstance().OpenDatabase(m_data + "/stock.mdb")) std::abort();
        pool.priceFolder = m_data + "/daily";
        pool.marginFolder = m_data + "/margin";
    }

    // Every brand of the brand table, pseudo-brands included.
    const CBrandList& Brands() const { return m_brands; }

private:
    std::string m_root;
    String m_data;
    StringList m_codes;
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
