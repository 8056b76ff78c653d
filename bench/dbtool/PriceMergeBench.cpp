// merge_bench, price merge: one day's prices merged into every brand file
// of a generated folder of 4,000 brands, by the latest-day download (one
// load and rewrite per record) and by the period download of that one day
// (with its fillers); the facade answers at once, so the time is file work.
//   build/bench/merge_bench [data folder]
// The folder is generated when it holds no data yet and removed afterwards
// unless it was given.
#include "dbtool/PriceEditor.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/fs.h"
#include "tools/samplegen/SampleData.h"

#include "../../tests/dbtool/FakeEditorHost.h"
#include "../../tests/dbtool/FakeMarket.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sys/resource.h>

namespace {

constexpr int kBrands = 4000;
constexpr int kYears = 10;
constexpr int kLastDate = 20261113; // a Friday
constexpr int kNewDay = 20261116;

double Seconds(long long startMs) {
    return static_cast<double>(platform::clock::SteadyMilliseconds() - startMs) / 1000;
}

// One download through the editor; the seconds it took, or -1 on an error.
double TimeDownload(const String& folder, const CBrandList& brands, bool latestDay) {
    FakeEditorHost host;
    auto market = std::make_unique<FakeMarket>();
    for (const CBrand& brand : brands) {
        const CWebPriceRecord bar = FakeMarket::Bar(brand.Code(), kNewDay, 1000 + brands.size());
        market->lastPrices[brand.Code()] = bar;
        market->prices[brand.Code()] = {bar};
    }
    CPriceEditor editor(host, std::move(market));
    editor.SetDataFolder(folder);
    const long long start = platform::clock::SteadyMilliseconds();
    editor.Download({CDate(kNewDay), CDate(kNewDay), latestDay}, brands);
    const double seconds = Seconds(start);
    if (host.jobs.empty() || !host.jobs.back().error.empty()) {
        std::fprintf(stderr, "download failed: %s\n",
                     host.jobs.empty() ? "no job" : host.jobs.back().error.c_str());
        return -1;
    }
    return seconds;
}

// Seconds of processor time (user + system) this process has used.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

int main(int argc, char** argv) {
    const bool given = argc > 1;
    const String folder =
        given ? String(argv[1]) : String(platform::folders::PrivateTempFolder() + "dbtool-bench");
    if (!platform::fs::Exists(folder + "/stock.mdb")) {
        SampleDataOptions options;
        options.brands = kBrands;
        options.years = kYears;
        options.lastDate = kLastDate;
        const long long start = platform::clock::SteadyMilliseconds();
        String error;
        if (!WriteSampleDataFolder(folder, options, &error)) {
            std::fprintf(stderr, "cannot generate %s: %s\n", folder.c_str(), error.c_str());
            return 1;
        }
        std::printf("generated %d brands x %d years in %.1f s\n", kBrands, kYears, Seconds(start));
    }
    CBrandList brands;
    for (const std::string& name : platform::fs::ListDirectory(folder + "/daily")) {
        if (name.size() > 4 && name.ends_with(".dat") && name.find("quick") == std::string::npos)
            brands.Add(name.substr(0, name.size() - 4));
    }
    const int64_t bytes =
        platform::fs::FileSize(folder + "/daily/" + brands.front().Code() + ".dat");
    std::printf("brand files: %zu (first holds %lld bars)\n", brands.size(),
                static_cast<long long>(bytes / 24));

    int failed = 0;
    for (bool latestDay : {true, false}) {
        const double cpuStart = CpuSeconds();
        const double seconds = TimeDownload(folder, brands, latestDay);
        const double cpu = CpuSeconds() - cpuStart;
        if (seconds < 0) {
            ++failed;
            continue;
        }
        // Each rewrite waits for its file to reach the disk: on a busy disk
        // the wall time is mostly that wait, the processor time the work.
        std::printf("%-26s %8.2f s wall, %6.2f s processor, %6.3f ms per brand file (aim: "
                    "under 10 s)\n",
                    latestDay ? "latest-day merge, 1 day:" : "period merge, 1 day:", seconds, cpu,
                    seconds * 1000 / static_cast<double>(brands.size()));
    }
    if (!given) std::filesystem::remove_all(folder.c_str());
    return failed ? 1 : 0;
}
