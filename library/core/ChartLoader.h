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
