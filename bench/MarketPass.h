// What the chart program does to the stock pool at start and in a screening
// over every brand, shared by the warm and the cold benchmarks.
#pragma once

#include "core/Brand.h"
#include "core/BrandList.h"
#include "core/Ranzel3.h"
#include "core/StockPool.h"

#include <cstdlib>

// The process-wide database and an empty pool pointed at the data folder.
inline void OpenMarket(const String& data) {
    CStockPool& pool = CStockPool::GetInstance();
    pool.ClearAll();
    if (!CRanzel3::GetInstance().OpenDatabase(data + "/stock.mdb")) std::abort();
    pool.priceFolder = data + "/daily";
    pool.marginFolder = data + "/margin";
}

// An empty pool, both quick files, and the default cut-off date.
inline void StartUp() {
    CStockPool& pool = CStockPool::GetInstance();
    pool.ClearAll();
    pool.SetCutOffDate(CDate());
    if (!pool.LoadQuickFile() || !pool.LoadQuickMarginFile()) std::abort();
    pool.SetCutOffDate(CDate(99991231));
}

// What a ranking or screening asks of each brand: its record, the latest
// figures and 320 daily bars.
inline double ScreeningPass(const CBrandList& list) {
    double sum = 0;
    for (const CBrand& brand : list) {
        sum += brand.GetName().size() + brand.GetLastClose() + brand.GetChangeRate() +
               brand.GetPER() + brand.GetMarketCap() + brand.GetStopHigh();
        ChartPtr chart = brand.GetDailyChart(320);
        sum += chart ? chart->size() : 0;
    }
    return sum;
}
