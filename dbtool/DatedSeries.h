// One entry per date, in date order: the rule of every per-brand price and
// margin file, kept by the savers and the readers whatever series they meet.
#pragma once

#include <algorithm>
#include <cstddef>

// True when the dates strictly ascend.
template <class Series> bool HoldsOnePerDate(const Series& series) {
    return std::adjacent_find(series.begin(), series.end(), [](const auto& a, const auto& b) {
               return a.date.ToInt() >= b.date.ToInt();
           }) == series.end();
}

// Sorts by date; of the entries of one date the last in series order stays.
template <class Series> void KeepLastOfEachDate(Series& series) {
    if (HoldsOnePerDate(series)) return;
    std::stable_sort(series.begin(), series.end(),
                     [](const auto& a, const auto& b) { return a.date.ToInt() < b.date.ToInt(); });
    size_t kept = 0;
    for (size_t i = 0; i < series.size(); ++i) {
        if (kept > 0 && series[kept - 1].date.ToInt() == series[i].date.ToInt())
            series[kept - 1] = series[i];
        else
            series[kept++] = series[i];
    }
    series.erase(series.begin() + static_cast<std::ptrdiff_t>(kept), series.end());
}

// The series' own Merge on both sides taken to one entry per date first, so
// that an added entry replaces every stored entry of its date and, of added
// entries of one date (a page met in several windows), the last one wins.
template <class Series> void MergeByDate(Series& stored, Series added) {
    KeepLastOfEachDate(stored);
    KeepLastOfEachDate(added);
    stored.Merge(added);
}
