// Speed of the series paths the chart program runs most: one brand's full
// price file with its weekly and monthly series, the whole price quick file
// (4,000 brands x 320 days) read and extended by a day, and split adjustment
// of a long series.
#include "core/Chart.h"
#include "core/ChartLoader.h"
#include "core/Divide.h"
#include "core/QuickDB.h"

#include "platform/folders.h"
#include "platform/fs.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kBrandBars = 10000;
constexpr int kQuickBrands = 4000;
constexpr int kQuickDays = 320;

// `n` business-day bars ending on the same day for every caller.
CChart MakeSeries(int n, double base) {
    CChart chart;
    CDate date(20240329);
    date.AddBusinessDays(-(n - 1));
    for (int i = 0; i < n; ++i, date.NextBusinessDay()) {
        CDayRecord bar;
        bar.date = date;
        bar.open = base + i % 50;
        bar.high = bar.open + 7;
        bar.low = bar.open - 5;
        bar.close = bar.rawClose = bar.open + 2;
        bar.volume = 10000 + i;
        chart.push_back(bar);
    }
    return chart;
}

// The generated files live in one folder for the whole run.
class BenchFiles {
public:
    BenchFiles() : m_folder(platform::folders::TempFolder() + "tessaro-seriesbench") {
        platform::fs::MakeDirectories(m_folder);
        std::string data;
        for (const CDayRecord& bar : MakeSeries(kBrandBars, 500))
            AppendPriceRecord(data, bar);
        platform::fs::WriteFileAtomic(m_folder + "/7203.dat", data);
        std::map<String, CChart> charts;
        for (int i = 0; i < kQuickBrands; ++i)
            charts[std::to_string(1300 + i)] = MakeSeries(kQuickDays, 100 + i);
        CQuickDB2::Create(QuickPath(), charts, 320, kQuickBrands);
    }
    ~BenchFiles() {
        for (const std::string& name : platform::fs::ListDirectory(m_folder))
            platform::fs::Remove(m_folder + "/" + name);
        platform::fs::Remove(m_folder);
    }
    const std::string& Folder() const { return m_folder; }
    std::string QuickPath() const { return m_folder + "/quick2.dat"; }

private:
    std::string m_folder;
};

const BenchFiles& Files() {
    static BenchFiles files;
    return files;
}

void BM_LoadBrandFileWithWeeksAndMonths(benchmark::State& state) {
    const String folder = Files().Folder();
    for (auto _ : state) {
        CChart chart;
        chart.Load(std::make_unique<CChartLoaderFile>(folder, "7203", 0));
        auto weekly = chart.MakeWeekly();
        auto monthly = chart.MakeMonthly();
        benchmark::DoNotOptimize(weekly->size() + monthly->size());
    }
    state.SetItemsProcessed(state.iterations() * kBrandBars);
}
BENCHMARK(BM_LoadBrandFileWithWeeksAndMonths)->Unit(benchmark::kMillisecond);

void BM_LoadPriceQuickFile(benchmark::State& state) {
    const String path = Files().QuickPath();
    for (auto _ : state) {
        std::map<String, std::unique_ptr<CChart>> charts;
        if (CQuickDB2::Load(path, charts) != 0 || charts.size() != kQuickBrands)
            state.SkipWithError("quick file did not load");
        benchmark::DoNotOptimize(charts.size());
    }
    state.SetBytesProcessed(state.iterations() * platform::fs::FileSize(path));
}
BENCHMARK(BM_LoadPriceQuickFile)->Unit(benchmark::kMillisecond);

// The database tool's daily update of the price quick file: one new day for
// every brand, saved as a whole new file so that a crash never leaves half
// an append behind.
void BM_AppendDayToPriceQuickFile(benchmark::State& state) {
    const String path = Files().QuickPath();
    const String work = Files().Folder() + "/append.dat";
    std::string original;
    platform::fs::ReadFile(path, original);
    std::map<String, CChart> nextDay;
    for (int i = 0; i < kQuickBrands; ++i) {
        CChart chart = MakeSeries(1, 100 + i);
        CDayRecord bar = chart.back();
        bar.date.NextBusinessDay();
        chart.push_back(bar);
        nextDay[std::to_string(1300 + i)] = chart;
    }
    for (auto _ : state) {
        state.PauseTiming();
        platform::fs::WriteFileAtomic(work, original);
        state.ResumeTiming();
        if (CQuickDB2::Append(work, nextDay, false) != 0) state.SkipWithError("append failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(original.size()));
}
BENCHMARK(BM_AppendDayToPriceQuickFile)->Unit(benchmark::kMillisecond);

void BM_AdjustForSplits(benchmark::State& state) {
    CChart chart = MakeSeries(kBrandBars, 500);
    CDivide splits;
    for (int i = 0; i < 8; ++i) {
        CDivideRecord split;
        split.date = chart[static_cast<size_t>(1000 + i * 1100)].date;
        split.ratio = 1.5;
        splits.push_back(split);
    }
    bool reverse = false;
    for (auto _ : state) {
        splits.AdjustChart(chart, reverse);
        reverse = !reverse;
        benchmark::DoNotOptimize(chart.front().close);
    }
    state.SetItemsProcessed(state.iterations() * kBrandBars);
}
BENCHMARK(BM_AdjustForSplits)->Unit(benchmark::kMicrosecond);

} // namespace
