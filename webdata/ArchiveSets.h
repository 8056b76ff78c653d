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
template <class Value> class CArchiveSet : public std::map<String, Value> {
public:
    int GetCount() const { return static_cast<int>(this->size()); }
    // What the last Load saw of the file as a whole. A file that ends inside
    // a record was cut in transfer or unpacking; one without a single record
    // naming a brand (a code that starts with a non-zero digit, and a
    // calendar date where the record carries one) is zeros or noise. The
    // downloader answers from neither.
    bool IsWhole() const { return m_whole; }
    int GetValidCount() const { return m_validCount; }
    // The file held its header and nothing after it.
    bool IsHeaderOnly() const { return m_headerOnly; }

protected:
    // How the reading of one record's fields after its code ended.
    enum class Body { Cut, Undated, Read };
    static Body Dated(const CDate& date) { return date.IsEmpty() ? Body::Undated : Body::Read; }

    // Empties the set and reads the file's records: the code here, the rest
    // through readBody(reader, code, entry), where entry() gives the code's
    // value in the set and is called only once a whole record is read.
    // Records whose code names no brand are not kept. False when the file or
    // its header cannot be read.
    template <class ReadBody>
    bool LoadRecords(const String& path, bool wideCode, ReadBody readBody);

private:
    bool m_whole = false;
    bool m_headerOnly = false;
    int m_validCount = 0;
};

class CArchiveBrandSet : public CArchiveSet<CBrandRecord> {
public:
    // True when the file was opened and its header read; every complete
    // record that names a brand is then held, a later record of a code
    // replacing an earlier one.
    bool Load(const String& path);
    bool Save(const String& path) const;
    void Print(bool summaryOnly, FILE* out = stdout) const;
};

class CArchiveDivideSet : public CArchiveSet<CDivide> {
public:
    // As CArchiveBrandSet::Load; each brand's splits end up in date order.
    bool Load(const String& path);
    bool Save(const String& path) const;
    void Print(bool summaryOnly, FILE* out = stdout) const;
};

class CArchiveMarginSet : public CArchiveSet<CMargin> {
public:
    // Entries keep the file's order.
    bool Load(const String& path);
    // Only entries dated from `first` to `last`, both included.
    bool Save(const String& path, const CDate& first, const CDate& last) const;
    void Print(bool summaryOnly, FILE* out = stdout) const;
};

class CArchivePriceSet : public CArchiveSet<CChart> {
public:
    // Bars keep the file's order; their unadjusted close stays 0.
    bool Load(const String& path);
    // Merges each brand's bars into the caller's series of that code.
    static bool LoadInto(const String& path, std::map<String, CChart>& charts);
    bool Save(const String& path, const CDate& first, const CDate& last) const;
    void Print(bool summaryOnly, FILE* out = stdout) const;
};
