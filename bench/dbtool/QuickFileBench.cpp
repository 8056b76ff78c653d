// The price and margin quick files built by the database tool's builders from
// 4,000 generated per-brand files (warm page cache), question and write
// included; beside them the bare C reads of the same price files, the floor
// any builder stands on (aim: the price builder within 3 times it).
#include "dbtool/QuickDBCreator2.h"
#include "dbtool/QuickMarginDBCreator2.h"
#include "../GeneratedFolder.h"

#include "core/ChartLoader.h"
#include "core/PrivateBrand.h"
#include "core/Ranzel3.h"
#include "platform/fs.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Runs jobs at once and says yes; counts the boxes that report a failure.
class BenchHost : public IEditorHost {
public:
    int failures = 0;

    int Message(const String& text, const String&, int buttons, bool) override {
        if (buttons == platform::ui::kButtonsYesNo) return platform::ui::kAnswerYes;
        if (text != "クイックDBを作成しました") ++failures;
        return platform::ui::kAnswerOk;
    }
    int RunWorker(const String&, CWorker& worker, int mode, WorkerDialog,
                  String* errorText) override {
        CWorkerProgress progress;
        worker.Run(&progress, mode);
        if (progress.GetError().empty()) return platform::ui::kAnswerOk;
        if (errorText) *errorText = progress.GetError();
        return platform::ui::kAnswerCancel;
    }
    String ChooseCsvToSave() override { return {}; }
    String ChooseCsvToOpen() override { return {}; }
    void Display(TableKind, CTableEditor&) override {}
};

// 4,000 listed brands of two years, made once per run and removed at exit.
class QuickBenchFolder {
public:
    static constexpr int kBrands = 4000;

    static const QuickBenchFolder& Get() {
        static QuickBenchFolder folder;
        return folder;
    }
    const String& Data() const { return m_folder.Data(); }
    const CBrandList& Listed() const { return m_listed; }

private:
    QuickBenchFolder() : m_folder(kBrands, 2) {
        CRanzel3 db;
        std::vector<CBrandRecord> records;
        if (!db.OpenDatabase(Data() + "/stock.mdb") || !db.GetAllBrands(records)) std::abort();
        for (const CBrandRecord& record : records)
            if (!IsPrivateCode(record.code)) m_listed.Add(record.code);
    }

    GeneratedFolder m_folder;
    CBrandList m_listed;
};

template <class Builder> void RunCreate(benchmark::State& state) {
    const QuickBenchFolder& folder = QuickBenchFolder::Get();
    BenchHost host;
    for (auto _ : state) {
        Builder builder = [&] {
            if constexpr (std::is_same_v<Builder, CQuickDBCreator2>)
                return Builder(host, folder.Data(), 20);
            else
                return Builder(host, folder.Data());
        }();
        builder.RunCreate(folder.Listed());
    }
    if (host.failures) state.SkipWithError("the quick file was not created");
    state.counters["brands"] = static_cast<double>(folder.Listed().size());
}

void BM_CreatePriceQuickFile(benchmark::State& state) {
    RunCreate<CQuickDBCreator2>(state);
}
// Processor time of the whole process: the builders read on several threads.
BENCHMARK(BM_CreatePriceQuickFile)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_CreateMarginQuickFile(benchmark::State& state) {
    RunCreate<CQuickMarginDBCreator2>(state);
}
BENCHMARK(BM_CreateMarginQuickFile)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// open, read whole and close every listed brand's price file.
void BM_BareReadsOfPriceFiles(benchmark::State& state) {
    const QuickBenchFolder& folder = QuickBenchFolder::Get();
    std::vector<std::string> paths;
    for (const CBrand& brand : folder.Listed()) {
        String path;
        if (PriceFilePath(folder.Data() + "/daily", brand.Code(), path))
            paths.push_back(platform::fs::NativePath(path));
    }
    std::vector<char> buffer(1 << 20);
    size_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& path : paths) {
            const int fd = ::open(path.c_str(), O_RDONLY);
            if (fd < 0) continue;
            for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
                bytes += static_cast<size_t>(n);
            ::close(fd);
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.counters["files"] = static_cast<double>(paths.size());
}
BENCHMARK(BM_BareReadsOfPriceFiles)->Unit(benchmark::kMillisecond);

} // namespace
