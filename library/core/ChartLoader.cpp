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

// Reads the last `count` whole records of the file (all when count is 0 or
// less), counted from the start so that stray trailing bytes cannot misalign
// them: one size query and one read for a file of a few thousand records.
// `reserve` learns how many records there are before `decode` sees the
// first, so a series is sized once.
template <typename Reserve, typename Decode>
int ReadLast(FILE* file, int count, size_t recordSize, Reserve reserve, Decode decode) {
    const int64_t size = platform::fs::RegularFileSize(file);
    if (size < 0) return -1;
    const int64_t whole = size / int64_t(recordSize);
    const int64_t first = count > 0 && whole > count ? whole - count : 0;
    const int64_t records = whole - first;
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
    // Bytes too few to hold a date end the file quietly; a record cut after
    // its date is an error.
    return size - whole * int64_t(recordSize) >= int64_t(sizeof(int32_t)) ? -2 : 0;
}

template <typename Reserve, typename Decode>
int LoadFile(const String& path, int count, size_t recordSize, Reserve reserve, Decode decode) {
    FILE* file = platform::fs::Open(path, "rb");
    if (!file) return -1;
    const int result = ReadLast(file, count, recordSize, reserve, decode);
    std::fclose(file);
    return result;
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

CChartLoaderFile::CChartLoaderFile(const String& folder, const String& code, int count)
    : folder(folder), code(code), count(count) {}

int CChartLoaderFile::Load(CChart& chart) {
    String path;
    if (!PriceFilePath(folder, code, path)) return -1;
    const int result = LoadFile(
        path, count, kPriceRecordSize,
        [&chart](size_t records) { chart.reserve(chart.size() + records); },
        [&chart](const char* p) {
            CDayRecord bar;
            if (ReadPriceRecord(p, bar)) chart.push_back(bar);
        });
    // Days before the brand's first trade are stored as zero bars.
    if (result == 0) chart.DropLeadingEmptyBars();
    return result;
}

CMarginLoaderFile::CMarginLoaderFile(const String& folder, const String& code, int count)
    : folder(folder), code(code), count(count) {}

int CMarginLoaderFile::Load(CMargin& margin) {
    String path;
    if (!MarginFilePath(folder, code, path)) return -1;
    return LoadFile(
        path, count, kMarginRecordSize,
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

// A bar that neither zero-bar filling nor the dropping of leading empty bars
// looks behind.
bool HasFourPrices(const char* record) {
    for (int offset = 4; offset <= 16; offset += 4)
        if (le::GetFloat(record + offset) == 0) return false;
    return true;
}

} // namespace

int LoadPriceFileUpTo(const String& folder, const String& code, int last, int count, int ahead,
                      CChart& chart, PriceFileSpan& span) {
    chart.clear();
    span = PriceFileSpan{};
    String path;
    if (!PriceFilePath(folder, code, path)) return -1;
    const std::unique_ptr<FILE, int (*)(FILE*)> file(platform::fs::Open(path, "rb"), std::fclose);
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
    while (first > 0 && !HasFourPrices(bytes.get() + first * kPriceRecordSize))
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
