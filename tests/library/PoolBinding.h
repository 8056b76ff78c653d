// Points the process-wide stock database and stock pool, which CBrand reads
// through, at one data folder for the life of a test, and lets go afterwards.
#pragma once

#include "core/Ranzel3.h"
#include "core/StockPool.h"

#include <gtest/gtest.h>

#include <string>

class PoolBinding {
public:
    explicit PoolBinding(const std::string& folder) {
        CStockPool& pool = CStockPool::GetInstance();
        pool.ClearAll();
        pool.SetCutOffDate(CDate());
        pool.priceFolder = folder + "/daily";
        pool.marginFolder = folder + "/margin";
        EXPECT_TRUE(CRanzel3::GetInstance().OpenDatabase(folder + "/stock.mdb")) << folder;
    }
    ~PoolBinding() {
        CStockPool& pool = CStockPool::GetInstance();
        pool.ClearAll();
        pool.SetCutOffDate(CDate());
        pool.priceFolder.clear();
        pool.marginFolder.clear();
        CRanzel3::GetInstance().Disconnect();
    }
    PoolBinding(const PoolBinding&) = delete;
    PoolBinding& operator=(const PoolBinding&) = delete;

    CStockPool& Pool() const { return CStockPool::GetInstance(); }
};
