// The test facade answers as the editors rely on: one year per price call,
// a batch of codes per latest-price call, 1 for a brand it does not know.
#include <gtest/gtest.h>

#include "FakeMarket.h"

TEST(FakeMarketTest, AnswersFromItsMapsInTheFacadesSteps) {
    FakeMarket market;
    market.prices["1301"] = {FakeMarket::Bar("1301", 20241230, 10),
                             FakeMarket::Bar("1301", 20250106, 11)};
    market.brands["1301"] = FakeMarket::Brand("1301", "極洋");
    market.lastPricesBatch = 1;

    int cursor = 20240101;
    CWebPriceRecords records;
    bool adjust = true;
    ASSERT_EQ(0, market.GetPrices(cursor, 20251231, "1301", records, adjust));
    EXPECT_EQ(1u, records.size());
    EXPECT_FALSE(adjust);
    EXPECT_EQ(20250101, cursor);
    ASSERT_EQ(0, market.GetPrices(cursor, 20251231, "1301", records, adjust));
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(20250106, records[0].date.ToInt());

    int index = 0;
    StringList codes{"9999", "1301"};
    records.clear();
    ASSERT_EQ(0, market.GetLastPrices(index, codes, records));
    EXPECT_EQ(1, index);
    EXPECT_TRUE(records.empty());
    ASSERT_EQ(0, market.GetLastPrices(index, codes, records));
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ("1301", records[0].code);

    CBrandRecord brand;
    EXPECT_EQ(1, market.GetBrand("9999", brand));
    EXPECT_EQ(0, market.GetBrand("1301", brand));
    market.brandResults["1301"] = -404;
    EXPECT_EQ(-404, market.GetBrand("1301", brand));
    EXPECT_EQ("error -404", market.GetErrorText(-404));
}
