// The rows of the stock database's four tables as plain records, apart from
// the database class so that brand and series code can hold them.
#pragma once

#include "core/Date.h"
#include "core/String.h"

// A row of "銘柄". The field order differs from the table's column order.
struct CBrandRecord {
    String code;
    int category = 0; // 0 none, 1 stock, 2 ETF, 3 index, 4 currency, 5 future, 6 REIT
    String market;
    String business;
    String name;
    int tradeUnit = 0;
    int lending = 0; // 0 none, 1 margin trading, 2 loanable
    double sharesIssued = 0;
    double dividend = 0;
    double eps = 0;
    double bps = 0;
};

// A row of "分割": from `date` on, one old share counts as `ratio` new shares.
struct CDivideRow {
    String code;
    CDate date;
    double ratio = 0;
};

// A row of "信用残".
struct CMarginRow {
    String code;
    CDate date;
    double buy = 0;
    double sell = 0;
};

// A row of "時系列".
struct CPriceRow {
    String code;
    CDate date;
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    double volume = 0;
};
