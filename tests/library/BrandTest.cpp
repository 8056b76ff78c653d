// Brands: the limit-width and price-step tables, the day's price limits with
// their streak rule, the figures and their fallbacks, and the resolution of
// keyword arguments into a series and a bar.
#include "core/Brand.h"

#include "MarketFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(BrandTables, LimitWidthsTickSizesAndRounding) {
    struct Width {
        int base;
        int width;
    } widths[] = {{99, 30},       {100, 50},           {999, 150},
                  {1000, 300},    {2990, 500},         {69999, 10000},
                  {70000, 15000}, {49999999, 7000000}, {50000000, 10000000}};
    for (const Width& w : widths)
        EXPECT_EQ(w.width, GetLimitWidth(w.base)) << w.base;

    struct Tick {
        int price;
        int tick;
    } ticks[] = {{3000, 1},   {3001, 5},     {5000, 5},     {5001, 10},        {30000, 10},
                 {30001, 50}, {300000, 100}, {300001, 500}, {50000000, 50000}, {50000001, 100000}};
    for (const Tick& t : ticks)
        EXPECT_EQ(t.tick, GetTickSize(t.price)) << t.price;

    struct Rounding {
        int price;
        bool up;
        int result;
    } roundings[] = {{3990, true, 3990},
                     {3991, true, 3995},
                     {5690, true, 5690},
                     {34990, true, 35000},
                     {34990, false, 34950},
                     {3001, false, 3000},
                     {2147483647, true, 2147483647}};
    for (const Rounding& r : roundings)
        EXPECT_EQ(r.result, RoundToTick(r.price, r.up)) << r.price << (r.up ? " up" : " down");
    // Halfway between ticks, 34975 rounds up, while 34974 rounds down to 34950.
    EXPECT_EQ(35000, RoundToNearestTick(34975));
    EXPECT_EQ(34950, RoundToNearestTick(34974));
}

// Each test gets its own folder, bound to the stock pool for the length of that test.
class BrandTest : public ::testing::Test {
protected:
    HandMadeFolder m_folder;
    PoolBinding m_pool{m_folder.Path()};
};

TEST_F(BrandTest, PriceLimitsFollowThePreviousCloseAndTheStreaks) {
    // The limits come from the close before the last: 1000.9 gives 1300 and 700, and 999 gives
    // 1149 and 849; the flat single-price case doubles both sides to 1600 and 400, the rising one
    // only raises the top to 2990 + 1000, and 29990 + 5010 reaches 35000, which is 34990 rounded
    // up to a tick.
    struct Case {
        const char* code;
        int category; // 0: not in the database
        std::vector<double> closes;
        bool singlePrices; // bars 2 to 4 from the end
        int high;
        int low;
    } cases[] = {
        {"1301", 1, {1000, 1000, 1000, 1000.9, 1010}, false, 1300, 700},
        {"1302", 1, {1000, 1000, 1000, 999, 990}, false, 1149, 849},
        {"1303", 1, {2000, 2500, 2800, 2990, 3000}, true, 3990, 2490},
        {"1304", 1, {4990, 4990, 4990, 4990, 5000}, false, 5690, 4290},
        {"1305", 1, {29990, 29990, 29990, 29990, 30000}, false, 35000, 24990},
        {"1306", 1, {1000, 1000, 1000, 1000, 1000}, true, 1600, 400},
        {"1307", 1, {3000, 2800, 2500, 2000, 1990}, true, 2500, 1000},
        {"1308", 2, {1000, 1000, 1000, 1000, 1000}, false, 0, 0},
        {"1309", 0, {1000, 1000, 1000, 1000, 1000}, false, 0, 0},
        {"1310", 1, {1000, 1000, 1000, 1000}, false, 0, 0},
    };
    for (const Case& c : cases) {
        if (c.category) m_folder.AddBrand(c.code, c.category);
        CChart bars;
        CDate date(20240311);
        for (size_t i = 0; i < c.closes.size(); ++i, date.NextBusinessDay()) {
            // For five closes this marks bars 1 to 3, that is from the fourth-last to the
            // second-last, while the last bar keeps its usual value.
            const bool single =
                c.singlePrices && i + 4 >= c.closes.size() && i + 1 < c.closes.size();
            bars.push_back(Bar(date.ToInt(), c.closes[i], single ? 0 : 5));
        }
        m_folder.WritePrices(c.code, bars);
        CBrand brand(c.code);
        // Category 2, a code with no record, or only four closes all give limits of 0.
        EXPECT_EQ(c.high, brand.GetStopHigh()) << c.code;
        EXPECT_EQ(c.low, brand.GetStopLow()) << c.code;
    }
}

TEST_F(BrandTest, FiguresComeFromTheRecordAndTheLatestBars) {
    m_folder.AddBrand("1301", 1, "極洋", 30, 50, 400);
    CChart bars = Bars(20240311, {980, 990, 1000});
    bars.back().volume = 2000;
    m_folder.WritePrices("1301", bars);
    const CBrand brand("1301");

    struct Figure {
        const char* name;
        double value;
        double expected;
    } figures[] = {
        {"last close", brand.GetLastClose(), 1000},
        {"volume", brand.GetVolume(), 2000},
        {"trade value", brand.GetTradeValue(), 1000 * 2000},
        {"change rate", brand.GetChangeRate(), 10.0 / 990 * 100},
        {"yield", brand.GetYield(), 3},
        {"PER", brand.GetPER(), 20},
        {"PBR", brand.GetPBR(), 2.5},
        {"market cap", brand.GetMarketCap(), 1e9},
        {"min cost", brand.GetMinCost(), 1e5},
    };
    for (const Figure& f : figures)
        EXPECT_DOUBLE_EQ(f.expected, f.value) << f.name;
    EXPECT_EQ("極洋", brand.GetName());
    EXPECT_EQ(1, brand.GetCategory());
    const CBrandRecord* record = nullptr;
    ASSERT_TRUE(brand.GetRecord(record));
    EXPECT_EQ(record, CStockPool::GetInstance().GetBrandRecord("1301"));

    // The figures describe the market as of the cut-off date.
    CStockPool::GetInstance().SetCutOffDate(CDate(20240312));
    // With the cut-off one bar back, the last close becomes 990 and the change is measured against
    // 980.
    EXPECT_EQ(990, brand.GetLastClose());
    EXPECT_DOUBLE_EQ(10.0 / 980 * 100, brand.GetChangeRate());
}

TEST_F(BrandTest, MissingDataGivesTheFallbacks) {
    m_folder.AddBrand("1301", 1, "極洋");
    m_folder.WritePrices("1301", Bars(20240311, {1000}));
    m_folder.AddBrand("1302");
    // A close of 0 whose other prices are not 0 is no bar to fill.
    m_folder.WritePrices("1302", Bars(20240311, {1000, 0, 990}));

    const CBrand single("1301");
    EXPECT_EQ(0, single.GetChangeRate()) << "one bar";
    EXPECT_EQ(0, single.GetYield()) << "no dividend";
    EXPECT_EQ(0, single.GetPER());
    // A previous close of 0 gives a change rate of 0 instead of a division.
    EXPECT_EQ(0, CBrand("1302").GetChangeRate()) << "a previous close of 0";

    const CBrand unknown("9999");
    // An unknown code gives the fallback text for name, market and business, zeros for the figures
    // and no chart.
    EXPECT_EQ("(不明)", unknown.GetName());
    EXPECT_EQ("(不明)", unknown.GetMarket());
    EXPECT_EQ("(不明)", unknown.GetBusiness());
    EXPECT_EQ(0, unknown.GetCategory());
    EXPECT_EQ(0, unknown.GetShares());
    EXPECT_FALSE(unknown.GetDailyChart(0));
    EXPECT_EQ(0, unknown.GetLastClose());
    EXPECT_EQ(0, unknown.GetTradeValue());
    CBrandRecord other;
    const CBrandRecord* record = &other;
    EXPECT_FALSE(unknown.GetRecord(record));
    // GetRecord returns false and also sets the given pointer to null.
    EXPECT_EQ(nullptr, record);
}

TEST_F(BrandTest, KeywordArgumentsPickTheSeriesAndTheBar) {
    const CChart bars = BarsEndingOn(20240329, 500);
    m_folder.WritePrices("1301", bars);
    struct Case {
        int kind; // which ResolveBarArgs
        std::vector<int> args;
        bool result;
        size_t bars; // daily bars requested (and held, the file having more)
        int index;   // -2: not checked
        int periods[3];
    } cases[] = {
        {0, {}, true, 320, 319, {}},
        {0, {-400}, true, 410, 9, {}},
        {0, {-600}, false, 500, -101, {}},
        {0, {bars[450].date.ToInt()}, true, 500, 450, {}},
        {0, {20240330}, false, 500, -2, {}}, // a Saturday
        {1, {25}, true, 320, 319, {25}},
        {1, {25, -300}, true, 335, 34, {25}},
        {2, {5, 20, -1}, true, 320, 318, {5, 20}},
        {3, {5, 20, 400, 0}, true, 410, 409, {5, 20, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "kind " << c.kind << " args " << testing::PrintToString(c.args));
        // Cached charts are cleared so that each case's size reflects its own request and not an
        // earlier, larger load.
        CStockPool::GetInstance().ClearCharts();
        CBrand brand("1301");
        ChartPtr series;
        int index = -2;
        int p[3] = {};
        bool result = false;
        switch (c.kind) {
        case 0:
            result = brand.ResolveBarArgs0(0, c.args, series, index);
            break;
        case 1:
            result = brand.ResolveBarArgs1(0, c.args, series, index, p[0]);
            break;
        case 2:
            result = brand.ResolveBarArgs2(0, c.args, series, index, p[0], p[1]);
            break;
        default:
            result = brand.ResolveBarArgs3(0, c.args, series, index, p[0], p[1], p[2]);
        }
        EXPECT_EQ(c.result, result);
        ASSERT_TRUE(series);
        EXPECT_EQ(c.bars, series->size());
        if (c.index != -2) {
            EXPECT_EQ(c.index, index);
        }
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(c.periods[k], p[k]);
    }
}

TEST_F(BrandTest, KeywordArgumentsThatCannotResolve) {
    m_folder.WritePrices("1301", BarsEndingOn(20240329, 100));
    CMargin margin;
    // Margin entries fall seven days apart, so each one stands for a week.
    for (CDate date(20240105); date.ToInt() <= 20240329; date.AddDays(7))
        margin.push_back({date, 1000, 500});
    m_folder.WriteMargins("1301", margin);
    const CBrand brand("1301");

    ChartPtr untouched = std::make_shared<CChart>();
    ChartPtr series = untouched;
    int index = 77;
    int period = 77;
    // Too few arguments fail before any output is written, so the series, index and period keep
    // their old values.
    EXPECT_FALSE(brand.ResolveBarArgs1(0, {}, series, index, period));
    EXPECT_FALSE(brand.ResolveBarArgs2(0, {5}, series, index, period, period));
    EXPECT_EQ(untouched, series);
    EXPECT_EQ(77, index);
    EXPECT_EQ(77, period);

    ChartPtr weekly;
    // A first argument of 1 selects the weekly series, and with no arguments the index is its last
    // bar.
    EXPECT_TRUE(brand.ResolveBarArgs0(1, {}, weekly, index));
    ASSERT_TRUE(weekly);
    EXPECT_EQ("週", weekly->GetUnitName());
    EXPECT_EQ(static_cast<int>(weekly->size()) - 1, index);
    EXPECT_FALSE(CBrand("9999").ResolveBarArgs0(0, {}, series, index));
    // An unknown code fails but still writes a null series to the output.
    EXPECT_FALSE(series) << "a null series still goes out";

    MarginPtr entries = std::make_shared<CMargin>();
    const MarginPtr before = entries;
    index = 77;
    // Kind 1 fails and leaves both outputs unchanged.
    EXPECT_FALSE(brand.ResolveMarginArgs(1, {}, entries, index));
    EXPECT_EQ(before, entries);
    EXPECT_EQ(77, index);
    EXPECT_TRUE(brand.ResolveMarginArgs(0, {-1}, entries, index));
    ASSERT_TRUE(entries);
    // An offset of -1 gives the entry before the last.
    EXPECT_EQ(static_cast<int>(entries->size()) - 2, index);
    EXPECT_TRUE(brand.ResolveMarginArgs(0, {20240112}, entries, index));
    // The date of the second weekly entry finds index 1, while the next day has no entry and
    // fails.
    EXPECT_EQ(1, index);
    EXPECT_FALSE(brand.ResolveMarginArgs(0, {20240113}, entries, index));
}

} // namespace
