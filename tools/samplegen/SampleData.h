// A complete, deterministic data folder of synthetic market data, written the
// way the database tool writes a real one; for tests, benchmarks and demos.
#pragma once

#include "core/String.h"

struct SampleDataOptions {
    int brands = 48;         // listed brands (1 to kMaxBrands), pseudo-brands not counted
    int years = 5;           // of daily bars, ending on the last date
    unsigned seed = 1;       // the same options give byte-identical per-brand files
    int quickDays = 320;     // business days of the price quick file (10 or more)
    int quickWeeks = 50;     // weeks of the margin quick file (10 or more)
    int lastDate = 20261130; // yyyymmdd; every series ends on the last business day on or before it

    static constexpr int kMaxBrands = 6000;
};

// Writes into the folder (created when missing) "stock.mdb" with its four
// tables (listed brands, pseudo-brands, splits), "daily/<code>.dat" for every
// brand, "margin/mg<code>.dat" for every listed brand that has margin
// trading, and both quick files built from those files. Refuses a folder that
// already holds "stock.mdb" or any file in "daily" or "margin", so real data
// is never overwritten. False, with a message in `error` when given, on bad
// options or the first failure.
bool WriteSampleDataFolder(const String& folder, const SampleDataOptions& options,
                           String* error = nullptr);
