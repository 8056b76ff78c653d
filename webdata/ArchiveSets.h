// The archive server's record files (brands, splits, margin balances, daily
// prices) and the sets that hold one file in memory, keyed by brand code.
#pragma once

#include "core/Chart.h"
#include "core/DBRows.h"
#include "core/Divide.h"
#include "core/Margin.h"
#include "core/String.h"

#include <cstdio>
#include <map>

// Every file: float32 version (below 2.0 codes are numbers, from 2.0 texts),
// int32 creation date, then records up to the end of the file.
class CArchiveBrandSet : public std::map<String, CBrandRecord> {
public:
    // True when the file was opened and its header read; every complete
    // record is then held, a later record of a code replacing an earlier one.
    bool Load(const String& path);
    bool Save(const String& path) const;
    void Print(bool summaryOnly, FILE* out = stdout) const;
    int GetCount() const { return static_cast<int>(size()); }
};

class CArchiveDivideSet : public std::map<String, CDivide> {
public:
    // As CArchiveBrandSet::Load; each brand's splits end up in date order.
    bool Load(const String& path);
    bool Save(const String& path) const;
    void Print(bool summaryOnly, FILE* out = stdout) const;
    int GetCount() const { return static_cast<int>(size()); }
};

class CArchiveMarginSet : public std::map<String, CMargin> {
public:
    // Entries keep the file's order.
    bool Load(const String& path);
    // Only entries dated from `first` to `last`, both included.
    bool Save(const String& path, const CDate& first, const CDate& last) const;
    void Print(bool summaryOnly, FILE* out = stdout) const;
    int GetCount() const { return static_cast<int>(size()); }
};

class CArchivePriceSet : public std::map<String, CChart> {
public:
    // Bars keep the file's order; their unadjusted close stays 0.
    bool Load(const String& path);
    // Merges each brand's bars into the caller's series of that code.
    static bool LoadInto(const String& path, std::map<String, CChart>& charts);
    bool Save(const String& path, const CDate& first, const CDate& last) const;
    void Print(bool summaryOnly, FILE* out = stdout) const;
    int GetCount() const { return static_cast<int>(size()); }
};
