// The one date lookup shared by every dated sequence (price bars, margin
// balances, splits), so that all of them answer the three modes alike.
#pragma once

#include <vector>

// Modes of the date lookups.
enum FindMode { kFindExact = 0, kFindAtOrAfter = 1, kFindAtOrBefore = 2 };

// Binary search of a sequence ascending by `date` (a CDate) for the
// yyyymmdd value d; the index found goes to `index`.
template <typename Record, typename Allocator>
bool FindDateIndex(const std::vector<Record, Allocator>& records, int d, int& index, int mode) {
    if (records.empty()) return false;
    if (d > records.back().date.ToInt()) {
        if (mode != kFindAtOrBefore) return false;
        index = static_cast<int>(records.size()) - 1;
        return true;
    }
    if (d < records.front().date.ToInt()) {
        if (mode != kFindAtOrAfter) return false;
        index = 0;
        return true;
    }
    int lo = 0;
    // hi starts one past the end; mid never reaches it because the last
    // date is not before d.
    int hi = static_cast<int>(records.size());
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int at = records[mid].date.ToInt();
        if (at == d) {
            index = mid;
            return true;
        }
        if (at > d)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    if (mode == kFindAtOrAfter) {
        index = hi + 1;
        return true;
    }
    if (mode == kFindAtOrBefore) {
        index = lo - 1;
        return true;
    }
    return false;
}
