// CBusinessYears: business days counted by whole years, so that a count over
// thousands of years costs no more than one over a few months.
#pragma once

#include "core/Date.h"

#include <vector>

class CBusinessYears {
public:
    // Built on first use (a few milliseconds), then read-only and thread-safe.
    static const CBusinessYears& Get();

    // Business days from the first date (January 1 of CDate::kFirstYear)
    // through the date, which must be a real calendar day.
    long long Through(const CDate& date) const;

private:
    CBusinessYears();

    // Business days of the years from the first one up to the year, exclusive.
    long long Before(int year) const;
    // Business days of the years [first year of the cycle, year) extended
    // over whole cycles in either direction.
    static long long CycleSum(const std::vector<long long>& prefix, int firstYear, int year);

    std::vector<long long> low_;  // prefix sums over one cycle of years before year 0
    std::vector<long long> mid_;  // prefix sums over the years counted one by one
    std::vector<long long> high_; // prefix sums over one cycle of the years after them
};
