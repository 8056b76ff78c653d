// Loader and saver interfaces of the series, the readers of the per-brand
// price and margin files, and the one definition of those files' records.
#pragma once

#include <string>

#include "core/String.h"

class CChart;
class CMargin;
struct CDayRecord;
struct CMarginRecord;

class CChartLoader {
public:
    virtual ~CChartLoader() = default;
    // 0 on success or a negative code.
    virtual int Load(CChart& chart) = 0;
};

class CMarginLoader {
public:
    virtual ~CMarginLoader() = default;
    virtual int Load(CMargin& margin) = 0;
};

class CChartSaver {
public:
    virtual ~CChartSaver() = default;
    virtual int Save(const CChart& chart) = 0;
};

class CMarginSaver {
public:
    virtual ~CMarginSaver() = default;
    virtual int Save(const CMargin& margin) = 0;
};

// Price file record: int32 date, float32 open, high, low, close, volume.
inline constexpr int kPriceRecordSize = 24;
// Margin file record: int32 date, float64 buy, float64 sell.
inline constexpr int kMarginRecordSize = 20;

// The paths of a brand's files: folder + "/" + code + ".dat" and
// folder + "/mg" + code + ".dat"; an empty code makes the folder the whole
// path. False, with no path, for a code that is unsafe in a file name or a
// path of 256 bytes or more.
bool PriceFilePath(const String& folder, const String& code, String& path);
bool MarginFilePath(const String& folder, const String& code, String& path);

// Packs a price record into kPriceRecordSize bytes at `out`.
void PackPriceRecord(char* out, const CDayRecord& bar);
void AppendPriceRecord(std::string& out, const CDayRecord& bar);
void AppendMarginRecord(std::string& out, const CMarginRecord& entry);
// Decode one record; false when its date is not a valid date.
bool ReadPriceRecord(const char* p, CDayRecord& bar);
bool ReadMarginRecord(const char* p, CMarginRecord& entry);

// How a brand's whole file was read for a merge: a missing file is an empty
// series; one that is there but cannot be read whole must stop the merge,
// or the rewrite would replace its history by the new bars alone.
enum class BrandFileRead { Read, Missing, Unreadable };
// The series is emptied first. An unsafe code or an overlong path is
// Unreadable: no file can be named for it.
BrandFileRead LoadWholePriceFile(const String& folder, const String& code, CChart& chart);
BrandFileRead LoadWholeMarginFile(const String& folder, const String& code, CMargin& margin);

// Reads a brand's price file: "count" records from the end, or all when
// count is 0 or less. Results: 0 read, -1 cannot open (or no regular file),
// -2 a record cut short or a failed read (the whole records before it are
// kept).
class CChartLoaderFile : public CChartLoader {
public:
    CChartLoaderFile(const String& folder, const String& code, int count);
    int Load(CChart& chart) override;

private:
    String folder;
    String code;
    int count;
};

// Reads a brand's last `count` bars (all when count is 0 or less) as the
// stock pool needs them: as CChartLoaderFile reads them, but from the last
// bar with four prices at or before the first of them, so that zero-bar
// filling and the dropping of leading empty bars give them as a read of the
// whole file gives them, at least `count` where the file holds that many.
// The series is emptied first. The results of CChartLoaderFile.
int LoadLastPriceBars(const String& folder, const String& code, int count, CChart& chart);

// Where a read of a price file up to a date stopped.
struct PriceFileSpan {
    bool fromStart = false; // the first bar read is the file's first
    int nextDate = 0;       // the date of the first record left unread; 0: none was
};

// Reads the part of a brand's price file that a cut at `last` (yyyymmdd)
// needs, found by binary search on the dates: the `count` last bars dated up
// to `last` (every bar from the start when count is 0 or less) and at most
// `ahead` bars after them. The first bar read has four prices, or is the
// file's first, so that zero-bar filling and the dropping of leading empty
// bars give these bars as a read of the whole file gives them. The series is
// emptied first. 1 when the dates do not allow it (one out of order, not a
// date, or stray bytes after the last record): the caller reads the file
// whole. Otherwise the results of CChartLoaderFile.
int LoadPriceFileUpTo(const String& folder, const String& code, int last, int count, int ahead,
                      CChart& chart, PriceFileSpan& span);

// Reads a brand's margin file with the same results as CChartLoaderFile.
class CMarginLoaderFile : public CMarginLoader {
public:
    CMarginLoaderFile(const String& folder, const String& code, int count);
    int Load(CMargin& margin) override;

private:
    String folder;
    String code;
    int count;
};
