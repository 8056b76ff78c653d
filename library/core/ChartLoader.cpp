// Readers of the per-brand price and margin files and the encoding of their
// records, shared with the database tool's writers.
#include "core/ChartLoader.h"

#include <cstdio>

#include "core/BrandCode.h"
#include "core/Chart.h"
#include "core/LittleEndian.h"
#include "core/RecordFile.h"
#include "core/Margin.h"
#include "platform/fs.h"

namespace {

// Records a load sizes its series for at once: ten million bars is more
// than any brand has; beyond it the series grows as it reads.
constexpr off_t kMaxReservedRecords = 10'000'000;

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

// Positions the file at the first of its last `count` whole records (all
// when count is 0 or less), counted from the start so that stray trailing
// bytes cannot misalign them. The number of whole records from there on, or
// -1 when the size or the seek failed.
off_t SeekToLast(FILE* file, int count, size_t recordSize) {
    if (fseeko(file, 0, SEEK_END) != 0) return -1;
    const off_t size = ftello(file);
    if (size < 0) return -1;
    const off_t whole = size / static_cast<off_t>(recordSize);
    const off_t first = count > 0 && whole > count ? whole - count : 0;
    if (fseeko(file, first * static_cast<off_t>(recordSize), SEEK_SET) != 0) return -1;
    return whole - first;
}

// `reserve` learns how many records there are before `decode` sees the
// first, so a series is sized once.
template <typename Reserve, typename Decode>
int LoadFile(const String& path, int count, size_t recordSize, Reserve reserve, Decode decode) {
    // A folder opens for reading too, with a size that is no record count.
    if (!platform::fs::IsRegularFile(path)) return -1;
    FILE* file = platform::fs::Open(path, "rb");
    if (!file) return -1;
    const off_t records = SeekToLast(file, count, recordSize);
    if (records < 0) {
        std::fclose(file);
        return -3;
    }
    // A size beyond any real file (a folder reports one) sizes nothing.
    const size_t expected = records <= kMaxReservedRecords ? static_cast<size_t>(records) : 0;
    if (expected > 0) reserve(expected);
    const long left = ReadRecordBlocks(file, recordSize, decode, expected);
    std::fclose(file);
    // Bytes too few to hold a date end the file quietly; a record cut after
    // its date, or a failed read, is an error.
    return left < 0 || left >= static_cast<long>(sizeof(int32_t)) ? -2 : 0;
}

} // namespace

bool PriceFilePath(const String& folder, const String& code, String& path) {
    return BrandFilePath(folder, "", code, path);
}

bool MarginFilePath(const String& folder, const String& code, String& path) {
    return BrandFilePath(folder, "mg", code, path);
}

void AppendPriceRecord(std::string& out, const CDayRecord& bar) {
    le::PutInt32(out, bar.date.ToInt());
    for (double value : {bar.open, bar.high, bar.low, bar.close, bar.volume})
        le::PutFloat(out, static_cast<float>(value));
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
