// Whole-year business-day counts. A year's count is the sum of four stretches
// whose closings depend only on the weekdays they start on, the leap day and
// the equinox days, so each stretch is walked once per distinct key.
#include "core/BusinessYears.h"

#include "core/FloorDiv.h"

#include <array>
#include <map>

namespace {

// Years 0 to 4999 are counted one by one: the exchange's rules change within
// them, the weekday formula turns at year 0, and the equinox days fall inside
// March and September there (from about year 550 to 4930). Before and after,
// nothing of that changes, so the counts repeat with the weekday formula's
// period of 400 years.
constexpr int kMidFirst = 0;
constexpr int kMidEnd = 5000;
constexpr int kCycle = 400;
// The years whose rules differ from one another; outside them a year's rules
// are those of every year on the same side.
constexpr int kRulesFirst = 1900;
constexpr int kRulesLast = 2200;

CDate Day(int year, int month, int day) {
    CDate date;
    date.year = year;
    date.month = month;
    date.day = day;
    return date;
}

// Business days from the first date through the last, both in one year.
int Walk(CDate date, const CDate& last) {
    int count = 0;
    for (;; date.NextDay()) {
        count += date.IsBusinessDay();
        if (date.month == last.month && date.day == last.day) return count;
    }
}

int InMonth(int day) {
    return day >= 1 && day <= 31 ? day : 0;
}

// A year's count from four stretches. No closing rule looks across their
// edges: the days just before March 1, April 4, September 1 and October 4
// and just after their ends are never holidays. January and February hang on
// their weekdays and the leap day; the rest of the year on March's weekdays;
// the stretches around the equinoxes also on the equinox day.
class YearCounter {
public:
    int Count(int year) {
        if (year >= kRulesFirst && year <= kRulesLast)
            return Walk(Day(year, 1, 1), Day(year, 12, 31));
        const int side = year > kRulesLast;
        const int january = Day(year, 1, 1).GetWeekday();
        const int march = Day(year, 3, 1).GetWeekday();
        const int leap = CDate::IsLeapYear(year);
        const int vernal = InMonth(CDate::GetVernalEquinoxDay(year));
        const int autumn = InMonth(CDate::GetAutumnEquinoxDay(year));
        return Stretch({0, side, january, leap},
                       [&] {
                           return Walk(Day(year, 1, 1), Day(year, 2, CDate::DaysInMonth(2, year)));
                       }) +
               Stretch({1, side, march, 0},
                       [&] {
                           return Walk(Day(year, 4, 4), Day(year, 8, 31)) +
                                  Walk(Day(year, 10, 4), Day(year, 12, 31));
                       }) +
               Stretch({2, side, march, vernal},
                       [&] { return Walk(Day(year, 3, 1), Day(year, 4, 3)); }) +
               Stretch({3, side, march, autumn},
                       [&] { return Walk(Day(year, 9, 1), Day(year, 10, 3)); });
    }

    // Prefix sums of the years [first, first + n).
    std::vector<long long> Prefix(int first, int n) {
        std::vector<long long> prefix{0};
        for (int i = 0; i < n; ++i)
            prefix.push_back(prefix.back() + Count(first + i));
        return prefix;
    }

private:
    template <typename WalkStretch> int Stretch(const std::array<int, 4>& key, WalkStretch walk) {
        auto [at, added] = counts_.try_emplace(key, 0);
        if (added) at->second = walk();
        return at->second;
    }

    std::map<std::array<int, 4>, int> counts_;
};

} // namespace

const CBusinessYears& CBusinessYears::Get() {
    static const CBusinessYears years;
    return years;
}

CBusinessYears::CBusinessYears() {
    YearCounter counter;
    low_ = counter.Prefix(kMidFirst - kCycle, kCycle);
    mid_ = counter.Prefix(kMidFirst, kMidEnd - kMidFirst);
    high_ = counter.Prefix(kMidEnd, kCycle);
}

long long CBusinessYears::CycleSum(const std::vector<long long>& prefix, int firstYear, int year) {
    const long long cycles = FloorDiv(year - firstYear, kCycle);
    return cycles * prefix.back() + prefix[year - firstYear - cycles * kCycle];
}

long long CBusinessYears::Before(int year) const {
    const int lowFirst = kMidFirst - kCycle;
    if (year <= kMidFirst)
        return CycleSum(low_, lowFirst, year) - CycleSum(low_, lowFirst, CDate::kFirstYear);
    const long long low =
        CycleSum(low_, lowFirst, kMidFirst) - CycleSum(low_, lowFirst, CDate::kFirstYear);
    if (year <= kMidEnd) return low + mid_[year - kMidFirst];
    return low + mid_.back() + CycleSum(high_, kMidEnd, year) - CycleSum(high_, kMidEnd, kMidEnd);
}

long long CBusinessYears::Through(const CDate& date) const {
    const int year = date.year;
    // The nearer end of the year is walked: at most half a year of days.
    if (date.GetDayOfYear() < 183) return Before(year) + Walk(Day(year, 1, 1), date);
    if (date.month == 12 && date.day == 31) return Before(year + 1);
    CDate next(date);
    return Before(year + 1) - Walk(next.NextDay(), Day(year, 12, 31));
}
