// Conversions of web records into series.
#include "webdata/WebRecords.h"

int ConvertToChart(const CWebPriceRecords& records, CChart& chart, bool append) {
    // When appending, existing bars stay, and the return counts only the new bars, not the chart's
    // size.
    if (!append) chart.clear();
    int count = 0;
    for (const CWebPriceRecord& r : records) {
        // A skipped record adds nothing to count, so count can be below records.size().
        if (r.date.IsEmpty()) continue;
        CDayRecord bar;
        bar.date = r.date;
        bar.open = r.open;
        bar.high = r.high;
        bar.low = r.low;
        bar.close = r.close;
        bar.volume = r.volume;
        bar.rawClose = 0;
        chart.push_back(bar);
        ++count;
    }
    return count;
}

int ConvertToMargin(const CWebMarginRecords& records, CMargin& margin, bool append) {
    if (!append) margin.clear();
    int count = 0;
    for (const CWebMarginRecord& r : records) {
        // Margin entries follow the same rule: undated ones are skipped and not counted.
        if (r.date.IsEmpty()) continue;
        CMarginRecord entry;
        entry.date = r.date;
        entry.buy = r.buy;
        entry.sell = r.sell;
        margin.push_back(entry);
        ++count;
    }
    return count;
}

void CopyDivideRow(const String& code, const CDivideRow& source, CDivideRow& destination) {
    destination.code = code;
    destination.date = source.date;
    destination.ratio = source.ratio;
}
