// Margin balances: lookups by date, merging of new balances and range removal.
#include "core/Margin.h"

#include <algorithm>
#include <cstdio>

#include "core/ChartLoader.h"
#include "core/String.h"

bool CMargin::Load(std::unique_ptr<CMarginLoader> loader) {
    clear();
    // A null loader leaves the series empty and returns false, because clear() has already run.
    return loader && loader->Load(*this) >= 0;
}

bool CMargin::Save(std::unique_ptr<CMarginSaver> saver) {
    return saver && saver->Save(*this) >= 0;
}

bool CMargin::FindIndex(int date, int& index, int mode) const {
    return FindDateIndex(*this, date, index, mode);
}

CDate CMargin::GetFirstDate() const {
    return empty() ? CDate() : front().date;
}

CDate CMargin::GetLastDate() const {
    return empty() ? CDate() : back().date;
}

CDate CMargin::GetDateAt(int index) const {
    if (index < 0 || index >= static_cast<int>(size())) return CDate();
    return (*this)[index].date;
}

void CMargin::Merge(const CMargin& other) {
    std::vector<CMarginRecord> added;
    // Dates outside the current first-to-last span cannot match an entry, so they skip the search.
    // The !empty() test keeps the dates of an empty series out of play.
    const int first = GetFirstDate().ToInt();
    const int last = GetLastDate().ToInt();
    for (const CMarginRecord& entry : other) {
        const int d = entry.date.ToInt();
        int index = 0;
        // An entry whose date already exists replaces that entry in place. Every other entry is
        // appended below.
        if (!empty() && d >= first && d <= last && FindIndex(d, index, kFindExact))
            (*this)[index] = entry;
        else
            added.push_back(entry);
    }
    insert(end(), added.begin(), added.end());
    // Appended entries may fall before or between existing ones, so the whole vector is re-sorted.
    // stable_sort keeps entries of equal date in their current order.
    std::stable_sort(begin(), end(), [](const CMarginRecord& a, const CMarginRecord& b) {
        return a.date.ToInt() < b.date.ToInt();
    });
}

void CMargin::RemoveRange(const CDate& from, const CDate& to) {
    const int first = from.ToInt();
    const int last = to.ToInt();
    // Both ends are inclusive, and a from later than to removes nothing.
    std::erase_if(*this, [&](const CMarginRecord& entry) {
        const int d = entry.date.ToInt();
        return d >= first && d <= last;
    });
}

bool CMargin::FindGap(CDate*) const {
    return false;
}

int CMargin::Dump() const {
    for (const CMarginRecord& entry : *this) {
        const String line = FormatText("[日付:%d][買残:%.0f][売残:%.0f]\n", entry.date.ToInt(),
                                       entry.buy, entry.sell);
        std::fputs(line.c_str(), stdout);
    }
    // The number of lines printed, one per entry.
    return static_cast<int>(size());
}
