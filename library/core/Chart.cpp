// Price series: lookups by date in the three time units, derivation of weekly
// and monthly bars, and the maintenance and freshness operations.
#include "core/Chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/ChartLoader.h"
#include "platform/clock.h"

namespace {

CDate PrevBusinessDayOf(CDate date) {
    date.PrevBusinessDay();
    return date;
}

CDate DateOf(const std::tm& now) {
    CDate date;
    date.year = now.tm_year + 1900;
    date.month = now.tm_mon + 1;
    date.day = now.tm_mday;
    return date;
}

bool FromHalfPastThree(const std::tm& now) {
    return now.tm_hour >= 16 || (now.tm_hour == 15 && now.tm_min >= 30);
}

CDayRecord FlatBar(const CDate& date, double price) {
    CDayRecord bar;
    bar.date = date;
    bar.open = bar.high = bar.low = bar.close = price;
    return bar;
}

bool AllPricesZero(const CDayRecord& bar) {
    return bar.open == 0 && bar.high == 0 && bar.low == 0 && bar.close == 0;
}

void StableSortByDate(CChart& bars) {
    std::stable_sort(bars.begin(), bars.end(), [](const CDayRecord& a, const CDayRecord& b) {
        return a.date.ToInt() < b.date.ToInt();
    });
}

// Weekly and monthly bars are accumulated the same way; only the test for a
// new period differs.
template <typename Result, typename NewPeriod>
std::unique_ptr<Result> Accumulate(const CChart& daily, NewPeriod newPeriod) {
    auto result = std::make_unique<Result>();
    if (daily.empty()) return result;
    auto start = [](const CDayRecord& bar) {
        CDayRecord acc = bar;
        acc.rawClose = bar.close;
        return acc;
    };
    CDayRecord acc = start(daily.front());
    for (size_t i = 1; i < daily.size(); ++i) {
        const CDayRecord& bar = daily[i];
        if (newPeriod(daily[i - 1].date, bar.date)) {
            result->push_back(acc);
            acc = start(bar);
        } else if (acc.open == 0) {
            // A period must not open at 0: start it again from this bar.
            acc = start(bar);
        } else {
            if (bar.high > acc.high) acc.high = bar.high;
            if (bar.low < acc.low) acc.low = bar.low;
            acc.close = bar.close;
            acc.rawClose = bar.close;
            acc.volume += bar.volume;
        }
    }
    if (acc.open != 0) result->push_back(acc);
    return result;
}

// Whether the days from prev to next, both included, contain a Sunday.
bool CrossesSunday(const CDate& prev, const CDate& next) {
    const int weekday = prev.GetWeekday();
    if (weekday == 0) return true;
    const int days = next.DiffDays(prev);
    return days > 0 && weekday >= 0 && weekday + days >= 7;
}

} // namespace

// Whole numbers are printed when a large price reaches 1000 (1234.56 gives "1235"), or when this
// bar's open and close are both whole, whatever `price` itself is.
String CDayRecord::FormatPrice(double price, bool largePrice) const {
    const bool whole = std::floor(open) == open && std::floor(close) == close;
    return FormatText((largePrice && price >= 1000) || whole ? "%.0f" : "%.2f", price);
}

bool CChart::FindIndex(int date, int& index, int mode) const {
    return FindDateIndex(*this, date, index, mode);
}

// Within the bars the stored date is returned. Past the last bar the date is stepped forward from
// the last date once per missing position: with 3 bars, index 4 takes two GetNextDate steps.
CDate CChart::GetDateAt(int index) const {
    const int last = static_cast<int>(size()) - 1;
    if (index <= last) return (*this)[index].date;
    CDate date = back().date;
    // Past the last date there is, every later position is the empty date.
    for (int i = last; i < index && !date.IsEmpty(); ++i)
        date = GetNextDate(date.ToInt());
    return date;
}

CDate CChart::GetNextDate(int date) const {
    CDate d(date);
    if (!d.IsEmpty()) d.NextBusinessDay();
    return d;
}

CDate CChart::GetPrevDate(int date) const {
    CDate d(date);
    if (!d.IsEmpty()) d.PrevBusinessDay();
    return d;
}

String CChart::GetUnitName() const {
    return "日";
}

// The chart is emptied first, so a missing loader or a failed load leaves it empty. Success is a
// loader result of 0 or more.
bool CChart::Load(std::unique_ptr<CChartLoader> loader) {
    clear();
    return loader && loader->Load(*this) >= 0;
}

bool CChart::Save(std::unique_ptr<CChartSaver> saver) {
    return saver && saver->Save(*this) >= 0;
}

CDate CChart::GetFirstDate() const {
    return empty() ? CDate() : front().date;
}

CDate CChart::GetLastDate() const {
    return empty() ? CDate() : back().date;
}

// The pointer points into the vector, so any later insertion or erase may leave it dangling.
CDayRecord* CChart::GetBarAt(const CDate& date, bool atOrBefore) {
    int index = 0;
    if (!FindIndex(date.ToInt(), index, atOrBefore ? kFindAtOrBefore : kFindExact)) return nullptr;
    return &(*this)[index];
}

const CDayRecord* CChart::GetBarAt(const CDate& date, bool atOrBefore) const {
    return const_cast<CChart*>(this)->GetBarAt(date, atOrBefore);
}

// New dates are collected and appended only after the loop, so every FindIndex in the loop
// searches the original sorted bars. Existing dates are overwritten in place. The stable sort
// keeps two new bars of one date in `other`'s order.
void CChart::Merge(const CChart& other) {
    std::vector<CDayRecord> added;
    for (const CDayRecord& bar : other) {
        int index = 0;
        if (FindIndex(bar.date.ToInt(), index, kFindExact))
            (*this)[index] = bar;
        else
            added.push_back(bar);
    }
    insert(end(), added.begin(), added.end());
    StableSortByDate(*this);
}

// A date already present is replaced. A new date is taken only after the last bar, and an earlier
// one returns false with nothing changed.
bool CChart::AddBar(const CDayRecord& bar) {
    int index = 0;
    if (FindIndex(bar.date.ToInt(), index, kFindExact)) {
        (*this)[index] = bar;
        return true;
    }
    if (!empty() && back().date.ToInt() >= bar.date.ToInt()) return false;
    push_back(bar);
    return true;
}

// Both ends are included; `from` after `to` removes nothing.
void CChart::RemoveRange(const CDate& from, const CDate& to) {
    const int first = from.ToInt();
    const int last = to.ToInt();
    std::erase_if(*this, [&](const CDayRecord& bar) {
        const int d = bar.date.ToInt();
        return d >= first && d <= last;
    });
}

// `source` is a copy, so the chart may be passed as its own source. With 10 bars and n = 3 the
// last three remain; n <= 0 empties the chart.
void CChart::CopyLast(CChart source, int n) {
    const size_t count = n <= 0 ? 0 : std::min(source.size(), static_cast<size_t>(n));
    assign(source.end() - static_cast<std::ptrdiff_t>(count), source.end());
}

// Each all-zero bar takes the last nonzero close seen before it. Zero bars before the first priced
// bar stay zero because `carried` is still 0.
void CChart::FillZeroBars() {
    double carried = 0;
    for (CDayRecord& bar : *this) {
        if (AllPricesZero(bar)) {
            if (carried != 0) bar.open = bar.high = bar.low = bar.close = carried;
        } else {
            carried = bar.close;
        }
    }
}

// The bars before the first one whose four prices are all nonzero are removed. When no bar
// qualifies, every bar goes.
void CChart::DropLeadingEmptyBars() {
    auto first = std::find_if(begin(), end(), [](const CDayRecord& bar) {
        return bar.open != 0 && bar.high != 0 && bar.low != 0 && bar.close != 0;
    });
    erase(begin(), first);
}

// `held` fixes the walk to the original bars: flat bars are appended past it, so `(*this)[i - 1]`
// is always an original bar. The loop condition advances the cursor past the bar just reached.
// With bars on Monday and Thursday, Tuesday and Wednesday are added at Monday's close, and the
// sort then puts them in place.
int CChart::FillMissingDays() {
    if (size() < 2 || front().date.IsEmpty()) return 0;
    const size_t held = size();
    int added = 0;
    CDate cursor = front().date;
    // The walk ends with the dates, never wrapping round to the first one.
    for (size_t i = 1; i < held && !cursor.NextBusinessDay().IsEmpty(); ++i) {
        const int target = (*this)[i].date.ToInt();
        while (cursor.ToInt() < target) {
            push_back(FlatBar(cursor, (*this)[i - 1].close));
            ++added;
            if (cursor.NextBusinessDay().IsEmpty()) break;
        }
    }
    StableSortByDate(*this);
    return added;
}

int CChart::ExtendToDate(CDate date) {
    return ExtendToDate(date, platform::clock::LocalNow());
}

// A target of today or later becomes today, and on a business day before 15:00 the previous
// business day. With the last bar on Wednesday and a target of Friday, Thursday and Friday are
// added at the last close.
int CChart::ExtendToDate(CDate date, const std::tm& now) {
    if (empty() || back().date.IsEmpty()) return 0;
    const CDate today = DateOf(now);
    if (date.ToInt() >= today.ToInt()) {
        date = today;
        if (today.IsBusinessDay() && now.tm_hour < 15) date.PrevBusinessDay();
    }
    const double close = back().close;
    int added = 0;
    for (CDate cursor = back().date;;) {
        cursor.NextBusinessDay();
        if (cursor.ToInt() > date.ToInt()) break;
        push_back(FlatBar(cursor, close));
        ++added;
    }
    return added;
}

std::unique_ptr<CWeekChart> CChart::MakeWeekly() const {
    // A new week starts when a Sunday lies between two consecutive daily bars.
    return Accumulate<CWeekChart>(*this, CrossesSunday);
}

std::unique_ptr<CMonthChart> CChart::MakeMonthly() const {
    return Accumulate<CMonthChart>(*this, [](const CDate& prev, const CDate& next) {
        return prev.month != next.month || prev.year != next.year;
    });
}

// FindBusinessDayBreak steps over the date field of each record by the record size. A result below
// size() means some bar is not the business day after the one before it.
bool CChart::FindGap(CDate* missing) const {
    if (size() < 2 || front().date.IsEmpty()) return false;
    // Each bar must be the business day after the one before it.
    return CDate::FindBusinessDayBreak(&front().date, sizeof(CDayRecord), size(), missing) < size();
}

bool CChart::FindMissingDay(CDate from, CDate to, CDate* missing) const {
    return FindMissingDay(from, to, platform::clock::LocalNow(), missing);
}

bool CChart::FindMissingDay(CDate from, CDate to, const std::tm& now, CDate* missing) const {
    if (from.IsEmpty()) return false;
    // With no end given, the latest day expected is today on a business day from 15:00, and
    // otherwise the previous business day.
    if (to.IsEmpty()) {
        to = DateOf(now);
        if (!to.IsBusinessDay() || now.tm_hour < 15) to.PrevBusinessDay();
    }
    if (!from.IsBusinessDay()) from.NextBusinessDay();
    if (to.ToInt() < from.ToInt()) return false;
    int index = 0;
    // The bar for the first expected day must exist; otherwise that day itself is the missing one.
    if (!FindIndex(from.ToInt(), index, kFindExact)) {
        if (missing) *missing = from;
        return true;
    }
    CDate cursor = from;
    for (size_t i = static_cast<size_t>(index); i < size() && cursor.ToInt() <= to.ToInt(); ++i) {
        if ((*this)[i].date.ToInt() != cursor.ToInt()) {
            if (missing) *missing = cursor;
            return true;
        }
        cursor.NextBusinessDay();
    }
    // The bars ran out before `to`, so the next expected day is missing.
    if (cursor.ToInt() <= to.ToInt()) {
        if (missing) *missing = cursor;
        return true;
    }
    return false;
}

// The last n bars must be exactly `date` and the n - 1 business days before it. With n = 3 and a
// Friday, they must be Wednesday, Thursday and Friday.
bool CChart::EndsWithBusinessDays(int date, int n) const {
    if (n <= 0) return true;
    if (size() < static_cast<size_t>(n)) return false;
    CDate expected(date);
    for (int k = 0; k < n; ++k) {
        if ((*this)[size() - 1 - k].date.ToInt() != expected.ToInt()) return false;
        if (expected.IsEmpty()) return false;
        expected.PrevBusinessDay();
    }
    return true;
}

bool CChart::IsUpToDate(int n) const {
    return IsUpToDate(n, platform::clock::LocalNow());
}

bool CChart::IsUpToDate(int n, const std::tm& now) const {
    if (n <= 0) return true;
    const CDate today = DateOf(now);
    // Today's bar is expected only on a business day from 15:30 on; before then the previous
    // business day is the reference.
    const bool today_counts = today.IsBusinessDay() && FromHalfPastThree(now);
    const CDate reference = today_counts ? today : PrevBusinessDayOf(today);
    return EndsWithBusinessDays(reference.ToInt(), n);
}

bool CChart::IsUpToDateWhileTrading(int n) const {
    return IsUpToDateWhileTrading(n, platform::clock::LocalNow());
}

bool CChart::IsUpToDateWhileTrading(int n, const std::tm& now) const {
    if (n <= 0) return true;
    const CDate today = DateOf(now);
    const CDate previous = PrevBusinessDayOf(today);
    // Before 9:00 or on a closed day, the previous business day must end the chart. From 15:30,
    // today must end it.
    if (!today.IsBusinessDay() || now.tm_hour < 9) return EndsWithBusinessDays(previous.ToInt(), n);
    if (FromHalfPastThree(now)) return EndsWithBusinessDays(today.ToInt(), n);
    // During the session today's bar may or may not be there yet.
    return EndsWithBusinessDays(today.ToInt(), n) || EndsWithBusinessDays(previous.ToInt(), n);
}

String CChart::FormatLargeNumber(double value) {
    // 123456789 gives "1.2億" and 12345 gives "1.2万"; below 10000 no unit is added.
    if (value >= 100000000) return FormatText("%.1f%s", value / 100000000, "億");
    if (value >= 10000) return FormatText("%.1f%s", value / 10000, "万");
    return FormatText("%.1f%s", value, "");
}

// Each bar is printed with its date as the integer of ToInt. The count of bars printed is
// returned.
int CChart::Dump() const {
    for (const CDayRecord& bar : *this) {
        const String line =
            FormatText("[日付:%u][始値:%.2f][高値:%.2f][安値:%.2f][終値:%.2f][出来高:%.0f]\n",
                       static_cast<unsigned>(bar.date.ToInt()), bar.open, bar.high, bar.low,
                       bar.close, bar.volume);
        std::fputs(line.c_str(), stdout);
    }
    return static_cast<int>(size());
}

namespace {

// The lookup date of a week: the first business day after the Sunday that
// starts it. Empty or out-of-range dates are looked up as they are.
int WeekLookupDate(int date) {
    // Any day of a week maps to that week's first business day: a Wednesday steps back to its
    // Sunday, then forward. Weekly bars carry the date of their first daily bar, so that is the
    // date that matches.
    CDate d(date);
    if (d.IsEmpty() || d.GetWeekday() < 0) return date;
    while (d.GetWeekday() != 0)
        d.PrevDay();
    d.NextBusinessDay();
    return d.ToInt();
}

// The lookup date of a month: its first business day.
int MonthLookupDate(int date) {
    CDate d(date);
    if (d.IsEmpty()) return date;
    // Stepping back to the previous month's last day lets NextBusinessDay land on the 1st itself
    // when it is a business day.
    d.day = 1;
    d.PrevDay();
    d.NextBusinessDay();
    return d.ToInt();
}

} // namespace

bool CWeekChart::FindIndex(int date, int& index, int mode) const {
    return FindDateIndex(*this, WeekLookupDate(date), index, mode);
}

CDate CWeekChart::GetNextDate(int date) const {
    CDate d(date);
    // The empty date stays empty instead of being stepped.
    if (!d.IsEmpty()) d.FirstBusinessDayOfNextWeek();
    return d;
}

CDate CWeekChart::GetPrevDate(int date) const {
    CDate d(date);
    if (!d.IsEmpty()) d.FirstBusinessDayOfPrevWeek();
    return d;
}

String CWeekChart::GetUnitName() const {
    return "週";
}

bool CMonthChart::FindIndex(int date, int& index, int mode) const {
    return FindDateIndex(*this, MonthLookupDate(date), index, mode);
}

CDate CMonthChart::GetNextDate(int date) const {
    CDate d(date);
    // The empty date stays empty; any other date moves to the first business day of the next
    // month.
    if (!d.IsEmpty()) d.FirstBusinessDayOfNextMonth();
    return d;
}

CDate CMonthChart::GetPrevDate(int date) const {
    CDate d(date);
    if (!d.IsEmpty()) d.FirstBusinessDayOfPrevMonth();
    return d;
}

String CMonthChart::GetUnitName() const {
    return "月";
}
