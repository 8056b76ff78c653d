// Readers of the per-brand price and margin files and the encoding of their
// records, shared with the database tool's writers.
#include "core/ChartLoader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/BrandCode.h"
#include "core/Chart.h"
#include "core/LittleEndian.h"
#include "core/Margin.h"
#include "platform/fs.h"

namespace {

// Records a load sizes its series for at once: ten million bars is more
// than any brand has; beyond it the series grows as it reads.
constexpr int64_t kMaxReservedRecords = 10'000'000;

// The longest path the file formats ever allowed, terminator excluded.
constexpr size_t kMaxPath = 255;

bool BrandFilePath(const String& folder, const char* prefix, const String& code, String& path) {
    String built;
    if (code.empty()) {
        built = folder;
    } else {
        if (!IsSafeFileCode(code)) return false;
        built = folder + "/" + prefix + code + ".dat";
    }
    if (built.empty() || built.size() > kMaxPath) return false;
    path = built;
    return true;
}

// Reads the records [first, end) of the file in blocks; `reserve` learns how
// many there are before `decode` sees the first, so a series is sized once.
// 0, or -2 when a read fails or the file was cut while it was read.
template <typename Reserve, typename Decode>
int ReadRecords(FILE* file, int64_t first, int64_t end, size_t recordSize, Reserve reserve,
                Decode decode) {
    const int64_t records = end - first;
    // Beyond any real brand the series grows as it reads.
    if (records > 0 && records <= kMaxReservedRecords) reserve(size_t(records));
    constexpr int64_t kBlockRecords = 8192;
    const int64_t blockRecords = std::min(records, kBlockRecords);
    // Uninitialised: every byte used is read first.
    const std::unique_ptr<char[]> buffer(new char[size_t(blockRecords) * recordSize]);
    for (int64_t done = 0; done < records;) {
        const int64_t n = std::min(records - done, blockRecords);
        const int64_t got = platform::fs::ReadAt(file, (first + done) * int64_t(recordSize),
                                                 buffer.get(), size_t(n) * recordSize);
        if (got < 0) return -2;
        for (int64_t i = 0; i < got / int64_t(recordSize); ++i)
            decode(buffer.get() + size_t(i) * recordSize);
        // The file was cut while it was read.
        if (got < n * int64_t(recordSize)) return -2;
        done += n;
    }
    return 0;
}

// Reads the last `count` whole records of the file (all when count is 0 or
// less), counted from the start so that stray trailing bytes cannot misalign
// them: one size query and one read for a file of a few thousand records.
// `first`, when given, gets the index of the first record read.
template <typename Reserve, typename Decode>
int ReadLast(FILE* file, int count, size_t recordSize, Reserve reserve, Decode decode,
             int64_t* first = nullptr) {
    const int64_t size = platform::fs::RegularFileSize(file);
    if (size < 0) return -1;
    const int64_t whole = size / int64_t(recordSize);
    const int64_t from = count > 0 && whole > count ? whole - count : 0;
    if (first) *first = from;
    const int result = ReadRecords(file, from, whole, recordSize, reserve, decode);
    if (result != 0) return result;
    // Bytes too few to hold a date end the file quietly; a record cut after
    // its date is an error.
    return size - whole * int64_t(recordSize) >= int64_t(sizeof(int32_t)) ? -2 : 0;
}

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

File OpenFile(const String& path) {
    return File(platform::fs::Open(path, "rb"), std::fclose);
}

} // namespace

bool PriceFilePath(const String& folder, const String& code, String& path) {
    return BrandFilePath(folder, "", code, path);
}

bool MarginFilePath(const String& folder, const String& code, String& path) {
    return BrandFilePath(folder, "mg", code, path);
}

void PackPriceRecord(char* out, const CDayRecord& bar) {
    const int32_t date = bar.date.ToInt();
    const float values[] = {static_cast<float>(bar.open), static_cast<float>(bar.high),
                            static_cast<float>(bar.low), static_cast<float>(bar.close),
                            static_cast<float>(bar.volume)};
    static_assert(sizeof date + sizeof values == kPriceRecordSize);
    std::memcpy(out, &date, sizeof date);
    std::memcpy(out + sizeof date, values, sizeof values);
}

void AppendPriceRecord(std::string& out, const CDayRecord& bar) {
    char record[kPriceRecordSize];
    PackPriceRecord(record, bar);
    out.append(record, sizeof record);
}

void AppendMarginRecord(std::string& out, const CMarginRecord& entry) {
    le::PutInt32(out, entry.date.ToInt());
    le::PutDouble(out, entry.buy);
    le::PutDouble(out, entry.sell);
}

bool ReadPriceRecord(const char* p, CDayRecord& bar) {
    if (!bar.date.FromInt(le::GetInt32(p))) return false;
    bar.open = le::GetFloat(p + 4);
    bar.high = le::GetFloat(p + 8);
    bar.low = le::GetFloat(p + 12);
    bar.close = le::GetFloat(p + 16);
    bar.volume = le::GetFloat(p + 20);
    bar.rawClose = bar.close;
    return true;
}

bool ReadMarginRecord(const char* p, CMarginRecord& entry) {
    if (!entry.date.FromInt(le::GetInt32(p))) return false;
    entry.buy = le::GetDouble(p + 4);
    entry.sell = le::GetDouble(p + 12);
    return true;
}

namespace {

bool HasFourPrices(const CDayRecord& bar) {
    return bar.open != 0 && bar.high != 0 && bar.low != 0 && bar.close != 0;
}

// A record that a whole read keeps and that neither zero-bar filling nor
// the dropping of leading empty bars looks behind.
bool IsTrade(const char* record) {
    CDayRecord bar;
    return ReadPriceRecord(record, bar) && HasFourPrices(bar);
}

// The last trade before record `end`, read back in small blocks: it is
// mostly a bar or a few away. 0 when there is none, -1 when a read fails.
int64_t LastTradeBefore(FILE* file, int64_t end) {
    constexpr int64_t kBlockRecords = 64;
    char block[kBlockRecords * kPriceRecordSize];
    while (end > 0) {
        const int64_t begin = std::max<int64_t>(0, end - kBlockRecords);
        const size_t bytes = size_t(end - begin) * kPriceRecordSize;
        if (platform::fs::ReadAt(file, begin * kPriceRecordSize, block, bytes) != int64_t(bytes))
            return -1;
        for (int64_t i = end - 1; i >= begin; --i)
            if (IsTrade(block + (i - begin) * kPriceRecordSize)) return i;
        end = begin;
    }
    return 0;
}

// Appends a price file's last `count` records (all when count is 0 or
// less), with `fromTrade` from the last trade at or before the first of
// them, and drops the leading empty bars.
int LoadPrices(const String& folder, const String& code, int count, bool fromTrade, CChart& chart) {
    String path;
    if (!PriceFilePath(folder, code, path)) return -1;
    const File file = OpenFile(path);
    if (!file) return -1;
    const auto reserve = [](CChart& series) {
        return [&series](size_t records) { series.reserve(series.size() + records); };
    };
    const auto decode = [](CChart& series) {
        return [&series](const char* p) {
            CDayRecord bar;
            if (ReadPriceRecord(p, bar)) series.push_back(bar);
        };
    };
    const size_t held = chart.size();
    int64_t first = 0;
    int result =
        ReadLast(file.get(), count, kPriceRecordSize, reserve(chart), decode(chart), &first);
    if (result == 0 && fromTrade && first > 0 &&
        (chart.size() == held || !HasFourPrices(chart[held]))) {
        const int64_t start = LastTradeBefore(file.get(), first);
        CChart before;
        result = start < 0 ? -2
                           : ReadRecords(file.get(), start, first, kPriceRecordSize,
                                         reserve(before), decode(before));
        chart.insert(chart.begin() + std::ptrdiff_t(held), before.begin(), before.end());
    }
    // Days before the brand's first trade are stored as zero bars.
    if (result == 0) chart.DropLeadingEmptyBars();
    return result;
}

} // namespace

CChartLoaderFile::CChartLoaderFile(const String& folder, const String& code, int count)
    : folder(folder), code(code), count(count) {}

int CChartLoaderFile::Load(CChart& chart) {
    return LoadPrices(folder, code, count, false, chart);
}

int LoadLastPriceBars(const String& folder, const String& code, int count, CChart& chart) {
    chart.clear();
    return LoadPrices(folder, code, count, true, chart);
}

CMarginLoaderFile::CMarginLoaderFile(const String& folder, const String& code, int count)
    : folder(folder), code(code), count(count) {}

int CMarginLoaderFile::Load(CMargin& margin) {
    String path;
    if (!MarginFilePath(folder, code, path)) return -1;
    const File file = OpenFile(path);
    if (!file) return -1;
    return ReadLast(
        file.get(), count, kMarginRecordSize,
        [&margin](size_t records) { margin.reserve(margin.size() + records); },
        [&margin](const char* p) {
            CMarginRecord entry;
            if (ReadMarginRecord(p, entry)) margin.push_back(entry);
        });
}

namespace {

// The last date a cut can end at; a record dated later is never cut off.
constexpr int32_t kLastCutDate = 99991231;

int32_t RecordDate(const char* records, int64_t i) {
    return le::GetInt32(records + i * kPriceRecordSize);
}

// Every record carries a date, none before the one ahead of it: a binary
// search then finds the bars up to any date.
bool DatesInOrder(const char* records, int64_t count) {
    int32_t previous = INT32_MIN;
    CDate date;
    for (int64_t i = 0; i < count; ++i) {
        const int32_t d = RecordDate(records, i);
        if (d < previous || d > kLastCutDate || !date.FromInt(d)) return false;
        previous = d;
    }
    return true;
}

} // namespace

int LoadPriceFileUpTo(const String& folder, const String& code, int last, int count, int ahead,
                      CChart& chart, PriceFileSpan& span) {
    chart.clear();
    span = PriceFileSpan{};
    String path;
    if (!PriceFilePath(folder, code, path)) return -1;
    const File file = OpenFile(path);
    if (!file) return -1;
    const int64_t size = platform::fs::RegularFileSize(file.get());
    if (size < 0) return -1;
    const int64_t records = size / kPriceRecordSize;
    if (size % kPriceRecordSize != 0 || records > kMaxReservedRecords) return 1;
    // The dates of every record are checked, so the whole file is read; only
    // the bars wanted are decoded and held.
    const std::unique_ptr<char[]> bytes(new char[size_t(size)]);
    const int64_t got = platform::fs::ReadAt(file.get(), 0, bytes.get(), size_t(size));
    if (got < 0) return -2;
    if (got != size || !DatesInOrder(bytes.get(), records)) return 1;
    int64_t end = 0;
    for (int64_t high = records; end < high;) {
        const int64_t middle = end + (high - end) / 2;
        if (RecordDate(bytes.get(), middle) <= last)
            end = middle + 1;
        else
            high = middle;
    }
    int64_t first = count > 0 && end > count ? end - count : 0;
    while (first > 0 && !IsTrade(bytes.get() + first * kPriceRecordSize))
        --first;
    const int64_t stop = std::min(records, end + std::max(ahead, 0));
    chart.reserve(size_t(stop - first));
    CDayRecord bar;
    for (int64_t i = first; i < stop; ++i)
        if (ReadPriceRecord(bytes.get() + i * kPriceRecordSize, bar)) chart.push_back(bar);
    chart.DropLeadingEmptyBars();
    span.fromStart = first == 0;
    span.nextDate = stop < records ? RecordDate(bytes.get(), stop) : 0;
    return 0;
}

namespace {

template <typename Series, typename Loader, typename PathOf>
BrandFileRead LoadWhole(const String& folder, const String& code, Series& series, PathOf pathOf) {
    series.clear();
    String path;
    if (!pathOf(folder, code, path)) return BrandFileRead::Unreadable;
    if (Loader(folder, code, 0).Load(series) == 0) return BrandFileRead::Read;
    series.clear();
    return platform::fs::IsMissing(path) ? BrandFileRead::Missing : BrandFileRead::Unreadable;
}

} // namespace

BrandFileRead LoadWholePriceFile(const String& folder, const String& code, CChart& chart) {
    return LoadWhole<CChart, CChartLoaderFile>(folder, code, chart, PriceFilePath);
}

BrandFileRead LoadWholeMarginFile(const String& folder, const String& code, CMargin& margin) {
    return LoadWhole<CMargin, CMarginLoaderFile>(folder, code, margin, MarginFilePath);
}
