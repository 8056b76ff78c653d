// One generated data folder of 4,000 brands shared by the benchmarks of the
// pool and the screening engine; generating it takes seconds, so it is made
// once per run and removed at exit.
#pragma once

#include "GeneratedFolder.h"
#include "MarketPass.h"
#include "core/Ranzel3.h"
#include "core/StockPool.h"

#include <cstdlib>

class MarketBenchFolder {
public:
    static constexpr int kBrands = 4000;
    static constexpr int kYears = 5;

    static const MarketBenchFolder& Get() {
        static MarketBenchFolder folder;
        return folder;
    }

    ~MarketBenchFolder() {
        CStockPool::GetInstance().ClearAll();
        CRanzel3::GetInstance().Disconnect();
    }

    // Points the process-wide pool and database at the folder (emptying the
    // cache) unless they already are.
    void Bind() const {
        if (CStockPool::GetInstance().priceFolder != m_data + "/daily") OpenMarket(m_data);
    }

    // Every code of the brand table, pseudo-brands included.
    const StringList& Codes() const { return m_codes; }

private:
    MarketBenchFolder() : m_folder(kBrands, kYears), m_data(m_folder.Data()) {
        Bind();
        if (!CStockPool::GetInstance().GetCodes(m_codes, 1, 9999)) std::abort();
        CStockPool::GetInstance().ClearAll();
    }

    GeneratedFolder m_folder;
    String m_data;
    StringList m_codes;
};
