// The check of the readers whose pages show a fixed stretch of recent days
// whatever period is asked: a period older than every row of the page is
// reported, not taken for a period without data.
#pragma once

// True when the rows hold a dated row and every dated row lies after the date.
template <class Rows, class DateOf>
bool AllRowsAfter(const Rows& rows, int lastDate, DateOf dateOf) {
    bool anyDated = false;
    for (const auto& r : rows) {
        int date = dateOf(r);
        if (date == 0) continue;
        if (date <= lastDate) return false;
        anyDated = true;
    }
    return anyDated;
}
