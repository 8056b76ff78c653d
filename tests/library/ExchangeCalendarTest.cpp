// The Japanese exchange calendar on CDate: closing rules, holidays, Saturdays,
// the operations built on business days, and the fast business-day
// operations checked against plain day-by-day stepping over the rules.
#include "core/Date.h"

#include "OddDate.h"

#include <gtest/gtest.h>

namespace {

// The reference: one calendar day at a time, the rules evaluated each step.
CDate RefNext(CDate d) {
    do {
        d.NextDay();
    } while (!d.IsBusinessDayByRules());
    return d;
}

CDate RefPrev(CDate d) {
    do {
        d.PrevDay();
    } while (!d.IsBusinessDayByRules());
    return d;
}

CDate RefAdd(CDate d, int n) {
    for (; n > 0; --n)
        d = RefNext(d);
    for (; n < 0; ++n)
        d = RefPrev(d);
    return d;
}

// No date counts no days (stepping from it would start at year 0).
int RefCount(const CDate& self, CDate other) {
    if (self.IsEmpty() || other.IsEmpty()) return 0;
    int count = 0;
    if (other.ToInt() < self.ToInt()) {
        for (other.NextDay(); !other.IsEmpty() && other.ToInt() <= self.ToInt(); other.NextDay())
            count += other.IsBusinessDayByRules();
        return count;
    }
    for (CDate d(self); d.ToInt() < other.ToInt();) {
        count += d.IsBusinessDayByRules();
        if (d.NextDay().IsEmpty()) break;
    }
    return -count;
}

} // namespace

TEST(ExchangeCalendar, ClosingDays) {
    struct Case {
        int date;
        bool open;
    } cases[] = {
        // Year-end and New Year.
        {20240101, false},
        {20240102, false},
        {20240103, false},
        {20240104, true},
        {19881229, false},
        {19891229, true},
        {20241230, true},
        {20241231, false},
        // Holidays, moved holidays and the 2020/2021 exceptions.
        {19990115, false},
        {20000110, false},
        {20200720, true},
        {20200723, false},
        {20200724, false},
        {20210722, false},
        {20210809, false},
        {20240311, true},
        // Between two holidays, and substitute days.
        {20190430, false},
        {20190502, false},
        {20090922, false},
        {19730430, false},
        {19720117, true},
        {20080506, false},
        {20150506, false},
        {20240923, false},
        {20030506, true}, // a Tuesday after two holidays is open before 2007
        // Saturdays by era.
        {19880109, false},
        {19880123, true},
        {19890128, true},
        {19890204, false},
        {19860118, true},
        {19860816, false},
        {19820116, false},
        {19820109, true},
        {19830813, false},
        {19830820, true},
        {20240302, false},
        {20240303, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.open, CDate(c.date).IsBusinessDay()) << c.date;
        EXPECT_EQ(c.open, CDate(c.date).IsBusinessDayByRules()) << c.date;
    }
}

TEST(ExchangeCalendar, HolidaysAreOnlyTheTablesDays) {
    struct Case {
        int date;
        bool holiday;
    } cases[] = {
        {19990115, true},  {20000110, true}, {20000115, false}, {20200720, false}, {20200723, true},
        {20190430, false}, {20190501, true}, {20191022, true},  {20090922, true},  {20150922, true},
        {20150921, true},  {20150923, true}, {19590410, true},  {19930609, true},  {19901112, true},
        {19891224, false}, {20181223, true}, {20191223, false}, {20200223, true},  {19890224, true},
        {20240320, true},  {20240922, true}, {20240923, false}, {19850504, false}, {19860505, true},
        {20020915, true},  {20030915, true}, {20020720, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.holiday, CDate(c.date).IsHoliday()) << c.date;
    EXPECT_FALSE(Odd(2024, 13, 1).IsHoliday());
    EXPECT_FALSE(Odd(2024, 0, 1).IsHoliday());
}

TEST(ExchangeCalendar, EquinoxDays) {
    struct Case {
        int year, vernal, autumnal;
    } cases[] = {
        {2023, 21, 23}, {2024, 20, 22}, {1979, 21, 24}, {1975, 21, 24}, {1980, 20, 23},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.vernal, CDate::GetVernalEquinoxDay(c.year)) << c.year;
        EXPECT_EQ(c.autumnal, CDate::GetAutumnEquinoxDay(c.year)) << c.year;
    }
}

TEST(ExchangeCalendar, ClosedSaturdayOnlyForSaturdays) {
    EXPECT_TRUE(CDate(19880109).IsClosedSaturday());
    EXPECT_FALSE(CDate(19880123).IsClosedSaturday());
    EXPECT_FALSE(CDate(20240304).IsClosedSaturday()); // a Monday
}

TEST(ExchangeCalendar, MonthAndWeekBoundaries) {
    struct Case {
        int from;
        CDate& (CDate::*step)();
        int to;
    } cases[] = {
        {20231215, &CDate::FirstBusinessDayOfNextMonth, 20240104},
        {20240210, &CDate::FirstBusinessDayOfPrevMonth, 20240104},
        {20240415, &CDate::FirstBusinessDayOfNextMonth, 20240501},
        {20240304, &CDate::FirstBusinessDayOfNextWeek, 20240311},
        {20240303, &CDate::FirstBusinessDayOfNextWeek, 20240304},
        {20240916, &CDate::FirstBusinessDayOfNextWeek, 20240924}, // Monday the 23rd is closed
        {20240313, &CDate::FirstBusinessDayOfPrevWeek, 20240304},
        {20240317, &CDate::FirstBusinessDayOfPrevWeek, 20240304},
        {20240306, &CDate::NextBusinessFriday, 20240308},
        {20240308, &CDate::NextBusinessFriday, 20240315},
        {20240425, &CDate::NextBusinessFriday, 20240426},
        {20240104, &CDate::PrevBusinessDay, 20231229},
        {20231229, &CDate::NextBusinessDay, 20240104},
    };
    for (const Case& c : cases) {
        CDate d(c.from);
        EXPECT_EQ(c.to, (d.*c.step)().ToInt()) << c.from;
    }

    EXPECT_TRUE(CDate(20240104).IsFirstBusinessDayOfMonth());
    EXPECT_FALSE(CDate(20240105).IsFirstBusinessDayOfMonth());
    EXPECT_FALSE(CDate(20240102).IsFirstBusinessDayOfMonth());
    EXPECT_EQ(30, CDate(20241205).GetLastBusinessDay());
    EXPECT_EQ(29, CDate(20240305).GetLastBusinessDay());
    EXPECT_TRUE(CDate(20240308).IsBusinessFriday());
    EXPECT_FALSE(CDate(20240503).IsBusinessFriday()); // a holiday
}

TEST(ExchangeCalendar, BusinessDayBeforeSecondFriday) {
    struct Case {
        int date, day;
    } cases[] = {
        {20240301, 7}, {20240601, 13}, {20240401, 0}, {20240901, 12}, {20241201, 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.day, CDate(c.date).GetBusinessDayBeforeSecondFriday()) << c.date;
    EXPECT_EQ(0, Odd(2024, 0, 1).GetBusinessDayBeforeSecondFriday());
    EXPECT_TRUE(CDate(20240307).IsBusinessDayBeforeSecondFriday());
    EXPECT_FALSE(CDate(20240308).IsBusinessDayBeforeSecondFriday());
    EXPECT_FALSE(CDate(20240411).IsBusinessDayBeforeSecondFriday());
}

TEST(ExchangeCalendar, AddAndCountBusinessDays) {
    EXPECT_EQ(4, CDate(20240309).CountBusinessDays(CDate(20240304)));
    EXPECT_EQ(-5, CDate(20240304).CountBusinessDays(CDate(20240309)));
    EXPECT_EQ(0, CDate(20240304).CountBusinessDays(CDate(20240304)));
    EXPECT_EQ(20240104, CDate(20231228).AddBusinessDays(2).ToInt());
    EXPECT_EQ(20231228, CDate(20240104).AddBusinessDays(-2).ToInt());
    EXPECT_EQ(20240106, CDate(20240106).AddBusinessDays(0).ToInt());
}

// Business-day stepping and counting stop at the last date instead of
// running on through wrapped int forms.
TEST(ExchangeCalendar, BusinessDaysEndAtTheLastDate) {
    const CDate last(2147481231); // 214748-12-31, closed like every December 31
    const CDate firstOfMonth(2147481201);
    ASSERT_FALSE(last.IsBusinessDay());
    CDate lastOpen(last);
    lastOpen.PrevBusinessDay();
    EXPECT_LT(firstOfMonth.ToInt(), lastOpen.ToInt());
    struct Case {
        const char* what;
        CDate date;
    } cases[] = {
        {"NextBusinessDay", CDate(lastOpen).NextBusinessDay()},
        {"AddBusinessDays", CDate(firstOfMonth).AddBusinessDays(40)},
        {"NextBusinessFriday", CDate(lastOpen).NextBusinessFriday()},
        {"FirstBusinessDayOfNextMonth", CDate(firstOfMonth).FirstBusinessDayOfNextMonth()},
        {"FirstBusinessDayOfNextWeek", CDate(last).FirstBusinessDayOfNextWeek()},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.date.IsEmpty()) << c.what << " gave " << c.date.ToInt();

    const int open = RefCount(last, firstOfMonth);
    EXPECT_EQ(open, last.CountBusinessDays(firstOfMonth));
    EXPECT_EQ(lastOpen.ToInt(), CDate(firstOfMonth).AddBusinessDays(open).ToInt());
    const int before = RefCount(firstOfMonth, last);
    EXPECT_EQ(before, firstOfMonth.CountBusinessDays(last));
    // A bound that no date reaches ends the count at the last date.
    EXPECT_EQ(before, firstOfMonth.CountBusinessDays(Odd(214748, 12, 32)));
}

// Counts over long ranges are made of whole years; each must equal the
// day-by-day count: across year 0 (where the weekday formula turns), the
// years whose equinoxes fall in March and September, the table, the years
// after them, several 400-year cycles on both sides, and the last date.
TEST(ExchangeCalendar, LongCountsMatchSteppingOverTheRules) {
    const CDate last(2147481231);
    const struct Case {
        CDate from, to;
    } cases[] = {
        {Odd(-1700, 2, 29), Odd(20, 3, 21)},
        {Odd(-1, 12, 30), Odd(1, 1, 4)},
        {CDate(4991231), CDate(5010101)},
        {CDate(18991229), CDate(22010105)},
        {CDate(20240105), CDate(60000917)},
        {CDate(49990320), CDate(63011004)},
        {CDate(2147400101), last},
        {Odd(-214748, 1, 1), Odd(-213100, 6, 30)},
        {Odd(2023, 2, 30), Odd(2900, 4, 31)},
        {Odd(4500, 12, 0), Odd(5200, 13, 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.ToInt() << " to " << c.to.ToInt());
        EXPECT_EQ(RefCount(c.to, c.from), c.to.CountBusinessDays(c.from));
        EXPECT_EQ(RefCount(c.from, c.to), c.from.CountBusinessDays(c.to));
    }

    // Too long to step in a test: a count splits at any date between.
    const CDate first = Odd(-214748, 1, 1);
    for (CDate middle : {CDate(20240105), Odd(-3, 3, 1), CDate(52001231), CDate(1800000229)}) {
        SCOPED_TRACE(middle.ToInt());
        EXPECT_EQ(last.CountBusinessDays(first),
                  last.CountBusinessDays(middle) + middle.CountBusinessDays(first));
        EXPECT_EQ(first.CountBusinessDays(last),
                  first.CountBusinessDays(middle) + middle.CountBusinessDays(last));
    }

    EXPECT_EQ(0, CDate().CountBusinessDays(CDate(20240105)));
    EXPECT_EQ(0, CDate(20240105).CountBusinessDays(CDate()));
}

TEST(ExchangeCalendar, SimplifiedFixedDateCalendar) {
    EXPECT_TRUE(CDate(20240320).IsFixedHoliday());
    EXPECT_TRUE(CDate(20241223).IsFixedHoliday());
    EXPECT_FALSE(CDate(20240321).IsFixedHoliday());

    struct Case {
        int date;
        bool substitute;
    } cases[] = {
        {20240212, true},  // Monday after Sunday 2/11
        {20220117, true},  // Monday after Saturday 1/15
        {20240213, false}, // Tuesday
        {20240506, true},  // Monday after Sunday 5/5
        {20240429, false}, // itself a fixed holiday
        {20240311, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.substitute, CDate(c.date).IsSimpleSubstituteHoliday()) << c.date;

    EXPECT_EQ(20240213, CDate(20240209).NextSimpleBusinessDay().ToInt());
    EXPECT_EQ(20240507, CDate(20240502).NextSimpleBusinessDay().ToInt());
    EXPECT_EQ(20240311, CDate(20240308).NextSimpleBusinessDay().ToInt());
}

// The table-backed operations must give exactly what stepping over the rules
// gives, inside the table, across its edges and from dates that are not real.
TEST(ExchangeCalendar, FastOperationsMatchSteppingOverTheRules) {
    std::vector<CDate> starts;
    for (auto [from, to] : {std::pair{19700101, 20601231}, std::pair{18951201, 19050131},
                            std::pair{21951201, 22050131}}) {
        for (CDate d(from); d.ToInt() <= to; d.NextDay())
            starts.push_back(d);
    }
    for (const CDate& d : starts) {
        ASSERT_EQ(d.IsBusinessDayByRules(), d.IsBusinessDay()) << d.ToInt();
        ASSERT_EQ(RefNext(d).ToInt(), CDate(d).NextBusinessDay().ToInt()) << d.ToInt();
        ASSERT_EQ(RefPrev(d).ToInt(), CDate(d).PrevBusinessDay().ToInt()) << d.ToInt();
    }

    std::vector<CDate> sampled;
    for (size_t i = 0; i < starts.size(); i += 11)
        sampled.push_back(starts[i]);
    for (CDate odd : {Odd(2024, 2, 30), Odd(2024, 2, 31), Odd(2023, 12, 0), Odd(2024, 13, 5),
                      Odd(2024, 0, 5), Odd(2200, 12, 32), CDate()})
        sampled.push_back(odd);

    // The test of a series' next bar agrees with NextBusinessDay, for days
    // that are no business days and dates the table does not hold too.
    std::vector<CDate> all = starts;
    all.insert(all.end(), sampled.end() - 7, sampled.end());
    all.push_back(CDate(22001231));
    for (const CDate& d : all) {
        const CDate next = CDate(d).NextBusinessDay();
        for (const CDate& candidate : {next, next.PlusDays(1), next.MinusDays(1), CDate()}) {
            CDate told(19990101);
            const bool is = d.NextBusinessDayIs(candidate, &told);
            ASSERT_EQ(next.ToInt() == candidate.ToInt(), is)
                << d.ToInt() << " " << candidate.ToInt();
            ASSERT_EQ(is ? 19990101 : next.ToInt(), told.ToInt()) << d.ToInt();
        }
    }

    // A whole series' walk finds the break a bar-by-bar walk finds: runs of
    // business days from each sampled date, one bar changed at a time.
    for (const CDate& d : sampled) {
        std::vector<CDate> run{d};
        for (int i = 0; i < 12; ++i)
            run.push_back(CDate(run.back()).NextBusinessDay());
        for (int changed = -1; changed < 12; ++changed) {
            std::vector<CDate> series = run;
            if (changed >= 0)
                series[changed + 1] = changed % 3 ? series[changed] : Odd(2024, 2, 30);
            size_t expected = series.size();
            CDate expectedNext;
            for (size_t i = 1; i < series.size() && expected == series.size(); ++i) {
                CDate cursor = series[i - 1];
                cursor.NextBusinessDay();
                if (cursor.ToInt() != series[i].ToInt()) {
                    expected = i;
                    expectedNext = cursor;
                }
            }
            CDate next;
            ASSERT_EQ(expected, CDate::FindBusinessDayBreak(series.data(), sizeof(CDate),
                                                            series.size(), &next))
                << d.ToInt() << " " << changed;
            ASSERT_EQ(expectedNext.ToInt(), next.ToInt()) << d.ToInt() << " " << changed;
        }
    }

    for (const CDate& d : sampled) {
        for (int n : {0, 1, 2, 5, 23, 260, -1, -3, -23, -260}) {
            ASSERT_EQ(RefAdd(d, n).ToInt(), CDate(d).AddBusinessDays(n).ToInt())
                << d.ToInt() << " " << n;
        }
        for (int span : {1, 6, 45, 400}) {
            CDate later = d.PlusDays(span);
            ASSERT_EQ(RefCount(later, d), later.CountBusinessDays(d)) << d.ToInt() << "+" << span;
            ASSERT_EQ(RefCount(d, later), d.CountBusinessDays(later)) << d.ToInt() << "+" << span;
        }
    }

    // Long jumps and counts that leave the table on either side.
    for (auto [from, n] : {std::pair{21900105, 5000}, std::pair{19100105, -5000},
                           std::pair{18800105, 60000}, std::pair{22200105, -90000}}) {
        CDate d(from);
        CDate target = RefAdd(d, n);
        EXPECT_EQ(target.ToInt(), CDate(d).AddBusinessDays(n).ToInt()) << from << " " << n;
        EXPECT_EQ(n, target.CountBusinessDays(d)) << from << " " << n;
        EXPECT_EQ(RefCount(target, d), target.CountBusinessDays(d)) << from << " " << n;
    }
}
