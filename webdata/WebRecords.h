// The records that cross from the web readers to the database tool, and the
// functions that turn them into the series types of the market data core.
#pragma once

#include "core/Chart.h"
#include "core/DBRows.h"
#include "core/Date.h"
#include "core/Margin.h"
#include "core/String.h"

#include <vector>

// One daily bar as the facade delivers it.
struct CWebPriceRecord {
    String code;
    String name; // where a page gives one; empty from the facade
    CDate date;
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    double volume = 0;
    double adjClose = 0; // equal to close from the facade
};

// One daily bar as the history dispatcher delivers it.
struct CWebHistoryRecord {
    String code;
    CDate date;
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    double volume = 0;
    double adjClose = 0;
};

// One weekly margin balance.
struct CWebMarginRecord {
    CDate date;
    double buy = 0;
    double sell = 0;
};

using CWebPriceRecords = std::vector<CWebPriceRecord>;
using CWebHistoryRecords = std::vector<CWebHistoryRecord>;
using CWebMarginRecords = std::vector<CWebMarginRecord>;

// Unless appending, empties the series first; one bar per record with 0 as
// the unadjusted close. Records without a date are left out, so no bar
// dated 0 reaches a price file. Returns the number of bars appended.
int ConvertToChart(const CWebPriceRecords& records, CChart& chart, bool append);
// The same for margin balances.
int ConvertToMargin(const CWebMarginRecords& records, CMargin& margin, bool append);
// destination = (code, the source's date, the source's ratio).
void CopyDivideRow(const String& code, const CDivideRow& source, CDivideRow& destination);
