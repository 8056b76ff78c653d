// The system's one date value (year, month, day) with its arithmetic, text
// forms and the Japanese exchange calendar that decides which days have bars.
#pragma once

#include <ctime>

#include "core/String.h"

class CDate {
public:
    // The empty date is 0/0/0. Months 1-12 and days 1-31 are checked where a
    // value comes from outside, never the day against the month's length, so
    // February 31 is representable (it orders between Feb 29 and Mar 1).
    int year = 0;
    int month = 0;
    int day = 0;

    // The years whose int forms fit an int.
    static constexpr int kFirstYear = -214748;
    static constexpr int kLastYear = 214748;

    CDate() = default;
    CDate(int yyyymmdd);     // 0 or an invalid value gives the empty date
    CDate(const char* text); // an unreadable text gives the empty date
    CDate(const CDate& other) = default;
    CDate& operator=(const CDate& other) = default;

    CDate& Assign(const CDate& other);
    // 0 empties the date and returns false; an invalid month or day leaves it unchanged.
    bool FromInt(int yyyymmdd);
    CDate& SetInt(int yyyymmdd);
    CDate& SetText(const char* text); // unreadable text keeps the old value
    // Compact digits, separated numbers, the 年月日 form or "Mon d, yyyy";
    // writes the date only on success.
    bool Parse(const char* text);
    void Clear();
    void SetToday();
    static CDate Today();
    void SetTime(std::time_t time); // local calendar date of that instant
    int ToInt() const { return year * 10000 + month * 100 + day; }
    bool IsEmpty() const { return ToInt() == 0; }

    // Calendar-day arithmetic. Dates run from year -214748 to 214748-12-31,
    // where the int form still fits an int; a result past either end is the
    // empty date, and stepping or searching stops there.
    CDate& NextDay();
    CDate& PrevDay();
    CDate PlusDays(int n) const;  // n <= 0: unchanged copy
    CDate MinusDays(int n) const; // n <= 0: unchanged copy
    CDate& AddDays(int n);
    CDate& SubtractDays(int n);
    CDate& AddMonths(int n);                // the day is never touched
    int DiffDays(const CDate& other) const; // this minus other
    int DiffMonths(const CDate& other) const;

    // Queries and weekday navigation; weekdays are 0 Sunday to 6 Saturday.
    int GetWeekday() const; // -1 for a month or day out of range
    bool IsWeekend() const;
    int GetDayOfYear() const;                    // 0 for January 1
    static int DaysInMonth(int month, int year); // 0 for a month outside 1-12
    int GetDaysInMonth() const { return DaysInMonth(month, year); }
    bool IsLeapYear() const { return IsLeapYear(year); }
    static bool IsLeapYear(int year);
    static int MonthFromName(const char* name); // "Jan".."Dec", any case; 0 otherwise
    // The three below step at least one day; a weekday outside 0-6 leaves the date alone.
    CDate& ForwardToWeekday(int weekday);
    CDate& BackToWeekday(int weekday);
    CDate& PrevWeekday(); // back to the nearest Monday-to-Friday day
    String Format(int style) const;

    // The Japanese exchange calendar.
    bool IsBusinessDay() const;
    // The closing rules evaluated directly, without the precomputed table;
    // the table is built from them and dates outside it use them.
    bool IsBusinessDayByRules() const;
    bool IsHoliday() const;
    bool IsClosedSaturday() const; // false for any other weekday
    static int GetVernalEquinoxDay(int year);
    static int GetAutumnEquinoxDay(int year);
    CDate& NextBusinessDay();
    // Whether `date` is the business day NextBusinessDay would move this date
    // to; when not, that day goes to `next`. Walks over whole series use it:
    // inside the calendar table it moves by the table's bits alone.
    bool NextBusinessDayIs(const CDate& date, CDate* next = nullptr) const;
    // The first i in [1, count) whose date is not the business day after
    // date i - 1 (that day to `next`), or count. The dates lie `stride` bytes
    // apart from `first`, as in a series' records: one call walks a series.
    static size_t FindBusinessDayBreak(const CDate* first, size_t stride, size_t count,
                                       CDate* next = nullptr);
    CDate& PrevBusinessDay();
    CDate& AddBusinessDays(int n);
    // other earlier: business days in (other, this]; other later: minus
    // those in [this, other). 0 when either date is empty.
    int CountBusinessDays(CDate other) const;
    CDate& FirstBusinessDayOfNextMonth();
    CDate& FirstBusinessDayOfPrevMonth();
    CDate& FirstBusinessDayOfNextWeek(); // weeks begin on Sunday
    CDate& FirstBusinessDayOfPrevWeek();
    bool IsFirstBusinessDayOfMonth() const;
    int GetLastBusinessDay() const; // day number within the date's month
    bool IsBusinessFriday() const;
    CDate& NextBusinessFriday();
    // Quarter months only (Mar, Jun, Sep, Dec); 0 in the others.
    int GetBusinessDayBeforeSecondFriday() const;
    bool IsBusinessDayBeforeSecondFriday() const;

    // A simplified calendar of fixed dates that ignores every year rule; the
    // business-day test above does not use it.
    bool IsFixedHoliday() const;
    bool IsSimpleSubstituteHoliday() const;
    CDate NextSimpleBusinessDay() const;

private:
    class BusinessDayTable;

    // Business days among the dates stepped through from the date while
    // their int forms stay within the limit.
    static int CountBusinessDaysThrough(CDate date, int limit);

    // Empties a date whose year left the range above; true when it did.
    bool LeftRange();

    bool IsCalendarDay() const; // month 1-12 and day within the month's real length
    // Days since 0000-01-01 by the reckoning of DiffDays (a day past the
    // month's end counts as the next month's first), and its inverse.
    long long Serial() const;
    void SetSerial(long long serial);
};
