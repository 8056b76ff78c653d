// Stock splits of one brand and the adjustment of price and margin series for
// them, so that histories stay continuous across a split.
#pragma once

#include <memory>
#include <vector>

#include "core/Date.h"
#include "core/DateIndex.h"

class CChart;
class CMargin;
class CDivide;

// From `date` on, one old share counts as `ratio` new shares.
struct CDivideRecord {
    CDate date;
    double ratio = 0;
};

class CDivideLoader {
public:
    virtual ~CDivideLoader() = default;
    // 0 on success or a negative code.
    virtual int Load(CDivide& divide) = 0;
};

class CDivideSaver {
public:
    virtual ~CDivideSaver() = default;
    virtual int Save(const CDivide& divide) = 0;
};

// Splits ascending by date.
class CDivide : public std::vector<CDivideRecord> {
public:
    using std::vector<CDivideRecord>::vector;
    CDivide() = default;
    CDivide(const CDivide& other) = default;
    CDivide& operator=(const CDivide& other) = default;
    virtual ~CDivide() = default;

    // Empties the list and fills it through the loader; true when the
    // loader's result is 0 or more.
    bool Load(std::unique_ptr<CDivideLoader> loader);
    bool Save(std::unique_ptr<CDivideSaver> saver);

    void SortByDate();
    bool FindIndex(int date, int& index, int mode) const;
    void Dump() const;

    // Prices before a split are divided by its ratio and volumes multiplied;
    // `reverse` undoes that. Splits dated after today are ignored.
    void AdjustChart(CChart& chart, bool reverse) const;
    // Balances before a split are multiplied by its ratio (divided when
    // `reverse` is set).
    void AdjustMargin(CMargin& margin, bool reverse) const;
};
