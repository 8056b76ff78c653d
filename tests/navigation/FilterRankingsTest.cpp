// The market, business and category filters and the ten rankings over a
// small hand-made data folder.
#include "../library/MarketFolder.h"
#include "navigation/FilterRankings.h"
#include "navigation/GroupFilters.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each code becomes a brand whether or not the data folder has a record for it, so codes such as
// 8888 and 9999 still reach the filters.
CBrandList Codes(std::initializer_list<const char*> codes) {
    CBrandList list;
    for (const char* code : codes)
        list.emplace_back(code);
    return list;
}

// Joins the codes with single spaces and no space at either end. An empty list gives an empty
// string, which is how a case says that nothing matched.
String Joined(const CBrandList& list) {
    String text;
    for (const CBrand& brand : list)
        text += (text.empty() ? "" : " ") + brand.GetCode();
    return text;
}

// Every record gets the same name and a trade unit of 100, so only code, category, market and
// business differ between brands. The code is streamed into the failure message so a rejected
// record names itself.
void PutBrand(HandMadeFolder& data, const char* code, int category, const char* market,
              const char* business) {
    CBrandRecord r;
    r.code = code;
    r.category = category;
    r.market = market;
    r.business = business;
    r.name = "n";
    r.tradeUnit = 100;
    EXPECT_TRUE(data.Database().PutBrand(r)) << code;
}

TEST(GroupFiltersTest, MatchMarketBusinessAndCategoryExactly) {
    HandMadeFolder data;
    PutBrand(data, "1001", 3, "指数", "指数");
    PutBrand(data, "1301", 1, "東証P", "水産・農林業");
    PutBrand(data, "1320", 2, "東証P", "ETF");
    PutBrand(data, "7203", 1, "東証P", "輸送用機器");
    PutBrand(data, "9984", 1, "東証S", "情報・通信業");
    PoolBinding binding(data.Path());
    // The list is in no sorted order. The expected strings keep this order (9984 7203 1301 for
    // category 1), so a filter keeps its input order.
    const CBrandList all = Codes({"9984", "1001", "7203", "1301", "1320", "8888"});

    struct Case {
        std::shared_ptr<CBrandFilter> filter;
        const char* name;
        const char* matched;
    } cases[] = {
        // 8888 has no record: its market "(不明)" is no market of the table.
        {std::make_shared<CFilterMarket>("東証P"), "東証P", "7203 1301 1320"},
        {std::make_shared<CFilterMarket>("東証P "), "東証P ", ""},
        {std::make_shared<CFilterMarket>("東証"), "東証", ""},
        {std::make_shared<CFilterBusiness>("輸送用機器"), "輸送用機器", "7203"},
        {std::make_shared<CFilterCategory>(1), "株", "9984 7203 1301"},
        {std::make_shared<CFilterCategory>(3), "指数", "1001"},
        {std::make_shared<CFilterCategory>(2), "ETF", "1320"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.filter->GetName(), c.name);
        // The result starts with a 0000 that no expected string holds, so Apply must replace the
        // list rather than append to it.
        CBrandList result = Codes({"0000"});
        c.filter->Apply(all, result);
        EXPECT_EQ(Joined(result), c.matched);
    }
}

TEST(FilterRankingsTest, NamesOfTheTenRankings) {
    const std::pair<std::shared_ptr<CFilterRanking>, const char*> rankings[] = {
        {std::make_shared<CFilterRankingIncrease>(), "前日比ランキング"},
        {std::make_shared<CFilterRankingVolume>(), "出来高ランキング"},
        {std::make_shared<CFilterRankingValue>(), "売買代金ランキング"},
        {std::make_shared<CFilterRankingCap>(), "時価総額ランキング"},
        {std::make_shared<CFilterRankingPER>(), "PERランキング"},
        {std::make_shared<CFilterRankingPBR>(), "PBRランキング"},
        {std::make_shared<CFilterRankingEPS>(), "EPSランキング"},
        {std::make_shared<CFilterRankingBPS>(), "BPSランキング"},
        {std::make_shared<CFilterRankingDividend>(), "配当ランキング"},
        {std::make_shared<CFilterRankingYield>(), "配当利回りランキング"},
    };
    for (const auto& [ranking, name] : rankings)
        EXPECT_EQ(ranking->GetName(), name);
}

class RankingOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Price 100 for all; EPS and BPS decide PER and PBR.
        m_data.AddBrand("1001", 3);
        m_data.AddBrand("1320", 2);
        m_data.AddBrand("2000", 1, "a", 5, -10, 50);  // PER -10, PBR 2
        m_data.AddBrand("3000", 1, "b", 0, 0, 0);     // no EPS, no BPS: 0
        m_data.AddBrand("4000", 1, "c", 3, 5, 200);   // PER 20, PBR 0.5
        m_data.AddBrand("5000", 1, "d", 3, 10, 100);  // PER 10, PBR 1
        m_data.AddBrand("6000", 1, "e", 1, 10, -100); // PER 10, PBR -1
        // 1001 and 1320 get prices too, so their absence from every ranking comes from their
        // category and not from missing bars.
        for (const char* code : {"1001", "1320", "2000", "4000", "5000", "6000"})
            m_data.WritePrices(code, Bars(20241001, {90, 100}));
        m_data.WritePrices("3000", Bars(20241001, {100})); // one bar: no change
        // This second write for 4000 must replace the 90, 100 bars of the loop above: the change
        // of +25 only comes from 80 to 100.
        m_data.WritePrices("4000", Bars(20241001, {80, 100}));
        // From 110 to 100 is about -9.1%, the only fall, so 6000 ends the change ranking.
        m_data.WritePrices("6000", Bars(20241001, {110, 100}));
        m_binding = std::make_unique<PoolBinding>(m_data.Path());
    }

    String Ranked(const CFilterRanking& ranking) const {
        CBrandList result;
        ranking.Apply(Codes({"1001", "2000", "3000", "1320", "4000", "5000", "6000", "9999"}),
                      result);
        return Joined(result);
    }

    HandMadeFolder m_data;
    std::unique_ptr<PoolBinding> m_binding;
};

TEST_F(RankingOrderTest, StocksOnlyInTheOrderOfTheirFigure) {
    // 9999 has no record (category 0): it is no stock.
    EXPECT_EQ(Ranked(CFilterRankingPER()), "2000 3000 5000 6000 4000");
    // PBR rises: -1, 0, 0.5, 1, 2.
    EXPECT_EQ(Ranked(CFilterRankingPBR()), "6000 3000 4000 5000 2000");
    // Change: +25, +11.1 twice (source order kept), 0 for one bar, -9.1.
    EXPECT_EQ(Ranked(CFilterRankingIncrease()), "4000 2000 5000 3000 6000");
    // EPS falls: 10, 10, 5, 0, -10, with the tie again in input order.
    EXPECT_EQ(Ranked(CFilterRankingEPS()), "5000 6000 4000 3000 2000");
    // BPS falls: 200, 100, 50, 0, -100.
    EXPECT_EQ(Ranked(CFilterRankingBPS()), "4000 5000 2000 3000 6000");
    // The fourth figure of AddBrand (5, 0, 3, 3, 1) gives this falling order. 4000 and 5000 tie at
    // 3 and keep their input order.
    EXPECT_EQ(Ranked(CFilterRankingDividend()), "2000 4000 5000 6000 3000");
    // With the same price of 100 for every stock, the yield order matches the dividend order.
    EXPECT_EQ(Ranked(CFilterRankingYield()), "2000 4000 5000 6000 3000");
    EXPECT_EQ(Ranked(CFilterRankingVolume()), "2000 3000 4000 5000 6000");
}

// A figure that is NaN for some brands must still give a strict weak order.
class NanRanking : public CFilterRankingByFigure {
public:
    NanRanking() : CFilterRankingByFigure(&CBrand::GetEPS, false) {}
};

TEST_F(RankingOrderTest, NanFiguresCountAsZero) {
    CBrandList list = Codes({"3000", "2000", "5000"});
    // Sorting by EPS in falling order puts 5000 (10) first and 2000 (-10) last. 3000, which has no
    // EPS, lands between them, where a zero would.
    NanRanking().Sort(list);
    EXPECT_EQ(Joined(list), "5000 3000 2000");
}

} // namespace
