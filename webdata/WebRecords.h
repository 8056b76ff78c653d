// The records that cross from the web sources to the table editors: a daily
// bar, a bar of the history dispatcher, a weekly margin balance.
#pragma once

#include "core/Date.h"
#include "core/String.h"

struct CWebPriceRecord {
    String code;
    String name; // where a stock page gives one; empty from the archive
    CDate date;
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    double volume = 0;
    double adjClose = 0; // adjusted for later splits where a page gives one
};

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

struct CWebMarginRecord {
    CDate date;
    double buy = 0;
    double sell = 0;
};
