// Series made inside a bulk load: they outlive the load, can be dropped in
// any order, copied and grown like any other, and a load larger than its
// block goes on in the heap.
#include "core/BulkAllocator.h"
#include "core/Chart.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

CChart Numbered(int n, double base) {
    CChart chart;
    chart.reserve(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        CDayRecord bar;
        bar.close = base + k;
        chart.push_back(bar);
    }
    return chart;
}

void ExpectNumbered(const CChart& chart, int n, double base) {
    ASSERT_EQ(static_cast<size_t>(n), chart.size());
    for (int k = 0; k < n; ++k)
        ASSERT_EQ(base + k, chart[static_cast<size_t>(k)].close);
}

TEST(BulkAllocator, SeriesOfABulkLoadLiveOnAndDieInAnyOrder) {
    for (int round = 0; round < 3; ++round) { // later rounds reuse the kept block
        std::vector<std::unique_ptr<CChart>> series;
        {
            // Room for 40 series of 100 bars; the last ten spill into the heap.
            const CBulkLoadScope bulk(40 * 100 * sizeof(CDayRecord));
            const CBulkLoadScope nested(1 << 20); // does nothing
            for (int s = 0; s < 50; ++s)
                series.push_back(std::make_unique<CChart>(Numbered(100, s * 1000.0)));
        }
        for (int s = 0; s < 50; ++s)
            ExpectNumbered(*series[static_cast<size_t>(s)], 100, s * 1000.0);

        CChart copy = *series[4];
        series[4]->push_back(CDayRecord{}); // grows out of the block into the heap
        for (int s = 0; s < 50; s += 2)
            series[static_cast<size_t>(s)].reset();
        ExpectNumbered(copy, 100, 4000.0);
        for (int s = 49; s > 0; s -= 2) {
            ExpectNumbered(*series[static_cast<size_t>(s)], 100, s * 1000.0);
            series[static_cast<size_t>(s)].reset();
        }
    }
}

} // namespace
