// The Japanese exchange calendar on CDate: the closing rules, and a table of
// business days built from them once so that stepping and counting stay cheap.
#include "core/Date.h"

#include "core/BusinessYears.h"
#include "core/FloorDiv.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace {

// Years the table covers; dates outside it are decided by the rules directly.
constexpr int kTableFirstYear = 1900;
// 301 years, so kMonths is 3612 and monthStart_ holds 3613 entries.
constexpr int kTableLastYear = 2200;
constexpr int kMonths = (kTableLastYear - kTableFirstYear + 1) * 12;

bool IsNthMonday(const CDate& date, int n) {
    // The n-th Monday falls on days 7(n-1)+1 to 7n: the second is day 8 to 14.
    return date.GetWeekday() == 1 && date.day > 7 * (n - 1) && date.day <= 7 * n;
}

int EquinoxDay(int year, double constantFrom1980, double constantBefore1980) {
    // The linear term less q, truncated to a day. For 2024 with the March constant q is 11 and
    // 20.8431 + 0.242194 * 44 = 31.4996, so the day is 20.
    int q = year >= 1980 ? (year - 1980) / 4 : (year - 1983) / 4;
    double value = 0.242194 * (year - 1980);
    value = (year >= 1980 ? constantFrom1980 : constantBefore1980) + value;
    return static_cast<int>(value - q);
}

bool IsHolidayBefore(const CDate& date, int days) {
    return date.MinusDays(days).IsHoliday();
}

uint64_t MaskThrough(int bit) {
    // Bits 0 through `bit` set: bit 2 gives 0b111, bit 63 all ones.
    return bit == 63 ? ~0ull : (2ull << bit) - 1;
}

} // namespace

// One bit per day from January 1 of the first year to December 31 of the
// last, indexed by days from the table's first day, with the count of
// business days before each 64-day word. Dates map to indexes through the
// index of each month's first day, with no calendar arithmetic either way.
class CDate::BusinessDayTable {
public:
    static const BusinessDayTable& Get() {
        static const BusinessDayTable table; // built on first use, thread-safe
        return table;
    }

    // The index of a real calendar day within the covered years.
    bool IndexOf(const CDate& date, int& index) const {
        // A day past the month's real length, such as February 30, lands on the next month's first
        // index and is refused, so callers use the rules. 1900-03-01 is month 2, index 31 + 28 =
        // 59.
        if (date.year < kTableFirstYear || date.year > kTableLastYear || date.month < 1 ||
            date.month > 12 || date.day < 1 || date.day > 31)
            return false;
        const int m = (date.year - kTableFirstYear) * 12 + date.month - 1;
        index = monthStart_[m] + date.day - 1;
        return index < monthStart_[m + 1];
    }
    void MoveTo(CDate& date, int index) const {
        // Months average 30.44 days; the loops mend the guess.
        int m = std::min(static_cast<int>(index / 30.436875), kMonths - 1);
        while (monthStart_[m] > index)
            --m;
        while (monthStart_[m + 1] <= index)
            ++m;
        date.year = kTableFirstYear + m / 12;
        date.month = m % 12 + 1;
        date.day = index - monthStart_[m] + 1;
    }

    bool Test(int index) const { return (bits_[index >> 6] >> (index & 63)) & 1; }
    int Days() const { return monthStart_.back(); }
    int Total() const { return total_; }
    // Business days at or before the index.
    int RankThrough(int index) const {
        // Index 70 is bit 6 of word 1: the business days of word 0 plus those among bits 0 to 6 of
        // word 1.
        return before_[index >> 6] + std::popcount(bits_[index >> 6] & MaskThrough(index & 63));
    }
    // The index of the k-th business day of the table, k from 1 to Total().
    int Select(int k) const {
        // Needs 1 <= k <= Total(). A word holds at most 64 business days, so the word of rank k is
        // at or after the word of rank 64 * ((k - 1) / 64) + 1. Inside it, word &= word - 1 clears
        // the lowest set bit once per business day before the k-th.
        size_t w = wordOfRank_[(k - 1) >> 6];
        while (before_[w + 1] < k)
            ++w;
        uint64_t word = bits_[w];
        for (int skip = k - before_[w] - 1; skip > 0; --skip)
            word &= word - 1;
        return static_cast<int>(w) * 64 + std::countr_zero(word);
    }
    // The first business day at or after the index; -1 past the table's last.
    int FindFrom(int index) const {
        size_t w = index >> 6;
        // Bits below the index are masked off; padding past the last day was never set, so a
        // search off the end gives -1.
        uint64_t word = bits_[w] & (~0ull << (index & 63));
        while (word == 0) {
            if (++w == bits_.size()) return -1;
            word = bits_[w];
        }
        return static_cast<int>(w) * 64 + std::countr_zero(word);
    }
    // The last business day at or before the index; -1 before the table's first.
    int FindBack(int index) const {
        size_t w = index >> 6;
        uint64_t word = bits_[w] & MaskThrough(index & 63);
        while (word == 0) {
            if (w == 0) return -1;
            word = bits_[--w];
        }
        // The highest set bit is 63 minus the leading zeros.
        return static_cast<int>(w) * 64 + 63 - std::countl_zero(word);
    }

private:
    BusinessDayTable() {
        monthStart_.push_back(0);
        for (int y = kTableFirstYear; y <= kTableLastYear; ++y) {
            for (int m = 1; m <= 12; ++m)
                monthStart_.push_back(monthStart_.back() + DaysInMonth(m, y));
        }
        const int days = monthStart_.back();
        bits_.assign((days + 63) / 64, 0);
        // The rules, not IsBusinessDay, since that would call Get while this table is being built.
        // Date and index advance together a day at a time.
        CDate date(kTableFirstYear * 10000 + 101);
        for (int i = 0; i < days; ++i, date.NextDay()) {
            if (date.IsBusinessDayByRules()) bits_[i >> 6] |= 1ull << (i & 63);
        }
        for (uint64_t word : bits_) {
            before_.push_back(total_);
            total_ += std::popcount(word);
        }
        before_.push_back(total_);
        for (size_t w = 0; w < bits_.size(); ++w) {
            // Entry i is the first word whose running total reaches 64 * i + 1: with 40 and 45
            // business days in words 0 and 1, entry 0 is word 0 and entry 1, rank 65, word 1.
            while (static_cast<int>(wordOfRank_.size()) * 64 + 1 <= before_[w + 1])
                wordOfRank_.push_back(static_cast<int>(w));
        }
    }

    int total_ = 0;
    std::vector<uint64_t> bits_;
    std::vector<int> before_;     // one more than bits_: the last is the total
    std::vector<int> monthStart_; // one more than the months: the end of the table
    std::vector<int> wordOfRank_; // the word holding business day 64 * i + 1
};

bool CDate::IsBusinessDay() const {
    const BusinessDayTable& table = BusinessDayTable::Get();
    int i;
    return table.IndexOf(*this, i) ? table.Test(i) : IsBusinessDayByRules();
}

bool CDate::IsBusinessDayByRules() const {
    int weekday = GetWeekday();
    // Closed: Sundays, January 1-3, December 31 from 1989 and 29-31 before, closed Saturdays,
    // holidays, then substitutes: from 1973 a Monday after a holiday, from 2007 a Tuesday after
    // two and a Wednesday after three holidays in a row.
    if (weekday == 0) return false;
    if (month == 1 && day <= 3 && day >= 1) return false;
    if (month == 12 && (year >= 1989 ? day == 31 : day >= 29 && day <= 31)) return false;
    if (weekday == 6 && IsClosedSaturday()) return false;
    if (IsHoliday()) return false;
    // Substitute closing days after holidays.
    if (year >= 1973 && weekday == 1 && IsHolidayBefore(*this, 1)) return false;
    if (year >= 2007 && weekday == 2 && IsHolidayBefore(*this, 1) && IsHolidayBefore(*this, 2))
        return false;
    if (year >= 2007 && weekday == 3 && IsHolidayBefore(*this, 1) && IsHolidayBefore(*this, 2) &&
        IsHolidayBefore(*this, 3))
        return false;
    // A day between two holidays.
    CDate next(*this);
    // Last, a day with a holiday on each side is closed, in any year.
    return !(IsHolidayBefore(*this, 1) && next.NextDay().IsHoliday());
}

bool CDate::IsHoliday() const {
    const int y = year;
    const int d = day;
    // The weekday counts only in the Monday rules and one September case; a holiday on a Sunday
    // closes the next Monday through IsBusinessDayByRules.
    switch (month) {
    case 1:
        return d == 1 || (y <= 1999 && d == 15) || (y >= 2000 && IsNthMonday(*this, 2));
    case 2:
        return d == 11 || (y >= 2020 && d == 23) || (y == 1989 && d == 24);
    case 3:
        return d == GetVernalEquinoxDay(y);
    case 4:
        return (y == 1959 && d == 10) || d == 29;
    case 5:
        return (y == 2019 && d == 1) || d == 3 || (y >= 1986 && d == 4) || d == 5;
    case 6:
        return y == 1993 && d == 9;
    case 7:
        return (y >= 1996 && y <= 2002 && d == 20) ||
               (y >= 2003 && y != 2020 && y != 2021 && IsNthMonday(*this, 3)) ||
               (y == 2020 && (d == 23 || d == 24)) || (y == 2021 && (d == 22 || d == 23));
    case 8:
        return (y >= 2016 && y != 2020 && y != 2021 && d == 11) || (y == 2020 && d == 10) ||
               (y == 2021 && d == 8);
    case 9: {
        int equinox = GetAutumnEquinoxDay(y);
        // The last clause: from 2003 a Tuesday from 16 to 22 just before the equinox day. In 2015
        // the third Monday is the 21st and the equinox computes to 23, so Tuesday the 22nd counts.
        return (y <= 2002 && d == 15) || (y >= 2003 && IsNthMonday(*this, 3)) || d == equinox ||
               (y >= 2003 && GetWeekday() == 2 && d >= 16 && d <= 22 && d + 1 == equinox);
    }
    case 10:
        return (y <= 1999 && d == 10) ||
               (y >= 2000 && y != 2020 && y != 2021 && IsNthMonday(*this, 2)) ||
               (y == 2019 && d == 22);
    case 11:
        return d == 3 || (y == 1990 && d == 12) || d == 23;
    case 12:
        return y >= 1989 && y <= 2018 && d == 23;
    default:
        return false;
    }
}

bool CDate::IsClosedSaturday() const {
    if (GetWeekday() != 6) return false;
    // Days 1-7 hold the first Saturday, 8-14 the second. Through 1982 only the third is closed;
    // from 1990 every one.
    const int ordinal = (day - 1) / 7 + 1;
    if (year <= 1982) return ordinal == 3;
    if (year == 1983) return ordinal == (month <= 7 ? 3 : 2);
    if (year <= 1985) return ordinal == 2;
    if (year == 1986) return ordinal == 2 || (month >= 8 && ordinal == 3);
    if (year <= 1988) return ordinal == 2 || ordinal == 3;
    if (year == 1989) return !(month == 1 && ordinal == 4);
    return true;
}

int CDate::GetVernalEquinoxDay(int year) {
    return EquinoxDay(year, 20.8431, 20.8357);
}

int CDate::GetAutumnEquinoxDay(int year) {
    return EquinoxDay(year, 23.2488, 23.2588);
}

CDate& CDate::NextBusinessDay() {
    // Steps at least one day. On the table the next set bit is taken; past its last business day
    // or off it, days are stepped singly until a business day or the empty date.
    if (NextDay().IsEmpty()) return *this;
    const BusinessDayTable& table = BusinessDayTable::Get();
    int i;
    if (table.IndexOf(*this, i)) {
        int found = table.FindFrom(i);
        if (found >= 0) {
            table.MoveTo(*this, found);
            return *this;
        }
    }
    while (!IsEmpty() && !IsBusinessDay())
        NextDay();
    return *this;
}

bool CDate::NextBusinessDayIs(const CDate& date, CDate* next) const {
    const BusinessDayTable& table = BusinessDayTable::Get();
    int i;
    // The guard keeps FindFrom inside the table. A `date` off the table or not a real day never
    // matches the found index.
    if (table.IndexOf(*this, i) && i + 1 < table.Days()) {
        const int found = table.FindFrom(i + 1);
        if (found >= 0) {
            int j;
            if (table.IndexOf(date, j) && j == found) return true;
            if (next) table.MoveTo(*next, found);
            return false;
        }
    }
    CDate cursor(*this);
    cursor.NextBusinessDay();
    if (cursor.ToInt() == date.ToInt()) return true;
    if (next) *next = cursor;
    return false;
}

size_t CDate::FindBusinessDayBreak(const CDate* first, size_t stride, size_t count, CDate* next) {
    const BusinessDayTable& table = BusinessDayTable::Get();
    const auto at = [&](size_t i) {
        // Dates are read at byte offsets i * stride, so they can sit inside larger records.
        return reinterpret_cast<const CDate*>(reinterpret_cast<const char*>(first) + i * stride);
    };
    // The table index of date i - 1, while it is on the table.
    int index = -1;
    bool onTable = count > 0 && table.IndexOf(*first, index);
    for (size_t i = 1; i < count; ++i) {
        const CDate& date = *at(i);
        const int found = onTable && index + 1 < table.Days() ? table.FindFrom(index + 1) : -1;
        if (found >= 0) {
            // On a match IndexOf has already set `index` to date i for the next pair.
            if (table.IndexOf(date, index) && index == found) continue;
            if (next) table.MoveTo(*next, found);
            return i;
        }
        // Off the table or past its last business day, the pair is checked the slow way and
        // `index` is taken again for date i.
        if (!at(i - 1)->NextBusinessDayIs(date, next)) return i;
        onTable = table.IndexOf(date, index);
    }
    return count;
}

CDate& CDate::PrevBusinessDay() {
    if (PrevDay().IsEmpty()) return *this;
    const BusinessDayTable& table = BusinessDayTable::Get();
    int i;
    if (table.IndexOf(*this, i)) {
        // Mirrors NextBusinessDay: the nearest set bit at or before the stepped day.
        int found = table.FindBack(i);
        if (found >= 0) {
            table.MoveTo(*this, found);
            return *this;
        }
    }
    while (!IsEmpty() && !IsBusinessDay())
        PrevDay();
    return *this;
}

CDate& CDate::AddBusinessDays(int n) {
    const BusinessDayTable& table = BusinessDayTable::Get();
    long long remaining = n;
    int i;
    // Inside the table the target is found by rank; where it lies beyond the
    // table, the date goes to the table's edge and the rules take the rest
    // one step at a time.
    while (remaining > 0) {
        if (table.IndexOf(*this, i)) {
            // RankThrough counts the current day only if it is a business day, so rank + remaining
            // is the target either way: from business day 100, 3 gives 103; from a closed day
            // after 100 of them, 1 gives 101.
            long long rank = table.RankThrough(i);
            if (rank + remaining <= table.Total()) {
                table.MoveTo(*this, table.Select(rank + remaining));
                return *this;
            }
            // Past the table's end, the days up to its last business day are used up and each
            // NextBusinessDay below takes one more.
            remaining -= table.Total() - rank;
            table.MoveTo(*this, table.Select(table.Total()));
        }
        if (NextBusinessDay().IsEmpty()) return *this;
        --remaining;
    }
    while (remaining < 0) {
        if (table.IndexOf(*this, i)) {
            // Business days strictly before the date; with 100 of them, -1 selects number 100.
            long long before = table.RankThrough(i) - table.Test(i);
            if (before + remaining >= 0) {
                table.MoveTo(*this, table.Select(before + remaining + 1));
                return *this;
            }
            remaining += before;
            table.MoveTo(*this, table.Select(1));
        }
        if (PrevBusinessDay().IsEmpty()) return *this;
        ++remaining;
    }
    return *this;
}

int CDate::CountBusinessDays(CDate other) const {
    const int self = ToInt();
    const int bound = other.ToInt();
    // Stepping from the empty date would start at year 0.
    if (self == bound || IsEmpty() || other.IsEmpty()) return 0;
    const BusinessDayTable& table = BusinessDayTable::Get();
    int i;
    int j;
    if (table.IndexOf(*this, i) && table.IndexOf(other, j)) {
        // Ranks give (other, this] when this is later; when earlier, business days before i less
        // those before j, minus [this, other).
        if (bound < self) return table.RankThrough(i) - table.RankThrough(j);
        return (table.RankThrough(i) - table.Test(i)) - (table.RankThrough(j) - table.Test(j));
    }
    // Dates order by int form, so the limits self and bound - 1 close the two ranges.
    if (bound < self) return CountBusinessDaysThrough(other.NextDay(), self);
    return -CountBusinessDaysThrough(*this, bound - 1);
}

int CDate::CountBusinessDaysThrough(CDate date, int limit) {
    // A date that is not a real day (February 30) steps into one first.
    int count = 0;
    for (; !date.IsEmpty() && date.ToInt() <= limit && !date.IsCalendarDay(); date.NextDay())
        count += date.IsBusinessDay();
    if (date.IsEmpty() || date.ToInt() > limit) return count;
    // The last real day whose int form is within the limit. No int form
    // reaches past the last year's December 31 with a month of 12 or less.
    CDate last;
    last.year = static_cast<int>(FloorDiv(limit, 10000));
    const int monthDay = limit - last.year * 10000;
    last.month = monthDay / 100;
    last.day = monthDay % 100;
    // The limit's fields may not form a real day: 20240231 gives 2024-02-29, 20240300 also
    // February 29 through AddMonths, 20241300 gives 2024-12-31 and 20240005 gives 2023-12-31.
    if (last.month > 12 || last.month == 0) {
        last.year -= last.month == 0;
        last.month = 12;
        last.day = 31;
    } else if (last.day == 0 || last.day > last.GetDaysInMonth()) {
        if (last.day == 0) last.AddMonths(-1);
        last.day = last.GetDaysInMonth();
    }
    const CBusinessYears& years = CBusinessYears::Get();
    return count + static_cast<int>(years.Through(last) - years.Through(date)) +
           date.IsBusinessDay();
}

CDate& CDate::FirstBusinessDayOfNextMonth() {
    // Day 1 of the next month, moved on unless a business day; a year past the range empties the
    // date.
    day = 1;
    if (++month > 12) {
        month = 1;
        ++year;
    }
    if (!LeftRange() && !IsBusinessDay()) NextBusinessDay();
    return *this;
}

CDate& CDate::FirstBusinessDayOfPrevMonth() {
    day = 1;
    if (--month < 1) {
        month = 12;
        --year;
    }
    if (!LeftRange() && !IsBusinessDay()) NextBusinessDay();
    return *this;
}

CDate& CDate::FirstBusinessDayOfNextWeek() {
    // Off Sunday the date goes to the next Sunday; Sundays are never business days, so the result
    // is the first business day of the week starting that Sunday, or of a later week if that one
    // has none.
    if (GetWeekday() != 0 && ForwardToWeekday(0).IsEmpty()) return *this;
    return NextBusinessDay();
}

CDate& CDate::FirstBusinessDayOfPrevWeek() {
    SubtractDays(14);
    return FirstBusinessDayOfNextWeek();
}

bool CDate::IsFirstBusinessDayOfMonth() const {
    if (day > 7) return false;
    CDate first(*this);
    first.day = 1;
    // Day 1 moved to the month's first business day, compared by int form.
    if (!first.IsBusinessDay()) first.NextBusinessDay();
    return first.ToInt() == ToInt();
}

int CDate::GetLastBusinessDay() const {
    CDate last(*this);
    last.day = GetDaysInMonth();
    if (!last.IsBusinessDay()) last.PrevBusinessDay();
    return last.day;
}

bool CDate::IsBusinessFriday() const {
    return GetWeekday() == 5 && IsBusinessDay();
}

CDate& CDate::NextBusinessFriday() {
    do {
        NextDay();
    } while (!IsEmpty() && !IsBusinessFriday());
    return *this;
}

int CDate::GetBusinessDayBeforeSecondFriday() const {
    if (month < 1 || month > 12 || month % 3 != 0) return 0;
    CDate date(*this);
    date.day = 1;
    // The first Friday is day 1-7, so adding 7 gives the second, and PrevBusinessDay the business
    // day before: March 2024 starts on a Friday, the second is the 8th, the result 7.
    while (date.GetWeekday() != 5)
        date.NextDay();
    date.day += 7;
    return date.PrevBusinessDay().day;
}

bool CDate::IsBusinessDayBeforeSecondFriday() const {
    int target = GetBusinessDayBeforeSecondFriday();
    // Months that are not quarter months give 0 and never match.
    return target != 0 && target == day;
}

bool CDate::IsFixedHoliday() const {
    // Month * 100 + day, the same every year: 1123 is November 23.
    static constexpr int kFixed[] = {101, 115, 211, 320,  429,  503,  504, 505,
                                     720, 915, 923, 1010, 1103, 1123, 1223};
    const int monthDay = month * 100 + day;
    return std::find(std::begin(kFixed), std::end(kFixed), monthDay) != std::end(kFixed);
}

bool CDate::IsSimpleSubstituteHoliday() const {
    int weekday = GetWeekday();
    // The day before must be a weekend day and this one Monday to Friday, leaving only Mondays
    // after a fixed holiday on Sunday or Saturday.
    if (weekday < 1 || weekday > 5 || IsFixedHoliday()) return false;
    CDate before = MinusDays(1);
    if (!before.IsWeekend()) return false;
    if (before.IsFixedHoliday()) return true;
    CDate twoBefore = MinusDays(2);
    return twoBefore.IsWeekend() && twoBefore.IsFixedHoliday();
}

CDate CDate::NextSimpleBusinessDay() const {
    CDate date(*this);
    do {
        // Steps at least one day, skipping weekends, fixed holidays and those Mondays.
        date.NextDay();
    } while (date.IsWeekend() || date.IsFixedHoliday() || date.IsSimpleSubstituteHoliday());
    return date;
}
