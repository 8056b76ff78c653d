// The stock pool: when a cached series serves a request and when the brand's
// file is read again, the cut-off date, splits and zero bars on both load
// paths, record and split caching, search, and broken or missing data.
#include "core/StockPool.h"

#include "MarketFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

class StockPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pool.priceFolder = m_folder.Daily();
        m_pool.marginFolder = m_folder.Margin();
    }

    HandMadeFolder m_folder;
    CStockPool m_pool{m_folder.Database()};
};

TEST_F(StockPoolTest, QuickEntriesServeUpToTheQuickFilesDayCount) {
    // March 2024 from the 4th to the 29th has 19 business days (the 20th is a
    // holiday). 1301's quick bars close from 500, its file's from 100; 1302
    // entered the quick file late and holds only 10 bars.
    m_folder.WritePrices("1301", BarsEndingOn(20240329, 60, 100));
    m_folder.WritePrices("1302", BarsEndingOn(20240329, 60, 100));
    m_folder.WriteQuickFile(
        {{"1301", BarsEndingOn(20240329, 19, 500)}, {"1302", BarsEndingOn(20240329, 10, 500)}}, 19);

    struct Case {
        bool cutOff;
        const char* code;
        int request;
        size_t size;
        bool fromQuick;
    } cases[] = {
        {false, "1301", 19, 19, true}, {false, "1301", 20, 20, false},
        {false, "1301", 0, 60, false}, {false, "1302", 15, 10, true},
        {true, "1301", 19, 19, true},  {true, "1301", 20, 20, false},
        {true, "1302", 10, 10, true},  {true, "1302", 15, 15, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.request << " cut-off " << c.cutOff);
        m_pool.SetCutOffDate(c.cutOff ? CDate(99991231) : CDate());
        ASSERT_TRUE(m_pool.LoadQuickFile());
        ChartPtr chart = m_pool.GetDailyChart(c.code, c.request);
        ASSERT_TRUE(chart);
        EXPECT_EQ(c.size, chart->size());
        EXPECT_EQ(c.fromQuick, chart->back().close >= 500);
        EXPECT_EQ(20240329, chart->back().date.ToInt());
    }
}

TEST_F(StockPoolTest, FileEntriesServeSmallerRequestsAndReloadForAll) {
    m_folder.WritePrices("1301", BarsEndingOn(20240329, 400));
    ChartPtr first = m_pool.GetDailyChart("1301", 320);
    ASSERT_TRUE(first);
    EXPECT_EQ(320u, first->size());
    EXPECT_EQ(first, m_pool.GetDailyChart("1301", 100));

    ChartPtr all = m_pool.GetDailyChart("1301", 0);
    ASSERT_TRUE(all);
    EXPECT_EQ(400u, all->size());
    EXPECT_EQ(all, m_pool.GetDailyChart("1301", 390));
    // A series handed out before the reload stays whole.
    EXPECT_EQ(320u, first->size());
    m_pool.ClearCharts();
    EXPECT_EQ(100 + 399, all->back().close);
}

TEST_F(StockPoolTest, CutOffDateCutsTheSeriesWithoutReadingTheFileAgain) {
    m_folder.WritePrices("1301", BarsEndingOn(20240329, 60));
    m_pool.SetCutOffDate(CDate(20240315));
    ChartPtr cut = m_pool.GetDailyChart("1301", 0);
    ChartPtr whole = m_pool.GetDailyChart("1301", 0, true);
    ASSERT_TRUE(cut && whole);
    EXPECT_EQ(20240315, cut->back().date.ToInt());
    EXPECT_EQ(20240329, whole->back().date.ToInt());
    WeekChartPtr weekly = m_pool.GetWeeklyChart("1301", 0);
    ASSERT_TRUE(weekly);
    EXPECT_LE(weekly->back().date.ToInt(), 20240315);

    ASSERT_TRUE(platform::fs::Remove(m_folder.Daily() + "/1301.dat"));
    m_pool.SetCutOffDate(CDate(20240318));
    ChartPtr moved = m_pool.GetDailyChart("1301", 0);
    ASSERT_TRUE(moved);
    EXPECT_EQ(20240318, moved->back().date.ToInt());
    EXPECT_EQ(20240315, cut->back().date.ToInt()) << "a dropped cut copy stays with its holder";

    // Nothing to cut: the series itself, not a copy.
    m_pool.SetCutOffDate(CDate(99991231));
    EXPECT_EQ(m_pool.GetDailyChart("1301", 0), m_pool.GetDailyChart("1301", 0, true));
    // Before the first bar: an empty series, not a failure.
    m_pool.SetCutOffDate(CDate(20200101));
    ChartPtr none = m_pool.GetDailyChart("1301", 0);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    WeekChartPtr noWeeks = m_pool.GetWeeklyChart("1301", 4);
    ASSERT_TRUE(noWeeks);
    EXPECT_TRUE(noWeeks->empty());
}

TEST_F(StockPoolTest, UnderACutOffAFileIsReadOnlyUpToTheBarsAsked) {
    m_folder.WritePrices("1301", BarsEndingOn(20240329, 400));
    struct Case {
        int cutOff;
        size_t size;
        int last;
    } cases[] = {
        {99991231, 320, 20240329}, // the last 320 bars are all before it
        {20240329, 320, 20240329},
        {20240328, 320, 20240328}, // one bar past it: the 320 up to it, found by date
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cutOff);
        m_pool.ClearCharts();
        m_pool.SetCutOffDate(CDate(c.cutOff));
        ChartPtr chart = m_pool.GetDailyChart("1301", 320);
        ASSERT_TRUE(chart);
        EXPECT_EQ(c.size, chart->size());
        EXPECT_EQ(c.last, chart->back().date.ToInt());
        EXPECT_EQ(c.size >= 390, m_pool.GetDailyChart("1301", 390) == chart);
    }
}

// A training moves the date back and forth; each cut holds the bars dated up
// to it in the file's order, also for a file whose bars are out of order, and
// the copy handed out at one date stays as it was after the next.
TEST_F(StockPoolTest, EveryCutOffDateGivesTheBarsUpToItWhicheverWayItMoved) {
    auto datesOf = [](const CChart& chart, int last) {
        std::vector<int> dates;
        for (const CDayRecord& bar : chart)
            if (bar.date.ToInt() <= last) dates.push_back(bar.date.ToInt());
        return dates;
    };
    CChart shuffled = BarsEndingOn(20240329, 10);
    std::swap(shuffled[3], shuffled[6]);
    for (const CChart& bars : {BarsEndingOn(20240329, 10), shuffled}) {
        m_folder.WritePrices("1301", bars);
        m_pool.ClearCharts();
        ChartPtr held;
        std::vector<int> heldDates;
        for (int cutOff : {20240320, 20240321, 20240327, 20240318, 99991231, 20240322}) {
            SCOPED_TRACE(testing::Message() << cutOff << " from " << bars[3].date.ToInt());
            m_pool.SetCutOffDate(CDate(cutOff));
            // A date that cuts nothing leaves the old copy to its holder alone.
            if (cutOff == 99991231) {
                EXPECT_EQ(1, held.use_count());
            }
            ChartPtr cut = m_pool.GetDailyChart("1301", 0);
            ASSERT_TRUE(cut);
            EXPECT_EQ(datesOf(bars, cutOff), datesOf(*cut, 99991231));
            if (held) {
                EXPECT_EQ(heldDates, datesOf(*held, 99991231));
            }
            held = cut;
            heldDates = datesOf(*cut, 99991231);
        }
    }
}

using BarValues = std::tuple<int, double, double, double, double, double, double>;

// The bars of `whole` dated up to `last`, in its order, the last `n` of them
// (all when n is 0).
std::vector<BarValues> CutOf(const CChart& whole, int last, size_t n = 0) {
    std::vector<BarValues> bars;
    for (const CDayRecord& bar : whole)
        if (bar.date.ToInt() <= last)
            bars.emplace_back(bar.date.ToInt(), bar.open, bar.high, bar.low, bar.close, bar.volume,
                              bar.rawClose);
    if (n > 0 && n < bars.size()) bars.erase(bars.begin(), bars.end() - std::ptrdiff_t(n));
    return bars;
}

// A cut-off date before a file's end reads only the bars a request needs up
// to it, found by the file's dates, and they are the bars of the whole
// series cut there: zero bars filled and splits (one after the date too)
// adjusted the same, though the part read begins among zero bars. A file out
// of date order is read whole, since its dates cannot be searched, and cut of
// every later bar though it ends with an early one. Dates past the bars read,
// the uncut series and the end of the cut-off date give the whole file's bars
// again.
TEST_F(StockPoolTest, ACutReadInPartHoldsTheBarsOfTheWholeSeriesCut) {
    // 900 bars: 320 asked at bar 450 begin at bar 131, at bar 720 at bar 401.
    CChart inOrder = BarsEndingOn(20240329, 900);
    auto noTrade = [](CDayRecord& bar) { bar.open = bar.high = bar.low = bar.close = 0; };
    for (int i : {0, 1, 130, 131, 300, 401, 449})
        noTrade(inOrder[i]);
    inOrder[129].close = 0; // prices but no close: the zero bars after it stay zero
    CChart swapped = inOrder;
    std::swap(swapped[440], swapped[441]);
    // A bar dated before both cuts stored last: the last bar of every cut.
    CChart late = inOrder;
    late.erase(late.begin() + 250);
    late.push_back(inOrder[250]);
    const int firstCut = inOrder[450].date.ToInt();
    const int pastRead = inOrder[720].date.ToInt();
    struct Case {
        const char* code;
        const CChart& bars;
        bool inDateOrder;
    } cases[] = {{"1301", inOrder, true}, {"1302", swapped, false}, {"1303", late, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        m_folder.AddBrand(c.code);
        for (int i : {100, 400, 600})
            m_folder.AddSplit(c.code, inOrder[i].date.ToInt(), i == 400 ? 3 : 2);
        m_folder.WritePrices(c.code, c.bars);
        CStockPool whole(m_folder.Database());
        whole.priceFolder = m_folder.Daily();
        const ChartPtr wholeSeries = whole.GetDailyChart(c.code, 0);
        ASSERT_TRUE(wholeSeries);
        ASSERT_EQ(898u, wholeSeries->size()) << "the leading no-trade bars go";

        CStockPool pool(m_folder.Database());
        pool.priceFolder = m_folder.Daily();
        for (int cutOff : {firstCut, inOrder[451].date.ToInt(), pastRead, firstCut}) {
            SCOPED_TRACE(cutOff);
            pool.SetCutOffDate(CDate(cutOff));
            const ChartPtr cut = pool.GetDailyChart(c.code, 320);
            ASSERT_TRUE(cut);
            ASSERT_GE(cut->size(), 320u);
            EXPECT_EQ(CutOf(*wholeSeries, cutOff, cut->size()), CutOf(*cut, 99991231));
            EXPECT_EQ(c.inDateOrder, cut->size() < CutOf(*wholeSeries, cutOff).size())
                << "read in part only in date order";
        }
        const ChartPtr all = pool.GetDailyChart(c.code, 0);
        ASSERT_TRUE(all);
        EXPECT_EQ(CutOf(*wholeSeries, firstCut), CutOf(*all, 99991231));
        pool.SetCutOffDate(CDate());
        const ChartPtr ended = pool.GetDailyChart(c.code, 0);
        ASSERT_TRUE(ended);
        EXPECT_EQ(CutOf(*wholeSeries, 99991231), CutOf(*ended, 99991231));

        pool.SetCutOffDate(CDate(firstCut));
        ASSERT_TRUE(pool.GetDailyChart(c.code, 320));
        const ChartPtr uncut = pool.GetDailyChart(c.code, 0, true);
        ASSERT_TRUE(uncut);
        EXPECT_EQ(CutOf(*wholeSeries, 99991231), CutOf(*uncut, 99991231));
    }
}

// A request for a brand's last bars gives the bars a whole read gives, at
// least as many as asked, wherever no-trade bars (all four prices 0) lie:
// at each place in the window and just before it, in a run up to its first
// bar, all through it and far before it (a halted brand), before the
// brand's first trade; also a first bar with prices but no close. With no
// cut-off date and under the start's 99991231, a split in the window
// adjusted the same.
TEST_F(StockPoolTest, TheLastBarsOfABrandAreTheWholeReadsWhereverNoTradeBarsLie) {
    const CChart bars = BarsEndingOn(20240329, 300);
    const int kAsked = 195;
    const int firstAsked = 300 - kAsked;
    auto noTrade = [](CDayRecord& bar) { bar.open = bar.high = bar.low = bar.close = 0; };
    struct Case {
        std::string name;
        CChart file;
        int asked;
    };
    std::vector<Case> cases;
    for (int at = firstAsked - 1; at < 300; ++at) {
        cases.push_back({"no trade at bar " + std::to_string(at), bars, kAsked});
        noTrade(cases.back().file[at]);
    }
    cases.push_back({"no trades up to the first bar", bars, kAsked});
    for (int i = firstAsked - 3; i <= firstAsked; ++i)
        noTrade(cases.back().file[i]);
    for (int halted : {7, 100}) {
        cases.push_back({"halted for its last " + std::to_string(halted) + " bars", bars, 7});
        for (int i = 300 - halted; i < 300; ++i)
            noTrade(cases.back().file[i]);
    }
    cases.push_back({"no trades before the first one", bars, 295});
    for (int i = 0; i < 10; ++i)
        noTrade(cases.back().file[i]);
    cases.push_back({"no close on the first bar", bars, kAsked});
    cases.back().file[firstAsked].close = 0;

    m_folder.AddBrand("1301");
    m_folder.AddSplit("1301", bars[200].date.ToInt(), 2);
    for (const Case& c : cases) {
        m_folder.WritePrices("1301", c.file);
        for (int cutOff : {0, 99991231}) {
            SCOPED_TRACE(testing::Message() << c.name << ", cut-off " << cutOff);
            m_pool.SetCutOffDate(cutOff ? CDate(cutOff) : CDate());
            m_pool.ClearCharts();
            const ChartPtr whole = m_pool.GetDailyChart("1301", 0);
            m_pool.ClearCharts();
            const ChartPtr last = m_pool.GetDailyChart("1301", c.asked);
            ASSERT_TRUE(whole && last);
            EXPECT_GE(last->size(), std::min<size_t>(c.asked, whole->size()));
            EXPECT_EQ(CutOf(*whole, 99991231, last->size()), CutOf(*last, 99991231));
        }
    }
}

// A brand whose cut nobody asks for at a date is no longer shown: at the next
// date the pool lets its spare copy go, while a shown brand's stays.
TEST_F(StockPoolTest, ASpareCutCopyGoesOnceItsBrandIsNoLongerShown) {
    m_folder.WritePrices("1301", BarsEndingOn(20240329, 60));
    m_folder.WritePrices("1302", BarsEndingOn(20240329, 60));
    ChartPtr left;
    ChartPtr shown;
    for (int cutOff : {20240311, 20240312, 20240313}) {
        SCOPED_TRACE(cutOff);
        m_pool.SetCutOffDate(CDate(cutOff));
        if (cutOff == 20240311) {
            left = m_pool.GetDailyChart("1301", 0);
            ASSERT_TRUE(left);
        } else {
            EXPECT_EQ(cutOff == 20240312 ? 2 : 1, left.use_count())
                << "kept while the date left showed it";
        }
        if (shown) {
            EXPECT_EQ(2, shown.use_count()) << "still shown: kept for the next cut";
        }
        shown = m_pool.GetDailyChart("1302", 0);
        ASSERT_TRUE(shown);
    }
}

TEST_F(StockPoolTest, WeeksAndMonthsAskForFiveAndTwentyTwoBarsEach) {
    m_folder.WritePrices("1301", BarsEndingOn(20240329, 400));
    struct Case {
        int weeks;
        int months;
        size_t bars;
    } cases[] = {{10, 0, 50}, {0, 12, 264}, {-3, 0, 400}};
    for (const Case& c : cases) {
        m_pool.ClearCharts();
        ChartPtr derived = c.weeks != 0 ? ChartPtr(m_pool.GetWeeklyChart("1301", c.weeks))
                                        : ChartPtr(m_pool.GetMonthlyChart("1301", c.months));
        ASSERT_TRUE(derived);
        ChartPtr daily = m_pool.GetDailyChart("1301", 1);
        ASSERT_TRUE(daily);
        EXPECT_EQ(c.bars, daily->size()) << c.weeks << " weeks, " << c.months << " months";
    }
    WeekChartPtr weekly = m_pool.GetWeeklyChart("1301", 10);
    EXPECT_EQ(weekly, m_pool.GetWeeklyChart("1301", 10)) << "built once per entry";
}

// A no-trade bar on a split's own date takes the adjusted close before it,
// whichever way the series was loaded.
TEST_F(StockPoolTest, SplitsComeBeforeZeroBarsOnBothLoadPaths) {
    CChart bars = Bars(20240311, {200, 200, 0, 100, 100});
    bars[2] = CDayRecord();
    bars[2].date = CDate(20240313);
    m_folder.AddBrand("1301");
    m_folder.AddSplit("1301", 20240313, 2);
    m_folder.WritePrices("1301", bars);
    m_folder.WriteQuickFile({{"1301", bars}}, 10);

    for (bool quick : {false, true}) {
        SCOPED_TRACE(quick ? "quick file" : "price file");
        CStockPool pool(m_folder.Database());
        pool.priceFolder = m_folder.Daily();
        if (quick) {
            ASSERT_TRUE(pool.LoadQuickFile());
        }
        ChartPtr chart = pool.GetDailyChart("1301", 5);
        ASSERT_TRUE(chart);
        ASSERT_EQ(5u, chart->size());
        for (const CDayRecord& bar : *chart)
            EXPECT_EQ(100, bar.close) << bar.date.ToInt();
        EXPECT_EQ(2000, (*chart)[0].volume);
        EXPECT_EQ(100, (*chart)[2].open);
        EXPECT_EQ(200, (*chart)[0].rawClose);
    }
}

TEST_F(StockPoolTest, AFailedReloadKeepsTheCachedSeries) {
    m_folder.WriteQuickFile({{"1301", BarsEndingOn(20240329, 20)}}, 20);
    ASSERT_TRUE(m_pool.LoadQuickFile());
    EXPECT_FALSE(m_pool.GetDailyChart("1301", 320)) << "no price file";
    ChartPtr quick = m_pool.GetDailyChart("1301", 10);
    ASSERT_TRUE(quick);
    EXPECT_EQ(20u, quick->size());
}

TEST_F(StockPoolTest, MarginSeriesAreAdjustedCutAndNeverReadForPseudoBrands) {
    CMargin margin;
    for (int date : {20240301, 20240308, 20240315})
        margin.push_back({CDate(date), 1000, 500});
    m_folder.AddSplit("1301", 20240308, 10);
    m_folder.WriteMargins("1301", margin);
    m_folder.WriteMargins("1101", margin);

    EXPECT_FALSE(m_pool.GetMargin("1101", 0)) << "pseudo-brands have no margin data";
    MarginPtr series = m_pool.GetMargin("1301", 0);
    ASSERT_TRUE(series);
    ASSERT_EQ(3u, series->size());
    EXPECT_EQ(10000, (*series)[0].buy);
    EXPECT_EQ(500, (*series)[1].sell);

    m_pool.SetCutOffDate(CDate(20240310));
    MarginPtr cut = m_pool.GetMargin("1301", 0);
    ASSERT_TRUE(cut);
    EXPECT_EQ(2u, cut->size());
    EXPECT_EQ(3u, series->size());
}

TEST_F(StockPoolTest, RecordsAndSplitListsAreCachedAndReplacedInPlace) {
    m_folder.AddBrand("1301", 1, "極洋");
    EXPECT_FALSE(m_pool.GetBrandRecord("1332"));
    m_folder.AddBrand("1332", 1, "ニッスイ");
    ASSERT_TRUE(m_pool.GetBrandRecord("1332")) << "an unknown brand is asked for again";

    const CBrandRecord* record = m_pool.GetBrandRecord("1301");
    const CDivide* splits = m_pool.GetDivide("1301");
    ASSERT_TRUE(record && splits);
    EXPECT_TRUE(splits->empty());

    m_folder.AddBrand("1301", 1, "極洋水産");
    m_folder.AddSplit("1301", 20240105, 2);
    EXPECT_EQ(splits, m_pool.GetDivide("1301")) << "a brand without splits is not asked again";
    EXPECT_TRUE(splits->empty());
    ASSERT_TRUE(m_pool.LoadAllBrands());
    ASSERT_TRUE(m_pool.LoadAllDivides());
    EXPECT_EQ(record, m_pool.GetBrandRecord("1301"));
    EXPECT_EQ("極洋水産", record->name);
    EXPECT_EQ(splits, m_pool.GetDivide("1301"));
    EXPECT_EQ(1u, splits->size());

    m_folder.Database().Disconnect();
    EXPECT_EQ(record, m_pool.GetBrandRecord("1301"));
    EXPECT_FALSE(m_pool.GetDivide("7203")) << "the query fails";
    m_pool.ClearBrand("");
    EXPECT_FALSE(m_pool.GetBrandRecord("1301"));
    EXPECT_FALSE(m_pool.LoadAllBrands());
}

// A pass over many brands reads the table once; every record must still be
// the one a read of that brand alone gives (its name without leading blanks).
TEST_F(StockPoolTest, APassOverManyBrandsGetsTheRecordsOfSingleReads) {
    StringList codes;
    for (int k = 0; k < 100; ++k) {
        const String code = std::to_string(2000 + k);
        m_folder.AddBrand(code.c_str(), 1, k == 90 ? "  極洋 " : "テスト", k, k * 2.5, k * 0.5);
        codes.push_back(code);
    }
    std::vector<CBrandRecord> single(codes.size());
    for (size_t k = 0; k < codes.size(); ++k)
        ASSERT_TRUE(m_folder.Database().GetBrand(codes[k], single[k]));
    EXPECT_EQ("極洋", single[90].name);

    for (size_t k = 0; k < 70; ++k)
        ASSERT_TRUE(m_pool.GetBrandRecord(codes[k]));
    m_folder.Database().Disconnect();
    for (size_t k = 0; k < codes.size(); ++k) {
        const CBrandRecord* record = m_pool.GetBrandRecord(codes[k]);
        ASSERT_TRUE(record) << codes[k] << " comes from the one read of the table";
        const CBrandRecord& want = single[k];
        EXPECT_EQ(std::tie(want.code, want.category, want.market, want.business, want.name,
                           want.tradeUnit, want.lending, want.sharesIssued, want.dividend, want.eps,
                           want.bps),
                  std::tie(record->code, record->category, record->market, record->business,
                           record->name, record->tradeUnit, record->lending, record->sharesIssued,
                           record->dividend, record->eps, record->bps))
            << codes[k];
    }
    EXPECT_FALSE(m_pool.GetBrandRecord("9999")) << "an unknown brand is still asked for";
}

TEST_F(StockPoolTest, SearchMatchesCodePrefixesOrWholeCharactersOfNames) {
    // ア is 0x83 0x41: its trail byte is the letter A.
    m_folder.AddBrand("1301", 1, "アセット");
    m_folder.AddBrand("1332", 1, "Aホールディングス");
    m_folder.AddBrand("7203", 1, "トヨタ自動車");
    m_folder.AddBrand("130A", 1, "新規");

    struct Case {
        const char* text;
        StringList codes;
    } cases[] = {
        {"13", {"1301", "130A", "1332"}},
        {"", {"1301", "130A", "1332", "7203"}},
        {"A", {"1332"}},
        {"ア", {"1301"}},
        {"自動車", {"7203"}},
        {"該当なし", {}},
    };
    StringList found;
    for (const Case& c : cases) {
        ASSERT_TRUE(m_pool.Search(found, c.text));
        EXPECT_EQ(c.codes, found) << c.text;
    }

    ASSERT_TRUE(m_folder.Database().InsertPrivateBrands());
    m_pool.ClearBrand("");
    ASSERT_TRUE(m_pool.GetCodes(found, 1, 9999));
    EXPECT_EQ(18u, found.size());
    EXPECT_EQ("1001", found.front());
    EXPECT_NE(found.end(), std::find(found.begin(), found.end(), "1109"));
    ASSERT_TRUE(m_pool.GetCodes(found, 1300, 1399));
    EXPECT_EQ(StringList({"1301", "1332"}), found);
    ASSERT_TRUE(m_pool.GetCodes(found, 100, 200));
    EXPECT_EQ(StringList({"130A"}), found) << "a code's number is its leading digits";
}

TEST_F(StockPoolTest, ClearOperationsDropOnlyTheirEntries) {
    CMargin margin;
    margin.push_back({CDate(20240329), 1000, 500});
    for (const char* code : {"1101", "1301"})
        m_folder.WritePrices(code, BarsEndingOn(20240329, 30));
    m_folder.WriteMargins("1301", margin);
    ChartPtr held = m_pool.GetDailyChart("1101", 0);
    ASSERT_TRUE(held && m_pool.GetDailyChart("1301", 0) && m_pool.GetMargin("1301", 0));
    for (const char* name : {"daily/1101.dat", "daily/1301.dat", "margin/mg1301.dat"})
        ASSERT_TRUE(platform::fs::Remove(m_folder.Folder().File(name)));

    m_pool.ClearCurrencyCharts();
    EXPECT_FALSE(m_pool.GetDailyChart("1101", 0));
    EXPECT_EQ(30u, held->size()) << "a dropped series lives on with its holder";
    EXPECT_TRUE(m_pool.GetDailyChart("1301", 0));
    m_pool.ClearMargin("1301");
    EXPECT_FALSE(m_pool.GetMargin("1301", 0));
    EXPECT_TRUE(m_pool.GetDailyChart("1301", 0));
    m_pool.ClearChart("1301");
    EXPECT_FALSE(m_pool.GetDailyChart("1301", 0));
}

TEST_F(StockPoolTest, BrokenOrMissingDataGivesNullOrFalse) {
    EXPECT_FALSE(m_pool.HasQuickFile());
    EXPECT_FALSE(m_pool.LoadQuickFile());
    EXPECT_FALSE(m_pool.LoadQuickMarginFile());
    m_folder.Folder().Write("daily/quick2.dat", "QDB2 not really");
    EXPECT_TRUE(m_pool.HasQuickFile());
    EXPECT_FALSE(m_pool.LoadQuickFile());
    // A header ending on the last date there is: broken, not 212,000 years to count.
    std::string wild = "QDB2";
    for (int32_t v : {1, 20240301, 2147481231, 0})
        wild.append(reinterpret_cast<const char*>(&v), 4);
    m_folder.Folder().Write("daily/quick2.dat", wild);
    EXPECT_FALSE(m_pool.LoadQuickFile());

    m_folder.WritePrices("1301", CChart());
    m_folder.Folder().Write("daily/1302.dat", std::string(30, '\x01'));
    ChartPtr empty = m_pool.GetDailyChart("1301", 320);
    ASSERT_TRUE(empty) << "a brand with no bars has an empty series";
    EXPECT_TRUE(empty->empty());
    EXPECT_FALSE(m_pool.GetWeeklyChart("9999", 10));
    EXPECT_FALSE(m_pool.GetDailyChart("1302", 0)) << "a record cut short";
    EXPECT_FALSE(m_pool.GetDailyChart("../daily/1301", 0));
    EXPECT_FALSE(m_pool.GetMargin("1301", 0));
}

// The generated folder read through the quick files gives the same adjusted
// bars as each brand's own file.
TEST(StockPoolSample, QuickFileAndPriceFilesAgree) {
    const String folder = SampleFolder();
    CRanzel3 database;
    ASSERT_TRUE(database.OpenDatabase(folder + "/stock.mdb"));
    CStockPool quick(database);
    CStockPool files(database);
    for (CStockPool* pool : {&quick, &files}) {
        pool->priceFolder = folder + "/daily";
        pool->marginFolder = folder + "/margin";
    }
    ASSERT_TRUE(quick.LoadQuickFile());
    ASSERT_TRUE(quick.LoadQuickMarginFile());
    StringList codes;
    ASSERT_TRUE(quick.GetCodes(codes, 1, 9999));
    ASSERT_GT(codes.size(), 40u);

    int adjusted = 0;
    int margins = 0;
    for (const String& code : codes) {
        SCOPED_TRACE(code);
        ChartPtr a = quick.GetDailyChart(code, 320);
        ChartPtr b = files.GetDailyChart(code, 320);
        ASSERT_TRUE(a && b);
        ASSERT_FALSE(a->empty());
        // Zero bars at the quick window's start have no close to take.
        size_t i = 0;
        while (i < a->size() && (*a)[i].close == 0)
            ++i;
        const size_t tail = std::min(a->size() - i, b->size());
        for (size_t k = 1; k <= tail; ++k) {
            const CDayRecord& x = (*a)[a->size() - k];
            const CDayRecord& y = (*b)[b->size() - k];
            ASSERT_EQ(x.date.ToInt(), y.date.ToInt());
            ASSERT_FLOAT_EQ(x.close, y.close);
            ASSERT_FLOAT_EQ(x.volume, y.volume);
            adjusted += x.close != x.rawClose;
        }
        // Margin balances pass through float32 in the quick file.
        MarginPtr m = quick.GetMargin(code, 10);
        if (!m || m->empty()) continue;
        MarginPtr n = files.GetMargin(code, 0);
        ASSERT_TRUE(n);
        ASSERT_EQ(m->back().date.ToInt(), n->back().date.ToInt());
        EXPECT_NEAR(m->back().buy, n->back().buy, 1e-6 * n->back().buy + 1);
        ++margins;
    }
    EXPECT_GT(adjusted, 0) << "the folder holds a split inside the quick window";
    EXPECT_GT(margins, 0);
}

} // namespace
