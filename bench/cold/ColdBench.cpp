// cold_bench: what a user waits for right after starting the program, on a
// generated data folder of 4,000 brands: the first load of the price quick
// file and the first full-market pass after start-up. Each figure comes from
// a fresh child process (its memory never touched before), and is printed
// with the same work repeated in that process and the ratio of the two.
//   build/bench/cold_bench [data folder] [runs]
#include "core/Brand.h"
#include "core/BrandList.h"
#include "core/QuickDB.h"
#include "core/Ranzel3.h"
#include "core/StockPool.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "bench/MarketBenchFolder.h"
#include "bench/MarketPass.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWarmRepeats = 5;

double NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

template <typename Work> double TimeMs(Work work) {
    const double start = NowMs();
    work();
    return NowMs() - start;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Report(const char* what, double cold, const std::vector<double>& warm) {
    const double repeat = Median(warm);
    std::printf("%s: cold %.1f ms, repeat %.1f ms (median of %zu), cold/repeat %.2f\n", what, cold,
                repeat, warm.size(), cold / repeat);
    std::fflush(stdout);
}

// The first load of the price quick file in this process, then repeats.
int QuickFileChild(const String& data) {
    const String path = data + "/daily/quick2.dat";
    auto load = [&] {
        std::map<String, std::unique_ptr<CChart>> charts;
        if (CQuickDB2::Load(path, charts) != 0 || charts.empty()) std::abort();
    };
    const double cold = TimeMs(load);
    std::vector<double> warm;
    for (int k = 0; k < kWarmRepeats; ++k)
        warm.push_back(TimeMs(load));
    Report("price quick-file load", cold, warm);
    return 0;
}

// Start-up from the quick files, then the first pass over every brand; the
// repeats start up again (emptying the pool) before each pass.
int PassChild(const String& data) {
    OpenMarket(data);
    StringList codes;
    if (!CStockPool::GetInstance().GetCodes(codes, 1, 9999)) std::abort();
    CBrandList list;
    for (const String& code : codes)
        list.push_back(CBrand(code));
    StartUp();
    double sum = 0;
    const double cold = TimeMs([&] { sum += ScreeningPass(list); });
    std::vector<double> warm;
    for (int k = 0; k < kWarmRepeats; ++k) {
        StartUp();
        warm.push_back(TimeMs([&] { sum += ScreeningPass(list); }));
    }
    Report("first full-market pass after start-up", cold, warm);
    const double again = TimeMs([&] { sum += ScreeningPass(list); });
    std::printf("  the same pass again with the pool filled: %.1f ms (%zu brands, check %.0f)\n",
                again, list.size(), sum);
    std::vector<CBrandRecord> records;
    const double table = TimeMs([&] { CRanzel3::GetInstance().GetAllBrands(records); });
    std::printf("  of which one read of all %zu brand records: %.1f ms\n", records.size(), table);
    CStockPool::GetInstance().ClearAll();
    CRanzel3::GetInstance().Disconnect();
    return 0;
}

// Runs this program again as a fresh process for one job; its output is ours.
bool RunChild(const String& self, const char* job, const String& data) {
    const int pid = platform::process::Start({self, "--child", job, data});
    return pid > 0 && platform::process::Wait(pid) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) {
        const String data = platform::fs::FromNativePath(argv[3]);
        if (std::strcmp(argv[2], "quick") == 0) return QuickFileChild(data);
        if (std::strcmp(argv[2], "pass") == 0) return PassChild(data);
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    // Without a folder given, one is generated for this run and removed after it.
    std::unique_ptr<GeneratedFolder> generated;
    if (argc <= 1) {
        std::printf("generating %d brands ...\n", MarketBenchFolder::kBrands);
        std::fflush(stdout);
        generated = std::make_unique<GeneratedFolder>(MarketBenchFolder::kBrands,
                                                      MarketBenchFolder::kYears);
    }
    const String data =
        generated ? generated->Data() : String(platform::fs::FromNativePath(argv[1]));
    std::printf("quick file %s: %lld bytes\n", (data + "/daily/quick2.dat").c_str(),
                static_cast<long long>(platform::fs::FileSize(data + "/daily/quick2.dat")));
    std::fflush(stdout);
    // The program's own path, so the children run exactly this build.
    const String self =
        platform::fs::FromNativePath(std::filesystem::read_symlink("/proc/self/exe"));
    for (const char* job : {"quick", "pass"})
        for (int run = 0; run < runs; ++run)
            if (!RunChild(self, job, data)) {
                std::fprintf(stderr, "cold_bench: the %s child failed\n", job);
                return 1;
            }
    return 0;
}
