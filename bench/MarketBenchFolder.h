// One generated data folder of 4,000 brands shared by the benchmarks of the
// pool and the screening engine; generating it takes seconds, so it is made
// once per run and removed at exit.
#pragma once

#include "core/Ranzel3.h"
#include "core/StockPool.h"
#include "platform/folders.h"
#include "tools/samplegen/SampleData.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdlib.h>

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
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    // Points the process-wide pool and database at the folder (emptying the
    // cache) unless they already are.
    void Bind() const {
        CStockPool& pool = CStockPool::GetInstance();
        if (pool.priceFolder == m_data + "/daily") return;
        pool.ClearAll();
        if (!CRanzel3::GetInstance().OpenDatabase(m_data + "/stock.mdb")) std::abort();
        pool.priceFolder = m_data + "/daily";
        pool.marginFolder = m_data + "/margin";
    }

    // Every code of the brand table, pseudo-brands included.
    const StringList& Codes() const { return m_codes; }

private:
    MarketBenchFolder() {
        std::string pattern = platform::folders::TempFolder() + "tessaro-bench-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        m_root = pattern;
        m_data = m_root + "/data";
        SampleDataOptions options;
        options.brands = kBrands;
        options.years = kYears;
        String error;
        if (!WriteSampleDataFolder(m_data, options, &error)) {
            std::fprintf(stderr, "sample data: %s\n", error.c_str());
            std::abort();
        }
        Bind();
        if (!CStockPool::GetInstance().GetCodes(m_codes, 1, 9999)) std::abort();
        CStockPool::GetInstance().ClearAll();
    }

    std::string m_root;
    String m_data;
    StringList m_codes;
};
