// Margin balances: lookups between weekly entries, merging and range removal.
#include "core/ChartLoader.h"
#include "core/Margin.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds one weekly record. The integer date is passed through CDate, so tests can write dates as
// yyyymmdd numbers.
CMarginRecord Entry(int date, double buy, double sell) {
    CMarginRecord entry;
    entry.date = CDate(date);
    entry.buy = buy;
    entry.sell = sell;
    return entry;
}

// Every record gets the same balances, 1000 and 500. A test that reads any other value therefore
// knows the record came from a merge.
CMargin Weekly(std::initializer_list<int> dates) {
    CMargin margin;
    for (int d : dates)
        margin.push_back(Entry(d, 1000, 500));
    return margin;
}

// Flattens the entries to yyyymmdd integers, so a whole ordering can be checked with one
// comparison.
std::vector<int> Dates(const CMargin& margin) {
    std::vector<int> out;
    for (const CMarginRecord& entry : margin)
        out.push_back(entry.date.ToInt());
    return out;
}

TEST(Margin, MergeReplacesKnownDatesAndSortsNewOnes) {
    CMargin margin = Weekly({20240308, 20240315, 20240322});
    CMargin other;
    other.push_back(Entry(20240315, 7, 8));
    other.push_back(Entry(20240301, 1, 2));
    other.push_back(Entry(20240329, 3, 4));
    other.push_back(Entry(20240318, 5, 6)); // between two entries, not one of them
    // Merge should overwrite the entry of an equal date, so 20240315 takes buy 7 and sell 8. It
    // should insert the other three in date order, with 20240301 in front and 20240318 between two
    // existing weeks.
    margin.Merge(other);
    EXPECT_EQ(Dates(margin),
              (std::vector<int>{20240301, 20240308, 20240315, 20240318, 20240322, 20240329}));
    EXPECT_EQ(margin[2].buy, 7);
    EXPECT_EQ(margin[2].sell, 8);
    EXPECT_EQ(margin[0].buy, 1);

    CMargin empty;
    // `other` was filled out of date order, yet merging it into an empty margin must still give an
    // ascending series.
    empty.Merge(other);
    EXPECT_EQ(Dates(empty), (std::vector<int>{20240301, 20240315, 20240318, 20240329}));
}

TEST(Margin, LookupsAndDatesByIndex) {
    const CMargin margin = Weekly({20240308, 20240315});
    int index = -1;
    // 20240312 lies between the two Fridays. At-or-before gives index 0 (the 8th), at-or-after
    // gives index 1 (the 15th) and exact fails. Past the last entry, at-or-after has nothing to
    // return.
    ASSERT_TRUE(margin.FindIndex(20240312, index, kFindAtOrBefore));
    EXPECT_EQ(index, 0);
    ASSERT_TRUE(margin.FindIndex(20240312, index, kFindAtOrAfter));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(margin.FindIndex(20240312, index, kFindExact));
    EXPECT_FALSE(margin.FindIndex(20240316, index, kFindAtOrAfter));

    EXPECT_EQ(margin.GetDateAt(1).ToInt(), 20240315);
    // Indices out of range on either side give an empty date instead of failing.
    EXPECT_TRUE(margin.GetDateAt(2).IsEmpty());
    EXPECT_TRUE(margin.GetDateAt(-1).IsEmpty());
    EXPECT_EQ(margin.GetFirstDate().ToInt(), 20240308);
    EXPECT_EQ(margin.GetLastDate().ToInt(), 20240315);
    EXPECT_TRUE(CMargin().GetLastDate().IsEmpty());
    // Entries exactly a week apart must not count as a gap.
    EXPECT_FALSE(margin.FindGap());
}

TEST(Margin, RemoveRangeIsInclusiveAndIgnoresReversedRanges) {
    CMargin margin = Weekly({20240301, 20240308, 20240315, 20240322});
    margin.RemoveRange(CDate(20240315), CDate(20240308));
    EXPECT_EQ(margin.size(), 4u);
    margin.RemoveRange(CDate(20240308), CDate(20240315));
    EXPECT_EQ(Dates(margin), (std::vector<int>{20240301, 20240322}));
}

// Writes one record and then reports a negative result, so the test can see what Load keeps after
// a failure.
class FailingLoader : public CMarginLoader {
public:
    int Load(CMargin& margin) override {
        margin.push_back(Entry(20240301, 1, 1));
        return -3;
    }
};

TEST(Margin, LoadEmptiesFirstAndReportsTheLoadersResult) {
    CMargin margin = Weekly({20240308, 20240315});
    // Load should clear the two existing weeks before the loader runs and turn the negative result
    // into false. It keeps what the loader wrote.
    EXPECT_FALSE(margin.Load(std::make_unique<FailingLoader>()));
    EXPECT_EQ(Dates(margin), (std::vector<int>{20240301}));
}

} // namespace
