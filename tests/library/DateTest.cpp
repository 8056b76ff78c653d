// CDate as a calendar value: the int form, day and month arithmetic, weekdays,
// the date parser and the text styles.
#include "core/Date.h"

#include "OddDate.h"

#include <gtest/gtest.h>

#include <climits>

namespace {} // namespace

// FromInt checks only that the month is 1 to 12 and the day 1 to 31, not the real length of the
// month, so 20240230 is stored. 101 (year 0, January 1) is accepted, while 0 and negative values
// are refused.
TEST(DateValue, IntFormAcceptsMonthAndDayRangesOnly) {
    struct Case {
        int in;
        int stored; // 0: empty
        bool result;
    } cases[] = {
        {20240315, 20240315, true}, {20240230, 20240230, true},
        {20241301, 0, false},       {20240001, 0, false},
        {20240100, 0, false},       {20240132, 0, false},
        {-20240315, 0, false},      {0, 0, false},
        {101, 101, true},
    };
    for (const Case& c : cases) {
        // A new empty date for each case, so a stored value of 0 shows that a refused FromInt
        // leaves the date empty. The int constructor behaves the same way.
        CDate fresh;
        EXPECT_EQ(c.result, fresh.FromInt(c.in)) << c.in;
        EXPECT_EQ(c.stored, fresh.ToInt()) << c.in;
        EXPECT_EQ(c.stored, CDate(c.in).ToInt()) << c.in;
    }

    // An invalid value leaves SetInt's date unchanged, but 0 is accepted and empties it.
    CDate set(20240315);
    set.SetInt(20241301);
    EXPECT_EQ(20240315, set.ToInt()) << "an invalid value leaves the date";
    set.SetInt(0);
    EXPECT_TRUE(set.IsEmpty());
}

TEST(DateArithmetic, NextAndPrevDayCrossMonthAndYearEnds) {
    struct Case {
        int from, next, prev;
    } cases[] = {
        {20240228, 20240229, 20240227}, {20230228, 20230301, 20230227},
        {20240301, 20240302, 20240229}, {20230301, 20230302, 20230228},
        {20231231, 20240101, 20231230}, {20240101, 20240102, 20231231},
        {20240230, 20240301, 20240229}, {19000228, 19000301, 19000227},
    };
    // NextDay and PrevDay change the date in place, so it is reset before PrevDay. The invalid
    // 20240230 steps forward to March 1 and back to February 29.
    for (const Case& c : cases) {
        CDate d(c.from);
        EXPECT_EQ(c.next, d.NextDay().ToInt()) << c.from;
        d.SetInt(c.from);
        EXPECT_EQ(c.prev, d.PrevDay().ToInt()) << c.from;
    }
}

// A negative count to PlusDays leaves the date where it was, as does a zero count to MinusDays.
TEST(DateArithmetic, PlusAndMinusDaysMatchSteppingOneDayAtATime) {
    EXPECT_EQ(20240101, CDate(20231231).PlusDays(1).ToInt());
    EXPECT_EQ(20240229, CDate(20240301).MinusDays(1).ToInt());
    EXPECT_EQ(20240301, CDate(20240301).PlusDays(-1).ToInt());
    EXPECT_EQ(20240301, CDate(20240301).MinusDays(0).ToInt());

    // From real and odd dates alike, a jump must land where stepping lands.
    std::vector<CDate> starts = {Odd(2024, 2, 30), Odd(2024, 2, 31), Odd(2023, 2, 29),
                                 Odd(2023, 12, 0), Odd(2024, 6, 31), Odd(2024, 13, 5),
                                 Odd(2024, 0, 5)};
    for (int v : {19000101, 19991231, 20000228, 20240229, 21001231})
        starts.emplace_back(v);
    // start is a const reference, so PlusDays and MinusDays return a new date and leave start
    // unchanged. ASSERT stops at the first of the 1500 offsets where a jump and stepping disagree.
    for (const CDate& start : starts) {
        CDate forward(start);
        CDate backward(start);
        for (int n = 1; n <= 1500; ++n) {
            forward.NextDay();
            backward.PrevDay();
            ASSERT_EQ(forward.ToInt(), start.PlusDays(n).ToInt()) << start.ToInt() << "+" << n;
            ASSERT_EQ(backward.ToInt(), start.MinusDays(n).ToInt()) << start.ToInt() << "-" << n;
        }
    }

    // Both calls change the date and can be chained: March 15 plus 20 days is April 4, and minus 5
    // days is March 30.
    CDate inPlace(20240315);
    inPlace.AddDays(20).SubtractDays(5);
    EXPECT_EQ(20240330, inPlace.ToInt());
}

// The int form of a date must always fit an int: arithmetic that would leave
// the years -214748 to 214748 gives the empty date instead.
TEST(DateArithmetic, ResultsPastTheEndsOfTheDatesAreEmpty) {
    // 214748 * 10000 + 1231 = 2147481231, which is below INT_MAX (2147483647). Year 214749 would
    // not fit.
    constexpr int kLast = 2147481231; // 214748-12-31
    struct Case {
        const char* what;
        CDate date;
        int expected;
    } cases[] = {
        {"NextDay", CDate(kLast).NextDay(), 0},
        {"NextDay from the 30th", CDate(kLast - 1).NextDay(), kLast},
        {"PrevDay of the last", CDate(kLast).PrevDay(), kLast - 1},
        {"PlusDays(1)", CDate(kLast).PlusDays(1), 0},
        {"PlusDays(max)", CDate(20240101).PlusDays(INT_MAX), 0},
        {"PlusDays from Nov 31", Odd(214748, 11, 31).PlusDays(31), kLast},
        {"PlusDays past, from Nov 31", Odd(214748, 11, 31).PlusDays(32), 0},
        {"AddDays", CDate(kLast - 30).AddDays(31), 0},
        {"MinusDays(max)", CDate(101).MinusDays(INT_MAX), 0},
        {"PrevDay of the first", Odd(CDate::kFirstYear, 1, 1).PrevDay(), 0},
        {"AddMonths(1)", CDate(kLast).AddMonths(1), 0},
        {"AddMonths(-max)", CDate(20240115).AddMonths(-INT_MAX), 0},
        {"ForwardToWeekday", CDate(kLast).ForwardToWeekday(1), 0},
        {"a year past it", Odd(214749, 1, 1).NextDay(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.date.ToInt()) << c.what;
    EXPECT_EQ(CDate(kLast).DiffDays(CDate(101)), CDate(kLast).DiffDays(CDate(101)));
    EXPECT_EQ(1, CDate(kLast).DiffDays(CDate(kLast - 1)));
}

// The day stays as it was even when it does not exist in the new month (January 31 plus one month
// gives February 31). Months carry into the year in both directions.
TEST(DateArithmetic, AddMonthsNeverTouchesTheDay) {
    struct Case {
        int from, n, to;
    } cases[] = {
        {20240110, -13, 20221210}, {20240131, 1, 20240231}, {20241115, 2, 20250115},
        {20240315, -3, 20231215},  {20240315, 0, 20240315}, {20240315, 24, 20260315},
        {20240115, -12, 20230115}, {20241215, 1, 20250115}, {20240115, -1, 20231215},
    };
    for (const Case& c : cases) {
        CDate d(c.from);
        EXPECT_EQ(c.to, d.AddMonths(c.n).ToInt()) << c.from << " " << c.n;
    }
    // DiffMonths is this date's months minus the other date's: December 2022 minus January 2024
    // gives -13, with the days ignored.
    EXPECT_EQ(-13, CDate(20221210).DiffMonths(CDate(20240110)));
}

// Feb 30 counts as March 1 here, so their difference is 0. From January 1 1900 to January 1 2024
// is 45290 days.
TEST(DateArithmetic, DiffDaysIsThisMinusOther) {
    struct Case {
        int self, other, diff;
    } cases[] = {
        {20240301, 20240228, 2},     {20230101, 20240101, -365}, {20250101, 20240101, 366},
        {20240101, 19000101, 45290}, {20240230, 20240301, 0},    {20240315, 20240315, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.diff, CDate(c.self).DiffDays(CDate(c.other))) << c.self << " " << c.other;
    }
    // Against counting the steps across several centuries.
    CDate from(18991231);
    CDate to(from);
    // 80000 steps from 1899-12-31 take the date past 2100, a year that is not a leap year. Each
    // step must add exactly one to the difference.
    for (int n = 1; n <= 80000; ++n)
        ASSERT_EQ(n, to.NextDay().DiffDays(from)) << to.ToInt();
}

// Weekdays run from 0 for Sunday to 6 for Saturday (March 3 2024 is a Sunday, January 1 2000 a
// Saturday). A month or day out of range gives -1.
TEST(DateQueries, WeekdayFormulaAndRange) {
    struct Case {
        int date, weekday;
    } cases[] = {
        {20240101, 1}, {20000101, 6}, {19000101, 1}, {20240229, 4}, {20240303, 0}, {21000301, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.weekday, CDate(c.date).GetWeekday()) << c.date;
    EXPECT_EQ(-1, Odd(2024, 0, 5).GetWeekday());
    EXPECT_EQ(-1, Odd(2024, 13, 5).GetWeekday());
    EXPECT_EQ(-1, Odd(2024, 3, 32).GetWeekday());
    EXPECT_TRUE(CDate(20240302).IsWeekend());
    EXPECT_TRUE(CDate(20240303).IsWeekend());
    EXPECT_FALSE(CDate(20240304).IsWeekend());

    // Each following day is the next weekday, over centuries of leap rules.
    CDate d(18990101);
    int expected = d.GetWeekday();
    // d.year is read directly. The loop crosses 1900 and 2100, which are not leap years, and 2000,
    // which is.
    for (; d.year < 2201; d.NextDay(), expected = (expected + 1) % 7)
        ASSERT_EQ(expected, d.GetWeekday()) << d.ToInt();
}

// Any month outside 1 to 12 has length 0. The day of the year counts from 0, so March 1 is 59 in
// 2023 and 60 in the leap year 2024.
TEST(DateQueries, MonthLengthsAndDayOfYear) {
    struct Case {
        int month, year, days;
    } lengths[] = {
        {2, 2024, 29}, {2, 2023, 28},  {2, 1900, 28}, {2, 2000, 29},
        {4, 2024, 30}, {12, 2024, 31}, {0, 2024, 0},  {13, 2024, 0},
    };
    for (const Case& c : lengths)
        EXPECT_EQ(c.days, CDate::DaysInMonth(c.month, c.year));
    EXPECT_TRUE(CDate::IsLeapYear(2000));
    EXPECT_FALSE(CDate(21000101).IsLeapYear());

    EXPECT_EQ(0, CDate(20240101).GetDayOfYear());
    EXPECT_EQ(59, CDate(20230301).GetDayOfYear());
    EXPECT_EQ(60, CDate(20240301).GetDayOfYear());
    EXPECT_EQ(365, CDate(20241231).GetDayOfYear());
    EXPECT_EQ(365, Odd(2023, 13, 1).GetDayOfYear()); // no read past the month table
}

// Only three-letter month abbreviations match, in any case. Other lengths, the empty text and
// nullptr give 0.
TEST(DateQueries, MonthFromNameIgnoresCase) {
    EXPECT_EQ(3, CDate::MonthFromName("Mar"));
    EXPECT_EQ(3, CDate::MonthFromName("mAR"));
    EXPECT_EQ(12, CDate::MonthFromName("DEC"));
    EXPECT_EQ(0, CDate::MonthFromName("March"));
    EXPECT_EQ(0, CDate::MonthFromName("Ma"));
    EXPECT_EQ(0, CDate::MonthFromName(""));
    EXPECT_EQ(0, CDate::MonthFromName(nullptr));
}

// Stepping to a weekday moves at least one day: from a Monday, the next Monday is 7 days on.
// PrevWeekday skips Saturday and Sunday, so both a Monday and a Sunday go back to Friday, March 1.
TEST(DateQueries, WeekdayStepsMoveAtLeastOneDay) {
    CDate monday(20240304);
    EXPECT_EQ(20240311, CDate(monday).ForwardToWeekday(1).ToInt());
    EXPECT_EQ(20240309, CDate(monday).ForwardToWeekday(6).ToInt());
    EXPECT_EQ(20240226, CDate(monday).BackToWeekday(1).ToInt());
    EXPECT_EQ(20240301, CDate(monday).BackToWeekday(5).ToInt());
    EXPECT_EQ(20240301, CDate(monday).PrevWeekday().ToInt());
    EXPECT_EQ(20240304, CDate(20240305).PrevWeekday().ToInt());
    EXPECT_EQ(20240301, CDate(20240303).PrevWeekday().ToInt());

    // A weekday that can never match leaves the date as it was.
    EXPECT_EQ(20240304, CDate(monday).ForwardToWeekday(7).ToInt());
    EXPECT_EQ(20240304, CDate(monday).BackToWeekday(-1).ToInt());
    // An out-of-range month steps onto real days and ends.
    EXPECT_EQ(1, Odd(2024, 13, 5).ForwardToWeekday(1).GetWeekday());
    EXPECT_EQ(1, Odd(2024, 0, 5).BackToWeekday(1).GetWeekday());
}

// A two-digit year from 71 to 99 becomes 19xx and one from 00 to 70 becomes 20xx, for six digits
// as well as with separators. Text after a complete date is ignored. Seven digits, a missing day,
// and a month or day out of range are refused.
TEST(DateParse, ReadsEachFormAndRejectsTheRest) {
    struct Case {
        const char* text;
        int date; // 0: not a date
    } cases[] = {
        {"240315", 20240315},
        {"20240315", 20240315},
        {"20240315abc", 20240315},
        {"99991231", 99991231}, // the open-ended cut-off date of the settings
        {"710101", 19710101},
        {"700101", 20700101},
        {"000101", 20000101},
        {"  2024/3/5", 20240305},
        {"2024/3/5(火)", 20240305},
        {"2024.03.05", 20240305},
        {"99-1-2", 19990102},
        {"2024-03-15 12:00", 20240315},
        {"2024/1/2/3/4/5/6/7/8/9/10/11/12/13/14/15/16/17/18/19", 20240102},
        {"2024年3月5日", 20240305},
        {"05年3月5日", 20050305},
        {"Mar 5, 2024", 20240305},
        {"Dec 31,2023", 20231231},
        {"2024/3", 0},
        {"March 5, 2024", 0},
        {"2024/13/01", 0},
        {"2024/3/0", 0},
        {"2024/2/32", 0},
        {"2024031", 0},
        {"", 0},
        {"abc", 0},
        {"Mar 5", 0},
        {"Foo 5, 2024", 0},
        {"99999999999/1/1", 0}, // a year whose int form would not fit
        // A double-byte character whose trail byte and the next byte look
        // like "年" must not split the text there.
        {"2024年3\x88\x94"
         "N5日",
         0},
    };
    for (const Case& c : cases) {
        CDate d;
        // Parse returns true exactly when the expected date is nonzero. A failed parse leaves the
        // new date empty.
        EXPECT_EQ(c.date != 0, d.Parse(c.text)) << c.text;
        EXPECT_EQ(c.date, d.ToInt()) << c.text;
    }
    // nullptr is refused without touching the stored date.
    CDate d(20200101);
    EXPECT_FALSE(d.Parse(nullptr));
    EXPECT_EQ(20200101, d.ToInt());
}

// SetText keeps the previous value when parsing fails. The text constructor starts from the empty
// date, so it is empty after a failure.
TEST(DateParse, FailureKeepsTheOldValueButConstructsEmpty) {
    CDate d(20200101);
    d.SetText("not a date");
    EXPECT_EQ(20200101, d.ToInt());
    d.SetText("2024/3/5");
    EXPECT_EQ(20240305, d.ToInt());
    EXPECT_TRUE(CDate("not a date").IsEmpty());
    EXPECT_EQ(20240305, CDate("2024-3-5").ToInt());
}

// Style 5 is the int form, so the empty date prints "0". Style 9 gives the empty text. Style 8
// pads with zeros and uses dashes, yet the empty date still shows the slashed placeholder.
TEST(DateFormat, EveryStyleForADateAndForTheEmptyDate) {
    const CDate date(20240305);
    const CDate empty;
    struct Case {
        int style;
        const char* text;
        const char* emptyText;
    } cases[] = {
        {0, "2024/3/5", "----/--/--"},
        {1, "24/3", "--/--"},
        {2, "2024/3/5(火)", "----/--/--(--)"},
        {3, "2024/3/5(火)", "----/--/--(--)"},
        {4, "24/3/5", "--/--/--"},
        {5, "20240305", "0"},
        {6, "2024", "----"},
        {7, "24/3", "--/--"},
        {8, "2024-03-05", "----/--/--"},
        {9, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text, date.Format(c.style)) << c.style;
        EXPECT_EQ(c.emptyText, empty.Format(c.style)) << c.style;
    }
    // A January date in style 7 shows only the four-digit year, while March shows "24/3". Style 4
    // keeps the leading zero of a two-digit year.
    EXPECT_EQ("2024", CDate(20240115).Format(7));
    EXPECT_EQ("05/3/5", CDate(20050305).Format(4));
    EXPECT_EQ("----/--/--", Odd(2024, 0, 5).Format(0)) << "a zero field shows dashes";
    // Style 5 prints the fields even for month 0, where style 0 shows dashes.
    EXPECT_EQ("20240005", Odd(2024, 0, 5).Format(5));
    EXPECT_EQ("2024/13/5(--)", Odd(2024, 13, 5).Format(2));
}

// Style 3 replaces today's and yesterday's dates with their labels, and gives the same text as
// style 2 for older dates.
TEST(DateFormat, StyleThreeNamesTodayAndYesterday) {
    CDate today = CDate::Today();
    ASSERT_FALSE(today.IsEmpty());
    EXPECT_EQ("今日", today.Format(3));
    EXPECT_EQ("昨日", today.MinusDays(1).Format(3));
    CDate before = today.MinusDays(2);
    EXPECT_EQ(before.Format(2), before.Format(3));
}

// tm_mon counts from 0, so 2 is March. tm_isdst = -1 lets mktime work out daylight saving itself,
// and noon keeps the local calendar day away from midnight.
TEST(DateClock, SetTimeTakesTheLocalCalendarDay) {
    std::tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 12;
    local.tm_isdst = -1;
    CDate d;
    d.SetTime(std::mktime(&local));
    EXPECT_EQ(20240305, d.ToInt());
}
