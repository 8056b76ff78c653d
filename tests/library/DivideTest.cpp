// Split adjustment: which bars each split reaches, splits in the future,
// reversal, margin balances and bad ratios.
#include "core/Chart.h"
#include "core/Divide.h"
#include "core/Margin.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each bar carries the same prices, so the factor applied to it can be read back from its close
// alone, and rawClose is set to the close so the tests can check that adjustment leaves it
// untouched.
CChart Bars(std::initializer_list<int> dates) {
    CChart chart;
    for (int d : dates) {
        CDayRecord bar;
        bar.date = CDate(d);
        bar.open = 600;
        bar.high = 660;
        bar.low = 540;
        bar.close = 630;
        bar.rawClose = 630;
        bar.volume = 1000;
        chart.push_back(bar);
    }
    return chart;
}

// Records are kept in the order given, with no sorting, so LoadSortAndLookup can hand CDivide
// splits that are out of date order.
CDivide Splits(std::initializer_list<std::pair<int, double>> rows) {
    CDivide divide;
    for (const auto& [date, ratio] : rows) {
        CDivideRecord split;
        split.date = CDate(date);
        split.ratio = ratio;
        divide.push_back(split);
    }
    return divide;
}

// The factor each bar was divided by, read back from its close.
std::vector<double> Factors(const CChart& chart) {
    std::vector<double> out;
    for (const CDayRecord& bar : chart)
        out.push_back(630 / bar.close);
    return out;
}

// A bar's expected factor is the product of the ratios of splits dated after it. In "two splits",
// bar 20230331 gets 2*3=6, and bar 20230401 falls on the first split's own date, so only 3
// applies. Splits dated 29990101 and later are expected to be ignored.
TEST(Divide, EachBarGetsTheSplitsDatedAfterIt) {
    struct Case {
        const char* name;
        CDivide splits;
        CChart bars;
        std::vector<double> factors;
    };
    const Case cases[] = {
        {"one split", Splits({{20230401, 2}}), Bars({20230330, 20230331, 20230401}), {2, 2, 1}},
        {"two splits",
         Splits({{20230401, 2}, {20230701, 3}}),
         Bars({20230301, 20230331, 20230401, 20230630, 20230701, 20230801}),
         {6, 6, 3, 3, 1, 1}},
        {"splits between two bars",
         Splits({{20230302, 2}, {20230303, 5}}),
         Bars({20230228, 20230301, 20230304}),
         {10, 10, 1}},
        {"after the last bar, before today",
         Splits({{20230901, 4}}),
         Bars({20230801, 20230802}),
         {4, 4}},
        {"after today",
         Splits({{20230401, 2}, {29990101, 3}, {29990201, 5}}),
         Bars({20230301, 20230501}),
         {2, 1}},
        {"no splits", Splits({}), Bars({20230301}), {1}},
        {"a bar on the last date there is",
         Splits({{20230401, 2}}),
         Bars({20230301, 2147481231}),
         {2, 1}},
    };
    for (const Case& c : cases) {
        CChart chart = c.bars;
        c.splits.AdjustChart(chart, false);
        EXPECT_EQ(Factors(chart), c.factors) << c.name;
        // Prices are divided by the factor and volume is multiplied by it. For a factor of 6, open
        // becomes 100 and volume becomes 6000, while rawClose stays 630.
        for (size_t i = 0; i < chart.size(); ++i) {
            EXPECT_DOUBLE_EQ(chart[i].open * c.factors[i], 600) << c.name;
            EXPECT_DOUBLE_EQ(chart[i].volume, 1000 * c.factors[i]) << c.name;
            EXPECT_EQ(chart[i].rawClose, 630) << c.name;
        }
    }
}

// Calling AdjustChart with true after false must give back the stored bars. Adjusting an empty
// chart must leave it empty.
TEST(Divide, ReverseRestoresTheStoredValues) {
    const CDivide splits = Splits({{20230401, 3}, {20230701, 7}});
    const CChart stored = Bars({20230301, 20230501, 20230801});
    CChart chart = stored;
    splits.AdjustChart(chart, false);
    splits.AdjustChart(chart, true);
    for (size_t i = 0; i < chart.size(); ++i) {
        EXPECT_DOUBLE_EQ(chart[i].open, stored[i].open);
        EXPECT_DOUBLE_EQ(chart[i].low, stored[i].low);
        EXPECT_DOUBLE_EQ(chart[i].volume, stored[i].volume);
    }
    CChart empty;
    splits.AdjustChart(empty, false);
    EXPECT_TRUE(empty.empty());
}

// A balance dated before the split is multiplied by its ratio, so 100 becomes 1000. The entry on
// 20230407, after the split, keeps 100, and calling with true divides the balances back.
TEST(Divide, MarginBalancesAreMultiplied) {
    CMargin margin;
    for (int d : {20230324, 20230331, 20230407}) {
        CMarginRecord entry;
        entry.date = CDate(d);
        entry.buy = 100;
        entry.sell = 40;
        margin.push_back(entry);
    }
    const CDivide splits = Splits({{20230401, 10}});
    splits.AdjustMargin(margin, false);
    EXPECT_EQ(margin[0].buy, 1000);
    EXPECT_EQ(margin[1].sell, 400);
    EXPECT_EQ(margin[2].buy, 100);
    splits.AdjustMargin(margin, true);
    EXPECT_EQ(margin[0].buy, 100);
    EXPECT_EQ(margin[1].sell, 40);
}

TEST(Divide, RatiosThatAreNotPositiveAreNoSplits) {
    CChart chart = Bars({20230301, 20230501});
    // A ratio of 0 or -2 is skipped, so every factor stays 1.
    Splits({{20230401, 0}, {20230402, -2}}).AdjustChart(chart, false);
    EXPECT_EQ(Factors(chart), (std::vector<double>{1, 1}));
}

// The loader returns splits out of date order, with two splits on the same date, to exercise the
// sort.
class TwoSplits : public CDivideLoader {
public:
    int Load(CDivide& divide) override {
        divide = Splits({{20230701, 3}, {20230401, 2}, {20230401, 5}});
        return 0;
    }
};

// Load replaces the existing 20200101 entry, which is why the size is 3. Searching at or after
// 20230501 finds the 20230701 split at index 2. Load(nullptr) fails and leaves the list empty.
TEST(Divide, LoadSortAndLookup) {
    CDivide divide = Splits({{20200101, 9}});
    ASSERT_TRUE(divide.Load(std::make_unique<TwoSplits>()));
    divide.SortByDate();
    ASSERT_EQ(divide.size(), 3u);
    EXPECT_EQ(divide[0].ratio, 2); // stable among equal dates
    EXPECT_EQ(divide[1].ratio, 5);
    int index = -1;
    ASSERT_TRUE(divide.FindIndex(20230501, index, kFindAtOrAfter));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(divide.Load(nullptr));
    EXPECT_TRUE(divide.empty());
}

} // namespace
