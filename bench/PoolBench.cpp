// Speed and memory of the stock pool as the chart program uses it, on a
// generated folder of 4,000 brands: start-up from the quick files, a
// screening-sized pass over every brand cold and warm, brand-list building,
// and the resident size of every brand's full history.
#include "core/BrandList.h"
#include "core/Ranzel3.h"
#include "core/StockPool.h"
#include "platform/memory.h"
#include "MarketBenchFolder.h"
#include "MarketPass.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr double kMegabyte = 1024.0 * 1024.0;

const MarketBenchFolder& Folder() {
    const MarketBenchFolder& folder = MarketBenchFolder::Get();
    folder.Bind();
    return folder;
}

CBrandList AllBrands() {
    CBrandList list;
    for (const String& code : Folder().Codes())
        list.push_back(CBrand(code));
    return list;
}

void BM_StartUpQuickFiles(benchmark::State& state) {
    Folder();
    for (auto _ : state)
        StartUp();
    state.counters["brands"] = static_cast<double>(Folder().Codes().size());
}
BENCHMARK(BM_StartUpQuickFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

// After start-up: records come from the database one by one, bars from the
// quick file.
void BM_ScreeningPassCold(benchmark::State& state) {
    const CBrandList list = AllBrands();
    for (auto _ : state) {
        state.PauseTiming();
        StartUp();
        state.ResumeTiming();
        benchmark::DoNotOptimize(ScreeningPass(list));
    }
}
BENCHMARK(BM_ScreeningPassCold)->Unit(benchmark::kMillisecond)->Iterations(3);

// Without the quick files every brand's own file is read.
void BM_ScreeningPassColdFromPriceFiles(benchmark::State& state) {
    const CBrandList list = AllBrands();
    CStockPool& pool = CStockPool::GetInstance();
    for (auto _ : state) {
        state.PauseTiming();
        pool.ClearAll();
        pool.SetCutOffDate(CDate(99991231));
        state.ResumeTiming();
        benchmark::DoNotOptimize(ScreeningPass(list));
    }
}
BENCHMARK(BM_ScreeningPassColdFromPriceFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScreeningPassWarm(benchmark::State& state) {
    const CBrandList list = AllBrands();
    StartUp();
    ScreeningPass(list);
    for (auto _ : state)
        benchmark::DoNotOptimize(ScreeningPass(list));
}
BENCHMARK(BM_ScreeningPassWarm)->Unit(benchmark::kMillisecond);

void BM_BrandListAdd(benchmark::State& state) {
    const StringList& codes = Folder().Codes();
    for (auto _ : state) {
        CBrandList list;
        for (const String& code : codes)
            list.Add(code);
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["brands"] = static_cast<double>(codes.size());
}
BENCHMARK(BM_BrandListAdd)->Unit(benchmark::kMillisecond);

void BM_BrandListLoadAllStocks(benchmark::State& state) {
    Folder();
    CStockPool::GetInstance().LoadAllBrands();
    for (auto _ : state) {
        CBrandList list;
        list.LoadAllStocks();
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_BrandListLoadAllStocks)->Unit(benchmark::kMillisecond);

// Every brand's whole price and margin history in the pool under the
// start-up cut-off date, which cuts nothing and so copies nothing.
void BM_FullHistoryResidentSize(benchmark::State& state) {
    CStockPool& pool = CStockPool::GetInstance();
    double before = 0;
    double after = 0;
    double bars = 0;
    for (auto _ : state) {
        state.PauseTiming();
        pool.ClearAll();
        pool.SetCutOffDate(CDate(99991231));
        platform::memory::ReleaseFreeMemory();
        before = static_cast<double>(platform::memory::ResidentBytes());
        state.ResumeTiming();
        bars = 0;
        for (const String& code : Folder().Codes()) {
            ChartPtr chart = pool.GetDailyChart(code, 0);
            bars += chart ? chart->size() : 0;
            pool.GetMargin(code, 0);
        }
        after = static_cast<double>(platform::memory::ResidentBytes());
    }
    state.counters["bars"] = bars;
    state.counters["resident_MB"] = after / kMegabyte;
    state.counters["pool_MB"] = (after - before) / kMegabyte;
    state.counters["bar_bytes_MB"] = bars * sizeof(CDayRecord) / kMegabyte;
}
BENCHMARK(BM_FullHistoryResidentSize)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
