// Speed of the brand list's reload after a training step, over a generated
// folder of 3,000 brands whose quick file ends after the training days: a
// screening and a ranking refilled as the pool's cut-off date moves on,
// beside reading every brand's price file once.
#include "../GeneratedFolder.h"
#include "../MarketPass.h"
#include "core/ChartLoader.h"
#include "engine/BrandFilter.h"
#include "navigation/BrandColumnSpec.h"
#include "navigation/BrandListModel.h"
#include "navigation/BrandTreeItem.h"
#include "navigation/ColumnSpecManager.h"
#include "navigation/FilterRankings.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kBrands = 3000;
constexpr int kYears = 10;
constexpr int kTrainingStart = 20261001;
constexpr int kTrainingDays = 20;

class TrainingFolder {
public:
    static const TrainingFolder& Get() {
        static TrainingFolder folder;
        OpenMarket(folder.m_folder.Data());
        return folder;
    }
    ~TrainingFolder() {
        CStockPool::GetInstance().ClearAll();
        CRanzel3::GetInstance().Disconnect();
    }
    const StringList& Codes() const { return m_codes; }
    // The trading days from the training's start on, as ">" reaches them.
    const std::vector<CDate>& Days() const { return m_days; }

private:
    TrainingFolder() : m_folder(kBrands, kYears) {
        OpenMarket(m_folder.Data());
        CStockPool& pool = CStockPool::GetInstance();
        if (!pool.GetCodes(m_codes, 1300, 9999)) std::abort();
        const ChartPtr chart = pool.GetDailyChart(m_codes.front(), 0);
        int index = 0;
        if (!chart || !chart->FindIndex(kTrainingStart, index, kFindAtOrAfter)) std::abort();
        for (; index < static_cast<int>(chart->size()) && m_days.size() < kTrainingDays; ++index)
            m_days.push_back((*chart)[index].date);
    }

    GeneratedFolder m_folder;
    StringList m_codes;
    std::vector<CDate> m_days;
};

// The columns of a plain brand list.
CBrandColumnSpec* ListColumns() {
    CColumnSpecManager& specs = CColumnSpecManager::Instance();
    const char* name = "bench-training";
    if (!specs.Find(name)) {
        auto spec = std::make_unique<CBrandColumnSpec>();
        spec->SetName(name);
        const std::pair<const char*, int> columns[] = {
            {"CODE()", 5}, {"NAME()", 5}, {"CLOSE()", 7}, {"CHANGE()", 4}, {"VOLUME()", 8}};
        for (const auto& [formula, format] : columns)
            if (!spec->AddColumn(formula, formula, format, 80, 1)) std::abort();
        specs.push_back(std::move(spec));
    }
    return specs.Find(name);
}

std::unique_ptr<CBrandFilter> MakeFilter(int kind) {
    if (kind == 0) return std::make_unique<CFilterScreening>("PRICE() >= 5000", "bench");
    return std::make_unique<CFilterRankingIncrease>();
}

const char* FilterLabel(int kind) {
    return kind == 0 ? "screening PRICE() >= 5000" : "ranking change";
}

// The list of the benchmark's filter (its argument: 0 the screening, 1 the
// ranking) as the tree's node shows it.
class TrainingList {
public:
    explicit TrainingList(const benchmark::State& state)
        : m_kind(static_cast<int>(state.range(0))), m_filter(MakeFilter(m_kind)),
          m_item(m_filter.get(), ListColumns()) {}
    void Show() { m_model.ShowTreeItem(&m_item, {}); }
    void Report(benchmark::State& state) const {
        state.SetLabel(FilterLabel(m_kind));
        state.counters["rows"] = m_model.GetRowCount();
    }

private:
    int m_kind;
    std::unique_ptr<CBrandFilter> m_filter;
    CBrandTreeItem m_item;
    CBrandListModel m_model;
};

// Every brand's price file read whole once and kept, as a first step must
// at least.
void BM_ReadPriceFilesOnce(benchmark::State& state) {
    const TrainingFolder& folder = TrainingFolder::Get();
    const String priceFolder = CStockPool::GetInstance().priceFolder;
    size_t bars = 0;
    for (auto _ : state) {
        std::vector<CChart> charts(folder.Codes().size());
        for (size_t i = 0; i < charts.size(); ++i)
            if (!charts[i].Load(
                    std::make_unique<CChartLoaderFile>(priceFolder, folder.Codes()[i], 0)))
                std::abort();
        state.PauseTiming();
        bars = 0;
        for (const CChart& chart : charts)
            bars += chart.size();
        charts.clear();
        state.ResumeTiming();
    }
    state.counters["brands"] = static_cast<double>(folder.Codes().size());
    state.counters["bars"] = static_cast<double>(bars);
}
BENCHMARK(BM_ReadPriceFilesOnce)->Unit(benchmark::kMillisecond);

// The list shown at start-up, then the first ">": the cut-off date moves to
// the training's first day and the list refills.
void BM_TrainingFirstStepReload(benchmark::State& state) {
    const TrainingFolder& folder = TrainingFolder::Get();
    TrainingList list(state);
    CStockPool& pool = CStockPool::GetInstance();
    for (auto _ : state) {
        state.PauseTiming();
        StartUp();
        list.Show();
        state.ResumeTiming();
        pool.SetCutOffDate(folder.Days().front());
        list.Show();
    }
    list.Report(state);
}
BENCHMARK(BM_TrainingFirstStepReload)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// Each later ">": the cut-off date one trading day on and the list refilled.
void BM_TrainingStepReload(benchmark::State& state) {
    const TrainingFolder& folder = TrainingFolder::Get();
    TrainingList list(state);
    CStockPool& pool = CStockPool::GetInstance();
    StartUp();
    list.Show();
    size_t day = 0;
    pool.SetCutOffDate(folder.Days()[day]);
    list.Show();
    for (auto _ : state) {
        day = (day + 1) % folder.Days().size();
        pool.SetCutOffDate(folder.Days()[day]);
        list.Show();
    }
    pool.SetCutOffDate(CDate());
    list.Report(state);
}
BENCHMARK(BM_TrainingStepReload)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// The same list made fresh at a training day: start-up, the cut-off date
// set, the list filled once.
void BM_FreshListAtTrainingDay(benchmark::State& state) {
    const TrainingFolder& folder = TrainingFolder::Get();
    TrainingList list(state);
    CStockPool& pool = CStockPool::GetInstance();
    for (auto _ : state) {
        state.PauseTiming();
        StartUp();
        pool.SetCutOffDate(folder.Days()[folder.Days().size() / 2]);
        state.ResumeTiming();
        list.Show();
    }
    list.Report(state);
}
BENCHMARK(BM_FreshListAtTrainingDay)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

} // namespace
