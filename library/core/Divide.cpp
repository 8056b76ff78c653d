// Stock splits and the adjustment of price and margin series for them.
#include "core/Divide.h"

#include <algorithm>
#include <cstdio>

#include "core/Chart.h"
#include "core/Margin.h"
#include "core/String.h"

namespace {

// A ratio that is not positive would turn prices into infinities; such a
// row is no split at all.
bool Counts(const CDivideRecord& split, int today) {
    return split.ratio > 0 && split.date.ToInt() <= today;
}

// Walks the records from the last to the first and hands each one its split
// factor: the product of the ratios of the splits dated after it and not
// after today.
template <typename Records, typename Apply>
void WithFactors(const CDivide& splits, Records& records, Apply apply) {
    if (records.empty() || splits.empty()) return;
    const int today = CDate::Today().ToInt();
    CDate after = records.back().date;
    int first = 0;
    // No split can follow a record on the last date there is.
    if (after.NextDay().IsEmpty() || !splits.FindIndex(after.ToInt(), first, kFindAtOrAfter))
        first = static_cast<int>(splits.size());
    double factor = 1;
    for (size_t i = first; i < splits.size() && splits[i].date.ToInt() <= today; ++i)
        if (Counts(splits[i], today)) factor *= splits[i].ratio;
    int uncounted = first - 1;
    for (auto record = records.rbegin(); record != records.rend(); ++record) {
        const int d = record->date.ToInt();
        for (; uncounted >= 0 && splits[uncounted].date.ToInt() > d; --uncounted)
            if (Counts(splits[uncounted], today)) factor *= splits[uncounted].ratio;
        if (factor != 1) apply(*record, factor);
    }
}

} // namespace

bool CDivide::Load(std::unique_ptr<CDivideLoader> loader) {
    clear();
    return loader && loader->Load(*this) >= 0;
}

bool CDivide::Save(std::unique_ptr<CDivideSaver> saver) {
    return saver && saver->Save(*this) >= 0;
}

void CDivide::SortByDate() {
    std::stable_sort(begin(), end(), [](const CDivideRecord& a, const CDivideRecord& b) {
        return a.date.ToInt() < b.date.ToInt();
    });
}

bool CDivide::FindIndex(int date, int& index, int mode) const {
    return FindDateIndex(*this, date, index, mode);
}

void CDivide::Dump() const {
    for (const CDivideRecord& split : *this) {
        const String line = FormatText("[日付:%d][分割比:%.2f]\n", split.date.ToInt(), split.ratio);
        std::fputs(line.c_str(), stdout);
    }
}

void CDivide::AdjustChart(CChart& chart, bool reverse) const {
    WithFactors(*this, chart, [reverse](CDayRecord& bar, double f) {
        for (double* price : {&bar.open, &bar.high, &bar.low, &bar.close})
            *price = reverse ? *price * f : *price / f;
        bar.volume = reverse ? bar.volume / f : bar.volume * f;
    });
}

void CDivide::AdjustMargin(CMargin& margin, bool reverse) const {
    WithFactors(*this, margin, [reverse](CMarginRecord& entry, double f) {
        entry.buy = reverse ? entry.buy / f : entry.buy * f;
        entry.sell = reverse ? entry.sell / f : entry.sell * f;
    });
}
