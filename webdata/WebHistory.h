// The history dispatcher: picks the page reader that serves a code's daily
// prices (stocks, indexes and currencies, the index future and the Dow) and
// hands every answer back as history records.
#pragma once

#include "webdata/WebExchange.h"
#include "webdata/WebFutures.h"
#include "webdata/WebRecords.h"
#include "webdata/WebStock.h"

class CWebHistory {
public:
    CWebHistory() = default;
    virtual ~CWebHistory() = default;

    void SetSites(const CWebSites& sites);
    void SetClock(const CWebClock& clock);

    // One page of history from the cursor; the reader moves the cursor.
    virtual int GetHistory(int& cursor, int lastDate, const String& code,
                           CWebHistoryRecords& records, bool& needsAdjustment);
    // The latest record of the code at the index, or of a batch of stock
    // codes up to the next pseudo-brand; the index moves past them.
    virtual int GetLast(int& index, const StringList& codes, CWebHistoryRecords& records);
    // A job of the database tool begins (CWebStock::BeginJob).
    void BeginJob() { m_stock.BeginJob(); }

    CWebStock& Stock() { return m_stock; }
    CWebExchange& Exchange() { return m_exchange; }
    CWebFutures& Futures() { return m_futures; }

private:
    CWebStock m_stock;
    CWebExchange m_exchange;
    CWebFutures m_futures;
};
