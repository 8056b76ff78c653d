// CStockPool: the chart program's one cache of brand records, splits and
// price and margin series, filled from the quick files and per-brand files.
#pragma once

#include "core/Chart.h"
#include "core/ChartLoader.h"
#include "core/DBRows.h"
#include "core/Date.h"
#include "core/Divide.h"
#include "core/Margin.h"
#include "core/String.h"

#include <map>
#include <memory>

class CRanzel3;

// Series are handed out shared: a view that holds one keeps it alive when the
// pool drops or reloads its entry, so no later pool call can leave it dangling.
using ChartPtr = std::shared_ptr<const CChart>;
using WeekChartPtr = std::shared_ptr<const CWeekChart>;
using MonthChartPtr = std::shared_ptr<const CMonthChart>;
using MarginPtr = std::shared_ptr<const CMargin>;

// Record and split-list pointers stay valid until a clear operation drops
// them; reloading the tables replaces their contents in place.
// Counts of bars, weeks, months or entries: 0 means all, a negative count too.
class CStockPool {
public:
    // Reads the tables through the process-wide stock database.
    CStockPool();
    // Reads the tables through `database`, which must outlive the pool.
    explicit CStockPool(CRanzel3& database);
    virtual ~CStockPool();
    CStockPool(const CStockPool&) = delete;
    CStockPool& operator=(const CStockPool&) = delete;

    static CStockPool& GetInstance();

    const CBrandRecord* GetBrandRecord(const String& code);
    // A brand without splits gets an empty list; null only when the query fails.
    const CDivide* GetDivide(const String& code);
    // The series cut at the cut-off date unless `uncut` is set.
    ChartPtr GetDailyChart(const String& code, int count, bool uncut = false);
    WeekChartPtr GetWeeklyChart(const String& code, int weeks);
    MonthChartPtr GetMonthlyChart(const String& code, int months);
    MarginPtr GetMargin(const String& code, int count);
    // Codes whose leading number lies in [from, to], in code order.
    bool GetCodes(StringList& codes, int from, int to);
    // Digits only (or empty): codes beginning with them; otherwise the codes
    // of the brands whose names contain the text.
    bool Search(StringList& codes, const String& text);
    bool HasQuickFile() const;

    bool LoadAllBrands();
    bool LoadAllDivides();
    bool LoadQuickFile();
    bool LoadQuickMarginFile();

    // The empty date clears it.
    void SetCutOffDate(const CDate& date);
    CDate GetCutOffDate() const { return cutOffDate; }
    void DropCutCharts();
    void DropCutMargins();

    // An empty code drops every record (or split list).
    void ClearBrand(const String& code);
    void ClearDivide(const String& code);
    void ClearChart(const String& code);
    void ClearCharts();
    void ClearCurrencyCharts();
    void ClearMargin(const String& code);
    void ClearMargins();
    void ClearAll();

    // Set by the program's start-up: the data folder's "daily" and "margin".
    String priceFolder;
    String marginFolder;

private:
    struct ChartEntry {
        // Bars requested when `daily` was read; 0: every bar from the file's
        // start. Under a cut-off date, the bars read around it.
        int count = 0;
        // 0: `daily` runs to the file's end. Otherwise it was read up to a
        // cut-off date and knows nothing from this date on.
        int nextDate = 0;
        ChartPtr daily;
        WeekChartPtr weekly;
        MonthChartPtr monthly;
        // Under a cut-off date; the whole series itself when nothing is cut.
        ChartPtr cutDaily;
        // The last cut copy, kept when the cut-off date moves so that the next
        // cut reuses its storage while no view holds it; only for a brand
        // whose cut was asked for at the date left.
        std::shared_ptr<CChart> spareCut;
        // `daily` is in date order, so a cut keeps a leading run of its bars.
        bool inDateOrder = false;
        WeekChartPtr cutWeekly;
        MonthChartPtr cutMonthly;
    };
    struct MarginEntry {
        int count = 0;
        MarginPtr series;
        MarginPtr cut;
    };

    bool HasCutOff() const { return !cutOffDate.IsEmpty(); }
    bool EnsureBrand(const String& code);
    // Caches every record of the table not cached yet, each as a read of
    // the one brand would give it.
    void PrefetchBrands();
    bool EnsureDivide(const String& code);
    ChartEntry* EnsureChart(const String& code, int count, bool uncut = false);
    // Whether the entry's bars reach as far as a request sees.
    bool Reaches(const ChartEntry& entry, bool uncut) const;
    MarginEntry* EnsureMargin(const String& code, int count);
    std::shared_ptr<CChart> ReadPriceFile(const String& code, int count);
    bool LoadPriceFile(const String& code, int count, bool uncut, bool tryLast, ChartEntry& entry);
    template <typename Series>
    std::shared_ptr<const Series> CutSeries(const std::shared_ptr<const Series>& whole) const;
    ChartPtr CutDaily(ChartEntry& entry) const;
    static void SetDaily(ChartEntry& entry, ChartPtr daily);
    template <typename Derived>
    std::shared_ptr<const Derived>
    GetDerivedChart(const String& code, long long bars,
                    std::shared_ptr<const Derived> ChartEntry::*whole,
                    std::shared_ptr<const Derived> ChartEntry::*cut,
                    std::unique_ptr<Derived> (CChart::*make)() const);

    CRanzel3& database;
    std::map<String, CBrandRecord> brands;
    bool allBrandsLoaded = false;
    // Records read one by one since the records were last dropped.
    int brandMisses = 0;
    std::map<String, CDivide> divides;
    bool allDividesLoaded = false;
    CDate cutOffDate;
    std::map<String, ChartEntry> charts;
    std::map<String, MarginEntry> margins;
};
