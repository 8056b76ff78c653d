// Price series: date lookups in the three units, weekly and monthly bars, the
// fill and merge operations and the clock-dependent freshness tests.
#include "core/Chart.h"
#include "core/ChartLoader.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// rawClose is set equal to close, so tests that check rawClose see the close they gave.
CDayRecord Bar(int date, double open, double high, double low, double close, double volume = 0) {
    CDayRecord bar;
    bar.date = CDate(date);
    bar.open = open;
    bar.high = high;
    bar.low = low;
    bar.close = close;
    bar.volume = volume;
    bar.rawClose = close;
    return bar;
}

// A flat bar has all four prices equal and a volume of 100.
CDayRecord Flat(int date, double price) {
    return Bar(date, price, price, price, price, 100);
}

// The series type is a template parameter, so the same helper builds daily, weekly or monthly
// series.
template <typename Series = CChart> Series BarsOf(std::initializer_list<CDayRecord> bars) {
    Series series;
    series.assign(bars.begin(), bars.end());
    return series;
}

// The template argument picks the unit, and the unit changes how FindIndex maps a date onto a bar.
template <typename Series = CChart> Series Dated(std::initializer_list<int> dates) {
    Series series;
    for (int d : dates)
        series.push_back(Flat(d, 100));
    return series;
}

// Dates come out as yyyymmdd integers, so a whole series can be compared as one vector.
std::vector<int> Dates(const CChart& chart) {
    std::vector<int> out;
    for (const CDayRecord& bar : chart)
        out.push_back(bar.date.ToInt());
    return out;
}

// The tm is built field by field. For example, 20240311 gives tm_year 124, tm_mon 2 and tm_mday
// 11. The weekday and day of the year stay zero.
std::tm At(int date, int hour, int minute) {
    std::tm now{};
    now.tm_year = date / 10000 - 1900;
    now.tm_mon = date / 100 % 100 - 1;
    now.tm_mday = date % 100;
    now.tm_hour = hour;
    now.tm_min = minute;
    return now;
}

// March 2024: Fri 1, Mon 4 .. Fri 8, Mon 11 .. Fri 15, Mon 18, Tue 19,
// Wed 20 (equinox holiday), Thu 21, Fri 22; Sat 23, Sun 24.

TEST(ChartFindIndex, ModesAtAndBetweenTheBars) {
    const CChart chart = Dated({20240301, 20240305, 20240310});
    struct Case {
        int date;
        int mode;
        bool found;
        int index;
    };
    // 20240307 lies between the bars at 0305 and 0310: exact fails, at-or-after gives 2 and
    // at-or-before gives 1. A date past the last bar fails only at-or-after, and a date before the
    // first fails only at-or-before.
    const Case cases[] = {
        {20240307, kFindExact, false, 0},      {20240307, kFindAtOrAfter, true, 2},
        {20240307, kFindAtOrBefore, true, 1},  {20240311, kFindAtOrAfter, false, 0},
        {20240311, kFindAtOrBefore, true, 2},  {20240201, kFindAtOrAfter, true, 0},
        {20240201, kFindAtOrBefore, false, 0}, {20240305, kFindExact, true, 1},
        {20240310, kFindAtOrAfter, true, 2},   {20240301, kFindAtOrBefore, true, 0},
    };
    for (const Case& c : cases) {
        // The index is compared only when a bar is found. Its value after a miss is not checked.
        int index = -1;
        EXPECT_EQ(chart.FindIndex(c.date, index, c.mode), c.found) << c.date << " mode " << c.mode;
        if (c.found) {
            EXPECT_EQ(index, c.index) << c.date << " mode " << c.mode;
        }
    }
    int index = 0;
    EXPECT_FALSE(CChart().FindIndex(20240301, index, kFindAtOrBefore));
}

TEST(ChartFindIndex, WeeksAndMonthsLookUpTheirFirstBusinessDay) {
    const CWeekChart weeks = Dated<CWeekChart>({20240304, 20240311});
    int index = -1;
    // A weekly series maps a date to its week's Monday. Wednesday the 6th becomes the 4th and
    // matches bar 0; Saturday the 16th becomes the 11th and matches bar 1.
    ASSERT_TRUE(weeks.FindIndex(20240306, index, kFindExact)); // a Wednesday
    EXPECT_EQ(index, 0);
    ASSERT_TRUE(weeks.FindIndex(20240316, index, kFindExact)); // a Saturday
    EXPECT_EQ(index, 1);
    // The brand did not trade on the Monday: its weekly bar is dated Tuesday.
    const CWeekChart late = Dated<CWeekChart>({20240312});
    // The 13th maps to Monday the 11th, which no bar carries, so the exact lookup fails.
    EXPECT_FALSE(late.FindIndex(20240313, index, kFindExact));

    const CMonthChart months = Dated<CMonthChart>({20240201, 20240301, 20240401});
    // The 15th maps to the 1st, the month's first business day, which is bar 1.
    ASSERT_TRUE(months.FindIndex(20240315, index, kFindExact));
    EXPECT_EQ(index, 1);
    // June 1, 2024 is a Saturday; the month's lookup date is Monday the 3rd.
    const CMonthChart june = Dated<CMonthChart>({20240603});
    EXPECT_TRUE(june.FindIndex(20240620, index, kFindExact));
}

TEST(ChartUnits, NextPreviousAndDatesPastTheEnd) {
    const CChart daily = Dated({20240307, 20240308});
    // Friday the 8th is followed by Monday the 11th.
    EXPECT_EQ(daily.GetNextDate(20240308).ToInt(), 20240311);
    EXPECT_EQ(daily.GetPrevDate(20240321).ToInt(), 20240319); // over the holiday
    EXPECT_EQ(daily.GetDateAt(1).ToInt(), 20240308);
    // Positions past the last bar go on along business days: index 2 is the 11th and index 3 is
    // the 12th.
    EXPECT_EQ(daily.GetDateAt(3).ToInt(), 20240312);
    EXPECT_EQ(daily.GetUnitName(), "日");
    // Positions past the last date there is (214748-12-31, a closed day).
    const CChart lastDays = Dated({2147481229, 2147481230});
    // Past the last date there is, positions give an empty date.
    EXPECT_TRUE(lastDays.GetDateAt(2).IsEmpty());
    EXPECT_TRUE(lastDays.GetDateAt(1000).IsEmpty());
    EXPECT_TRUE(lastDays.MakeWeekly()->GetDateAt(3).IsEmpty());
    EXPECT_TRUE(lastDays.MakeMonthly()->GetDateAt(1).IsEmpty());

    const auto weekly = daily.MakeWeekly();
    // The weekly series has one week, dated the 7th. Next and previous step to neighbouring
    // Mondays, and position 2 is two weeks on, the 18th.
    EXPECT_EQ(weekly->GetNextDate(20240306).ToInt(), 20240311);
    EXPECT_EQ(weekly->GetPrevDate(20240306).ToInt(), 20240226);
    EXPECT_EQ(weekly->GetDateAt(2).ToInt(), 20240318);
    EXPECT_EQ(weekly->GetUnitName(), "週");

    const auto monthly = daily.MakeMonthly();
    EXPECT_EQ(monthly->GetNextDate(20240515).ToInt(), 20240603); // June 1 is a Saturday
    EXPECT_EQ(monthly->GetPrevDate(20240215).ToInt(), 20240104); // after the New Year closing
    // The monthly series holds only March, so position 1 is April's first business day.
    EXPECT_EQ(monthly->GetDateAt(1).ToInt(), 20240401);
    EXPECT_EQ(monthly->GetUnitName(), "月");

    // An empty series has empty first and last dates.
    EXPECT_TRUE(CChart().GetFirstDate().IsEmpty());
    EXPECT_TRUE(CChart().GetLastDate().IsEmpty());
}

TEST(ChartDerive, WeeklyBarsSpanTheirDaysFromTheFirstBar) {
    const CChart daily =
        BarsOf({Bar(20240308, 10, 12, 9, 11, 100), Bar(20240311, 11, 15, 10, 14, 200),
                Bar(20240312, 14, 14, 8, 13, 300)});
    const auto weekly = daily.MakeWeekly();
    ASSERT_EQ(weekly->size(), 2u);
    // The Friday on its own makes a week of one bar.
    const CDayRecord& friday = (*weekly)[0];
    EXPECT_EQ(friday.date.ToInt(), 20240308);
    EXPECT_EQ(friday.close, 11);
    const CDayRecord& week = (*weekly)[1];
    EXPECT_EQ(week.date.ToInt(), 20240311);
    // The second week takes its open from its first day, its high and low from the extremes and
    // its close from its last day. Its volume is the sum, 200 + 300 = 500.
    EXPECT_EQ(week.open, 11);
    EXPECT_EQ(week.high, 15);
    EXPECT_EQ(week.low, 8);
    EXPECT_EQ(week.close, 13);
    EXPECT_EQ(week.rawClose, 13);
    EXPECT_EQ(week.volume, 500);
    // The daily series is left as it was.
    EXPECT_EQ(daily.size(), 3u);
}

TEST(ChartDerive, PeriodsRestartAtAZeroOpen) {
    const CChart daily = BarsOf({Bar(20240311, 0, 0, 0, 0, 50), Bar(20240312, 20, 22, 19, 21, 10),
                                 Bar(20240313, 21, 25, 20, 24, 10)});
    const auto weekly = daily.MakeWeekly();
    ASSERT_EQ(weekly->size(), 1u);
    // The zero-open bar on the 11th starts no period. The week opens on the 12th, and its volume
    // 10 + 10 = 20 leaves out that bar's 50.
    EXPECT_EQ((*weekly)[0].date.ToInt(), 20240312);
    EXPECT_EQ((*weekly)[0].volume, 20);
    // A trailing period that never opened is not appended.
    EXPECT_TRUE(BarsOf({Bar(20240311, 0, 0, 0, 0)}).MakeMonthly()->empty());
}

TEST(ChartDerive, MonthsSplitOnTheYearToo) {
    const auto yearEnd = Dated({20231229, 20240104}).MakeMonthly();
    EXPECT_EQ(yearEnd->size(), 2u);
    // January 2023 and January 2024 stay separate bars, though their month numbers match.
    const auto januaries = Dated({20230105, 20230131, 20240104, 20240105}).MakeMonthly();
    ASSERT_EQ(januaries->size(), 2u);
    EXPECT_EQ((*januaries)[0].date.ToInt(), 20230105);
    EXPECT_EQ((*januaries)[1].date.ToInt(), 20240104);
    // An empty series gives an empty weekly series.
    EXPECT_TRUE(CChart().MakeWeekly()->empty());
}

TEST(ChartEdit, FillZeroBarsCarriesTheLastClose) {
    CChart chart = BarsOf({Bar(20240304, 5, 6, 4, 0, 1), Bar(20240305, 0, 0, 0, 0, 2),
                           Bar(20240306, 90, 110, 80, 100, 3), Bar(20240307, 0, 0, 0, 0, 4)});
    chart.FillZeroBars();
    // Bar 1 stays zero because the only earlier close is itself zero.
    EXPECT_EQ(chart[1].close, 0);
    EXPECT_EQ(chart[1].open, 0);
    // Bar 3 takes the previous close, 100, for all four prices.
    for (double price : {chart[3].open, chart[3].high, chart[3].low, chart[3].close})
        EXPECT_EQ(price, 100);
    // Volume and rawClose are not filled.
    EXPECT_EQ(chart[3].volume, 4);
    EXPECT_EQ(chart[3].rawClose, 0);
}

TEST(ChartEdit, DropLeadingEmptyBars) {
    CChart chart = BarsOf({Bar(20240304, 0, 0, 0, 0), Bar(20240305, 1, 1, 0, 1),
                           Bar(20240306, 1, 2, 1, 2), Bar(20240307, 0, 0, 0, 0)});
    chart.DropLeadingEmptyBars();
    // The 0305 bar, whose low alone is zero, is dropped as well. The all-zero bar after the 6th is
    // kept.
    EXPECT_EQ(Dates(chart), (std::vector<int>{20240306, 20240307}));
    CChart empty = BarsOf({Bar(20240304, 0, 0, 0, 0)});
    empty.DropLeadingEmptyBars();
    // When every bar is empty, the series ends up empty.
    EXPECT_TRUE(empty.empty());
}

TEST(ChartEdit, FillMissingDaysInsertsFlatBarsOnBusinessDays) {
    CChart chart = BarsOf({Bar(20240304, 10, 12, 9, 11, 100), Bar(20240307, 11, 13, 10, 12, 50),
                           Bar(20240319, 12, 12, 12, 12, 10), Bar(20240321, 12, 12, 12, 12, 10)});
    // The 0304 to 0307 gap adds 2 days and the 0307 to 0319 gap adds 7. The 20th is a holiday, so
    // it adds nothing: 9 in all.
    EXPECT_EQ(chart.FillMissingDays(), 9);
    EXPECT_EQ(Dates(chart), (std::vector<int>{20240304, 20240305, 20240306, 20240307, 20240308,
                                              20240311, 20240312, 20240313, 20240314, 20240315,
                                              20240318, 20240319, 20240321}));
    // Inserted bars are flat at the previous close, 11, with zero volume and zero rawClose.
    EXPECT_EQ(chart[1].close, 11);
    EXPECT_EQ(chart[1].volume, 0);
    EXPECT_EQ(chart[1].rawClose, 0);
    // Bar 4 is the 8th, filled from the 7th's close of 12.
    EXPECT_EQ(chart[4].open, 12);
    EXPECT_FALSE(chart.FindGap());
    CChart single = Dated({20240304});
    // A single bar has nothing between to fill.
    EXPECT_EQ(single.FillMissingDays(), 0);
}

TEST(ChartEdit, MergeReplacesInPlaceAndSortsNewBars) {
    CChart chart = Dated({20240305, 20240306});
    const CChart other = BarsOf({Bar(20240306, 1, 2, 1, 2), Bar(20240304, 3, 3, 3, 3),
                                 Bar(20240307, 4, 4, 4, 4), Bar(20240307, 5, 5, 5, 5)});
    // The 6th is replaced in place by the other series' bar, with close 2. The 4th and both bars
    // on the 7th are added and then sorted by date.
    chart.Merge(other);
    EXPECT_EQ(Dates(chart), (std::vector<int>{20240304, 20240305, 20240306, 20240307, 20240307}));
    EXPECT_EQ(chart[2].close, 2);
    EXPECT_EQ(chart[3].close, 4); // the stable sort keeps the order of the other series
    EXPECT_EQ(chart[4].close, 5);
}

TEST(ChartEdit, AddBarReplacesOrAppendsButNeverInserts) {
    CChart chart = Dated({20240304, 20240306});
    // A bar on the last date replaces that bar.
    EXPECT_TRUE(chart.AddBar(Flat(20240306, 7)));
    EXPECT_EQ(chart[1].close, 7);
    // An earlier date is refused even where the series has no bar for it.
    EXPECT_FALSE(chart.AddBar(Flat(20240305, 8)));
    EXPECT_TRUE(chart.AddBar(Flat(20240307, 9)));
    EXPECT_EQ(Dates(chart), (std::vector<int>{20240304, 20240306, 20240307}));
    CChart empty;
    // An empty series takes any bar.
    EXPECT_TRUE(empty.AddBar(Flat(20240307, 9)));
}

TEST(ChartEdit, RemoveRangeAndCopyLast) {
    CChart chart = Dated({20240304, 20240305, 20240306, 20240307, 20240308});
    // The range removes both of its end dates as well.
    chart.RemoveRange(CDate(20240305), CDate(20240307));
    EXPECT_EQ(Dates(chart), (std::vector<int>{20240304, 20240308}));
    // A range whose start is after its end removes nothing.
    chart.RemoveRange(CDate(20240308), CDate(20240304));
    EXPECT_EQ(chart.size(), 2u);

    const CChart source = Dated({20240304, 20240305, 20240306});
    CChart copy;
    copy.CopyLast(source, 2);
    EXPECT_EQ(Dates(copy), (std::vector<int>{20240305, 20240306}));
    copy.CopyLast(source, 3);
    EXPECT_EQ(copy.size(), 3u);
    // Asking for more bars than the source holds copies them all.
    copy.CopyLast(source, 10);
    EXPECT_EQ(copy.size(), 3u);
}

TEST(ChartEdit, ExtendToDateAppendsFlatBars) {
    CChart chart = BarsOf({Bar(20240307, 10, 12, 9, 11, 100)});
    // From the 7th to the 12th, the business days 8, 11 and 12 are added. The clock is weeks
    // later, so the target stands as given.
    EXPECT_EQ(chart.ExtendToDate(CDate(20240312), At(20240401, 10, 0)), 3);
    EXPECT_EQ(Dates(chart), (std::vector<int>{20240307, 20240308, 20240311, 20240312}));
    EXPECT_EQ(chart.back().close, 11);
    EXPECT_EQ(chart.back().volume, 0);
    // A target from today on means the last finished session: at 10:00 on
    // Thursday the 14th, that is Wednesday.
    EXPECT_EQ(chart.ExtendToDate(CDate(20991231), At(20240314, 10, 0)), 1);
    EXPECT_EQ(chart.GetLastDate().ToInt(), 20240313);
    // At 15:00 on the 14th, that day's session counts as finished, so the 14th is added.
    EXPECT_EQ(chart.ExtendToDate(CDate(20240314), At(20240314, 15, 0)), 1);
    // An empty series has no close to carry forward, so nothing is added.
    EXPECT_EQ(CChart().ExtendToDate(CDate(20240314)), 0);
}

TEST(ChartTests, FindGapFollowsTheExchangeCalendar) {
    CDate missing;
    // The 20th is a holiday, so the 19th and 21st are consecutive and there is no gap.
    EXPECT_FALSE(Dated({20240319, 20240321, 20240322, 20240325}).FindGap(&missing));
    EXPECT_TRUE(Dated({20240319, 20240321, 20240325}).FindGap(&missing));
    EXPECT_EQ(missing.ToInt(), 20240322);
    // A weekend bar or a repeated date counts as a gap as well.
    EXPECT_TRUE(Dated({20240322, 20240323}).FindGap());
    EXPECT_TRUE(Dated({20240322, 20240322}).FindGap());
    EXPECT_FALSE(Dated({20240322}).FindGap());
}

TEST(ChartTests, FindMissingDay) {
    const CChart chart = Dated({20240304, 20240305, 20240307, 20240308});
    // The clock is Monday the 11th at 20:00, after the session, so the 11th itself is due.
    const std::tm now = At(20240311, 20, 0);
    struct Case {
        int from;
        int to;
        bool found;
        int missing;
    };
    const Case cases[] = {
        {20240304, 20240308, true, 20240306}, // inside the series
        {20240302, 20240305, false, 0},       // a Saturday moves on to Monday
        {20240307, 20240308, false, 0},       // nothing missing
        {20240307, 20240311, true, 20240311}, // the series ends early
        {20240301, 20240308, true, 20240301}, // the first day itself
        {20240308, 20240307, false, 0},       // to before from
        {20240307, 0, true, 20240311},        // empty to: today after the session
    };
    for (const Case& c : cases) {
        CDate missing;
        EXPECT_EQ(chart.FindMissingDay(CDate(c.from), CDate(c.to), now, &missing), c.found)
            << c.from << "-" << c.to;
        if (c.found) {
            EXPECT_EQ(missing.ToInt(), c.missing) << c.from << "-" << c.to;
        }
    }
    // Before 15:00 the day's session does not count yet.
    EXPECT_FALSE(chart.FindMissingDay(CDate(20240307), CDate(), At(20240311, 14, 0), nullptr));
}

TEST(ChartTests, FreshnessByTheClock) {
    const CChart toFriday = Dated({20240307, 20240308});
    const CChart toMonday = Dated({20240308, 20240311});
    // The series ends on the given date with two business days.
    EXPECT_TRUE(toFriday.EndsWithBusinessDays(20240308, 2));
    // Three days would also need the 6th.
    EXPECT_FALSE(toFriday.EndsWithBusinessDays(20240308, 3));
    EXPECT_FALSE(toFriday.EndsWithBusinessDays(20240311, 1));
    // With zero days required, the check passes though the 11th is missing.
    EXPECT_TRUE(toFriday.EndsWithBusinessDays(20240311, 0));

    struct Case {
        std::tm now;
        bool fridayFresh;
        bool mondayFresh;
    };
    // IsUpToDate: Saturday evening looks at Friday; Monday counts from 15:30.
    const Case upToDate[] = {
        {At(20240309, 20, 0), true, false},
        {At(20240311, 15, 29), true, false},
        {At(20240311, 15, 30), false, true},
    };
    for (const Case& c : upToDate) {
        EXPECT_EQ(toFriday.IsUpToDate(1, c.now), c.fridayFresh)
            << c.now.tm_mday << " " << c.now.tm_hour;
        EXPECT_EQ(toMonday.IsUpToDate(1, c.now), c.mondayFresh)
            << c.now.tm_mday << " " << c.now.tm_hour;
    }
    // While trading either the previous day or today will do.
    const Case whileTrading[] = {
        {At(20240311, 8, 59), true, false}, {At(20240311, 9, 0), true, true},
        {At(20240311, 15, 29), true, true}, {At(20240311, 15, 30), false, true},
        {At(20240310, 12, 0), true, false},
    };
    for (const Case& c : whileTrading) {
        EXPECT_EQ(toFriday.IsUpToDateWhileTrading(1, c.now), c.fridayFresh)
            << c.now.tm_mday << " " << c.now.tm_hour;
        EXPECT_EQ(toMonday.IsUpToDateWhileTrading(1, c.now), c.mondayFresh)
            << c.now.tm_mday << " " << c.now.tm_hour;
    }
    // An empty series asked for zero days counts as up to date.
    EXPECT_TRUE(CChart().IsUpToDate(0));
}

TEST(ChartTexts, FormatPriceAndLargeNumbers) {
    const CDayRecord fractional = Bar(20240304, 100.5, 101, 100, 101);
    const CDayRecord whole = Bar(20240304, 100, 101, 100, 101);
    // The fractional bar's 1234.6 is rounded when the flag is set. 999.5 keeps two decimals, and a
    // bar of whole prices rounds either way.
    EXPECT_EQ(fractional.FormatPrice(1234.6, true), "1235");
    EXPECT_EQ(fractional.FormatPrice(1234.6, false), "1234.60");
    EXPECT_EQ(fractional.FormatPrice(999.5, true), "999.50");
    EXPECT_EQ(whole.FormatPrice(1234.6, false), "1235");
    // 250000000 is 2.5 units of 1e8 (億), and 12345 is 1.2 units of 1e4 (万). 9999 stays below 万 and
    // keeps one decimal.
    EXPECT_EQ(CChart::FormatLargeNumber(250000000), "2.5億");
    EXPECT_EQ(CChart::FormatLargeNumber(12345), "1.2万");
    EXPECT_EQ(CChart::FormatLargeNumber(9999), "9999.0");
}

class ScriptedLoader : public CChartLoader {
public:
    explicit ScriptedLoader(int result) : result(result) {}
    // The loader always appends one bar on the 4th and returns its scripted result. This shows
    // what Load keeps from a loader.
    int Load(CChart& chart) override {
        chart.push_back(Flat(20240304, 1));
        return result;
    }

private:
    int result;
};

TEST(ChartLoad, EmptiesFirstAndKeepsWhatAFailingLoaderAdded) {
    // Load empties the two bars first, so one bar remains after each load.
    CChart chart = Dated({20240301, 20240304});
    EXPECT_TRUE(chart.Load(std::make_unique<ScriptedLoader>(0)));
    EXPECT_EQ(chart.size(), 1u);
    // A failing result makes Load return false but keeps the bar the loader added.
    EXPECT_FALSE(chart.Load(std::make_unique<ScriptedLoader>(-2)));
    EXPECT_EQ(chart.size(), 1u);
    // A null loader makes Load return false.
    EXPECT_FALSE(chart.Load(nullptr));
}

} // namespace
