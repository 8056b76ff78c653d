// The latest 320 bars of every brand of the benchmark folder, as the price
// quick file gives them: the series the whole-market indicator benches share.
#pragma once

#include "core/StockPool.h"
#include "MarketBenchFolder.h"

#include <cstdlib>
#include <vector>

constexpr int kMarketBars = 320;

inline const std::vector<ChartPtr>& MarketSeries() {
    static const std::vector<ChartPtr> all = [] {
        const MarketBenchFolder& folder = MarketBenchFolder::Get();
        folder.Bind();
        CStockPool& pool = CStockPool::GetInstance();
        pool.ClearAll();
        if (!pool.LoadQuickFile()) std::abort();
        std::vector<ChartPtr> series;
        for (const String& code : folder.Codes())
            if (ChartPtr chart = pool.GetDailyChart(code, kMarketBars); chart && !chart->empty())
                series.push_back(chart);
        return series;
    }();
    return all;
}
