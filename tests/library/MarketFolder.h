// Data folders for the stock pool, brand and brand-list tests: a small one
// made by hand (chosen brands, splits and bars) and a generated sample one.
#pragma once

#include "core/ChartLoader.h"
#include "core/QuickDB.h"
#include "core/Ranzel3.h"
#include "core/StockPool.h"
#include "platform/fs.h"
#include "tools/samplegen/SampleData.h"

#include "PoolBinding.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>

// A bar with all four prices on the close; `spread` opens high and low
// around it (0 makes a single-price bar).
inline CDayRecord Bar(int date, double close, double spread = 1, double volume = 1000) {
    CDayRecord bar;
    bar.date = CDate(date);
    bar.open = close;
    bar.high = close + spread;
    bar.low = close - spread;
    bar.close = bar.rawClose = close;
    bar.volume = volume;
    return bar;
}

// Consecutive business days from `from` on, one bar per close.
inline CChart Bars(int from, std::initializer_list<double> closes) {
    CChart chart;
    CDate date(from);
    if (!date.IsBusinessDay()) date.NextBusinessDay();
    for (double close : closes) {
        chart.push_back(Bar(date.ToInt(), close));
        date.NextBusinessDay();
    }
    return chart;
}

// `n` consecutive business days ending on `last`, closing at base, base + 1, ...
inline CChart BarsEndingOn(int last, int n, double base = 100) {
    CDate date(last);
    for (int i = 1; i < n; ++i)
        date.PrevBusinessDay();
    CChart chart;
    for (int i = 0; i < n; ++i, date.NextBusinessDay())
        chart.push_back(Bar(date.ToInt(), base + i));
    return chart;
}

class HandMadeFolder {
public:
    HandMadeFolder() {
        platform::fs::MakeDirectory(Daily());
        platform::fs::MakeDirectory(Margin());
        const std::string path = m_folder.File("stock.mdb");
        EXPECT_TRUE(CDBControl::CreateDatabase(path));
        EXPECT_TRUE(m_database.OpenDatabase(path));
        EXPECT_TRUE(m_database.CreateTables());
    }

    String Daily() const { return m_folder.File("daily"); }
    String Margin() const { return m_folder.File("margin"); }
    String Path() const { return m_folder.Path(); }
    CRanzel3& Database() { return m_database; }
    const ScratchFolder& Folder() const { return m_folder; }

    void AddBrand(const char* code, int category = 1, const char* name = "テスト",
                  double dividend = 0, double eps = 0, double bps = 0) {
        CBrandRecord r;
        r.code = code;
        r.category = category;
        r.market = "東証P";
        r.business = "水産・農林業";
        r.name = name;
        r.tradeUnit = 100;
        r.sharesIssued = 1000000;
        r.dividend = dividend;
        r.eps = eps;
        r.bps = bps;
        EXPECT_TRUE(m_database.PutBrand(r)) << code;
    }
    void AddSplit(const char* code, int date, double ratio) {
        EXPECT_TRUE(m_database.PutDivide({code, CDate(date), ratio}));
    }
    void WritePrices(const String& code, const CChart& chart) const {
        std::string data;
        for (const CDayRecord& bar : chart)
            AppendPriceRecord(data, bar);
        EXPECT_TRUE(platform::fs::WriteFileAtomic(Daily() + "/" + code + ".dat", data));
    }
    void WriteMargins(const String& code, const CMargin& margin) const {
        std::string data;
        for (const CMarginRecord& entry : margin)
            AppendMarginRecord(data, entry);
        EXPECT_TRUE(platform::fs::WriteFileAtomic(Margin() + "/mg" + code + ".dat", data));
    }
    void WriteQuickFile(const std::map<String, CChart>& charts, int days) const {
        EXPECT_EQ(0, CQuickDB2::Create(Daily() + "/quick2.dat", charts, days, 1000));
    }

private:
    ScratchFolder m_folder;
    CRanzel3 m_database;
};

// A generated data folder, made once per test program and shared read-only.
inline const String& SampleFolder() {
    static ScratchFolder folder;
    static const String path = [] {
        SampleDataOptions options;
        options.brands = 40;
        options.years = 2;
        String error;
        const String data = folder.File("data");
        EXPECT_TRUE(WriteSampleDataFolder(data, options, &error)) << error;
        return data;
    }();
    return path;
}

