// Price series of one brand: daily bars and the weekly and monthly series
// derived from them, with the lookups and maintenance operations all users share.
#pragma once

#include <ctime>
#include <memory>
#include <vector>

#include "core/BulkAllocator.h"
#include "core/Date.h"
#include "core/DateIndex.h"
#include "core/String.h"
#include "core/TrendLine.h"

class CChartLoader;
class CChartSaver;
class CWeekChart;
class CMonthChart;

// One bar. rawClose is the close as stored in the file, before any split
// adjustment; bars inserted by the fill operations carry 0 there.
struct CDayRecord {
    CDate date;
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    double volume = 0;
    double rawClose = 0;

    // "%.0f" for large prices (flag set, 1000 or more) and for bars whose open
    // and close are whole numbers; "%.2f" otherwise.
    String FormatPrice(double price, bool largePrice) const;
};

// The daily series: bars ascending by date, held by value in one vector.
// Nothing enforces the order; the readers keep the file's order.
class CChart : public std::vector<CDayRecord, BulkAllocator<CDayRecord>> {
public:
    using std::vector<CDayRecord, BulkAllocator<CDayRecord>>::vector;
    CChart() = default;
    CChart(const CChart& other) = default;
    CChart& operator=(const CChart& other) = default;
    virtual ~CChart() = default;

    // mode: kFindExact, kFindAtOrAfter or kFindAtOrBefore (core/DateIndex.h).
    virtual bool FindIndex(int date, int& index, int mode) const;
    // Past the last bar, the last date advanced by the unit, so the chart can
    // label the space to the right of the data. The series must not be empty.
    virtual CDate GetDateAt(int index) const;
    virtual CDate GetNextDate(int date) const;
    virtual CDate GetPrevDate(int date) const;
    virtual String GetUnitName() const;

    // Empties the series and fills it through the loader; true when the
    // loader's result is 0 or more. What it added before failing stays.
    bool Load(std::unique_ptr<CChartLoader> loader);
    bool Save(std::unique_ptr<CChartSaver> saver);

    CDate GetFirstDate() const;
    CDate GetLastDate() const;
    CDayRecord* GetBarAt(const CDate& date, bool atOrBefore);
    const CDayRecord* GetBarAt(const CDate& date, bool atOrBefore) const;

    void Merge(const CChart& other);
    bool AddBar(const CDayRecord& bar);
    void RemoveRange(const CDate& from, const CDate& to);
    void CopyLast(CChart source, int n);
    void FillZeroBars();
    void DropLeadingEmptyBars();
    int FillMissingDays();
    // The operations that depend on the clock also take the local time, so
    // that their rules can be checked for any moment.
    int ExtendToDate(CDate date);
    int ExtendToDate(CDate date, const std::tm& now);

    std::unique_ptr<CWeekChart> MakeWeekly() const;
    std::unique_ptr<CMonthChart> MakeMonthly() const;

    bool FindGap(CDate* missing = nullptr) const;
    // An empty `to` means the latest business day whose session has ended.
    bool FindMissingDay(CDate from, CDate to, CDate* missing = nullptr) const;
    bool FindMissingDay(CDate from, CDate to, const std::tm& now, CDate* missing) const;
    bool EndsWithBusinessDays(int date, int n) const;
    bool IsUpToDate(int n) const;
    bool IsUpToDate(int n, const std::tm& now) const;
    bool IsUpToDateWhileTrading(int n) const;
    bool IsUpToDateWhileTrading(int n, const std::tm& now) const;

    static String FormatLargeNumber(double value);
    int Dump() const;

    // Swing search and trend lines for the chart's analysis plug-ins (ChartTrend.cpp).
    std::vector<int> FindTurningPoints(int start, double percent, int maxCount, int minGap) const;
    void GetTurningPoints(int start, double percent, int maxCount, int minGap,
                          std::vector<CTurningPoint>& highs,
                          std::vector<CTurningPoint>& lows) const;
    static std::vector<CTrendLine> BuildTrendLines(const std::vector<CTurningPoint>& points);
    static std::vector<CTrendLine> FilterTrendLines(const std::vector<CTrendLine>& lines,
                                                    bool rising);
    static std::vector<int> ThinTurningPoints(const std::vector<int>& points, int minGap,
                                              int maxCount);
    static bool CanMergeLines(const CTrendLine& a, const CTrendLine& b, double maxAngle,
                              double lowX, double highX);
    static CTrendLine MergeTwoLines(const CTrendLine& a, const CTrendLine& b);
    static std::vector<CTrendLine> MergeTrendLines(std::vector<CTrendLine> lines, double maxAngle,
                                                   double lowX, double highX);
};

// Weekly series: one bar per Sunday-to-Saturday week, dated by its first
// daily bar. Like the monthly series it needs no GetDateAt of its own: the
// base one steps with the unit's GetNextDate.
class CWeekChart : public CChart {
public:
    bool FindIndex(int date, int& index, int mode) const override;
    CDate GetNextDate(int date) const override;
    CDate GetPrevDate(int date) const override;
    String GetUnitName() const override;
};

// Monthly series: one bar per calendar month, dated by its first daily bar.
class CMonthChart : public CChart {
public:
    bool FindIndex(int date, int& index, int mode) const override;
    CDate GetNextDate(int date) const override;
    CDate GetPrevDate(int date) const override;
    String GetUnitName() const override;
};
