// Web data figures: a 30 MB download from the local server into the
// in-memory buffer, a page sent compressed and one that unpacks past its
// bound, unpacking and loading a year's price archive of 4,000 brands x 245
// days, and one brand's answer from the loaded archive.
#include "../../tests/library/ScratchFolder.h"
#include "../../tests/webdata/ArchiveFixture.h"
#include "../../tests/webdata/LocalServer.h"
#include "platform/gzip.h"
#include "webdata/HttpClient.h"
#include "webdata/WebArchive.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kBrands = 4000;
constexpr int kDays = 245;

// A year's price archive: every brand trades on the year's first 245 weekdays.
const CArchivePriceSet& YearOfPrices() {
    static const CArchivePriceSet set = [] {
        CArchivePriceSet s;
        std::vector<CDate> days;
        for (CDate d(20230102); static_cast<int>(days.size()) < kDays; d.NextDay())
            if (!d.IsWeekend()) days.push_back(d);
        for (int b = 0; b < kBrands; ++b) {
            CChart& chart = s[FormatText("%d", 1300 + b * 2)];
            chart.reserve(kDays);
            double price = 100 + b;
            for (const CDate& d : days) {
                CDayRecord bar;
                bar.date = d;
                price *= 1 + ((d.day * 7 + b) % 11 - 5) / 1000.0;
                bar.open = price;
                bar.high = price * 1.01;
                bar.low = price * 0.99;
                bar.close = price * 1.002;
                bar.volume = 1000 * (b % 97 + 1);
                chart.push_back(bar);
            }
        }
        return s;
    }();
    return set;
}

// The archive as published: saved by the set and gzip-compressed.
struct PublishedYear {
    ScratchFolder folder;
    std::string gz;
    size_t unpackedBytes = 0;
    PublishedYear() {
        YearOfPrices().Save(folder.File("price.bin"), CDate(20230101), CDate(20231231));
        unpackedBytes = static_cast<size_t>(platform::fs::FileSize(folder.File("price.bin")));
        gz = GzipFile(folder.File("price.bin"));
        folder.Write("price.bin.gz", gz);
    }
    static const PublishedYear& Get() {
        static PublishedYear year;
        return year;
    }
};

void BM_Download30MB(benchmark::State& state) {
    LocalServer server;
    std::string body(30 << 20, 'x');
    for (size_t i = 0; i < body.size(); i += 61)
        body[i] = static_cast<char>('a' + i % 26);
    server.Serve("/big", body);
    CHttpClient client;
    client.retryCount = 1;
    for (auto _ : state) {
        CBufferString buffer;
        if (client.Get(server.HttpUrl("/big"), buffer) != 0) state.SkipWithError("download failed");
        benchmark::DoNotOptimize(buffer.GetCapacity());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_Download30MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// A history page of about 300 KB sent gzip-compressed though not asked for:
// unpacked as it arrives.
void BM_CompressedPage(benchmark::State& state) {
    LocalServer server;
    std::string page;
    for (int i = 0; page.size() < (300 << 10); ++i)
        page += "<tr><td>2026/11/" + std::to_string(i % 30 + 1) + "</td><td>" +
                std::to_string(i * 7919 % 10007) + "</td><td>1,234,500</td></tr>\n";
    const std::string gz = Gzip(page);
    server.ServeEncoded("/page", gz, "gzip");
    CHttpClient client;
    client.retryCount = 1;
    for (auto _ : state) {
        CBufferString buffer;
        if (client.Get(server.HttpUrl("/page"), buffer) != 0) state.SkipWithError("page failed");
        benchmark::DoNotOptimize(buffer.GetCapacity());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_CompressedPage)->Unit(benchmark::kMillisecond)->UseRealTime();

// A page of under 2 MB of gzip that unpacks to 400 MB of zeros: the try ends
// once the page's bound is passed.
void BM_PagePastItsBound(benchmark::State& state) {
    LocalServer server;
    const std::string bomb = GzipZeros(400u << 20);
    server.ServeEncoded("/page", bomb, "gzip");
    CHttpClient client;
    client.retryCount = 1;
    for (auto _ : state) {
        CBufferString buffer;
        benchmark::DoNotOptimize(client.Get(server.HttpUrl("/page"), buffer));
    }
}
BENCHMARK(BM_PagePastItsBound)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UnpackAndLoadPriceYear(benchmark::State& state) {
    const PublishedYear& year = PublishedYear::Get();
    for (auto _ : state) {
        const std::string target = year.folder.File("unpacked.bin");
        platform::fs::Remove(target);
        if (platform::gzip::UnpackFile(year.folder.File("price.bin.gz"), target,
                                       CWebArchive::kMaxPriceYearBytes) !=
            platform::gzip::Result::Ok)
            state.SkipWithError("unpack failed");
        CArchivePriceSet set;
        if (!set.Load(target) || set.GetCount() != kBrands) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(set.size());
    }
    state.counters["unpacked_MB"] = static_cast<double>(year.unpackedBytes) / (1 << 20);
    state.counters["gzip_MB"] = static_cast<double>(year.gz.size()) / (1 << 20);
}
BENCHMARK(BM_UnpackAndLoadPriceYear)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole first request of a year: download from the local server, unpack, load.
void BM_FetchPriceYear(benchmark::State& state) {
    const PublishedYear& year = PublishedYear::Get();
    LocalServer server;
    server.Serve("/market/archive/v2/price-2023.bin", year.gz);
    const std::tm now = LocalTime(2024, 6, 1);
    for (auto _ : state) {
        CWebArchive archive(server.HttpHost());
        int cursor = 20230101;
        std::vector<CWebPriceRecord> out;
        bool adjust;
        if (archive.GetPrices(cursor, 20231231, "1300", out, adjust, now) != 0 ||
            out.size() != kDays)
            state.SkipWithError("fetch failed");
    }
}
BENCHMARK(BM_FetchPriceYear)->Unit(benchmark::kMillisecond)->UseRealTime();

// One brand's year of bars from a loaded archive, as each brand of a price
// download asks for it.
void BM_BrandLookup(benchmark::State& state) {
    const PublishedYear& year = PublishedYear::Get();
    LocalServer server;
    server.Serve("/market/archive/v2/price-2023.bin", year.gz);
    const std::tm now = LocalTime(2024, 6, 1);
    CWebArchive archive(server.HttpHost());
    std::vector<CWebPriceRecord> out;
    bool adjust;
    int warm = 20230101;
    archive.GetPrices(warm, 20231231, "1300", out, adjust, now);
    int b = 0;
    for (auto _ : state) {
        int cursor = 20230101;
        const String code = FormatText("%d", 1300 + (b++ % kBrands) * 2);
        archive.GetPrices(cursor, 20231231, code, out, adjust, now);
        benchmark::DoNotOptimize(out.data());
    }
    if (out.size() != kDays) state.SkipWithError("lookup failed");
}
BENCHMARK(BM_BrandLookup)->Unit(benchmark::kMicrosecond);

// Only the code's entry, without copying the bars out.
void BM_BrandFind(benchmark::State& state) {
    const CArchivePriceSet& set = YearOfPrices();
    int b = 0;
    for (auto _ : state) {
        const String code = FormatText("%d", 1300 + (b++ % kBrands) * 2);
        benchmark::DoNotOptimize(set.find(code));
    }
}
BENCHMARK(BM_BrandFind)->Unit(benchmark::kMicrosecond);

} // namespace
