// Margin balances of one brand: outstanding buy and sell positions by date,
// weekly in practice.
#pragma once

#include <memory>
#include <vector>

#include "core/BulkAllocator.h"
#include "core/Date.h"
#include "core/DateIndex.h"

class CMarginLoader;
class CMarginSaver;

struct CMarginRecord {
    CDate date;
    double buy = 0;
    double sell = 0;
};

// Entries ascending by date, held by value in one vector.
class CMargin : public std::vector<CMarginRecord, BulkAllocator<CMarginRecord>> {
public:
    using std::vector<CMarginRecord, BulkAllocator<CMarginRecord>>::vector;
    CMargin() = default;
    CMargin(const CMargin& other) = default;
    CMargin& operator=(const CMargin& other) = default;
    virtual ~CMargin() = default;

    // Empties the series and fills it through the loader; true when the
    // loader's result is 0 or more.
    bool Load(std::unique_ptr<CMarginLoader> loader);
    bool Save(std::unique_ptr<CMarginSaver> saver);

    // mode: kFindExact, kFindAtOrAfter or kFindAtOrBefore (core/DateIndex.h).
    bool FindIndex(int date, int& index, int mode) const;
    CDate GetFirstDate() const;
    CDate GetLastDate() const;
    // The empty date for an index outside the series.
    CDate GetDateAt(int index) const;

    void Merge(const CMargin& other);
    void RemoveRange(const CDate& from, const CDate& to);
    // Margin series are never reported as fragmented; the quick-file writers
    // call it where they test price series.
    bool FindGap(CDate* missing = nullptr) const;
    int Dump() const;
};
