// The reader of index and exchange-rate pages: about three months of daily
// history, and the current quote, of the pseudo-brands 1001-1003 and the
// currency pairs.
#pragma once

#include "core/Date.h"
#include "core/String.h"
#include "webdata/HttpClient.h"
#include "webdata/WebSites.h"

#include <ctime>
#include <vector>

struct CWebExchangeRow {
    CDate date;
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    double volume = 0; // 0 where the page has no volume
};

using CWebExchangeRows = std::vector<CWebExchangeRow>;

class CWebExchange {
public:
    CWebExchange();
    virtual ~CWebExchange() = default;

    void SetSites(const CWebSites& sites) {
        m_sites = sites;
        m_client.caFile = sites.caFile;
    }
    void SetClock(CWebClock clock) { m_clock = std::move(clock); }
    CHttpClient& GetClient() { return m_client; }

    int GetHistory(int& cursor, int lastDate, const String& code, CWebExchangeRows& rows,
                   bool* needsAdjustment = nullptr);
    int GetLast(const String& code, CWebExchangeRow& row);

    // Rows as the page lists them, newest first; false when the page ends
    // inside a row. hasTable tells whether the page opened a table, a table
    // body or a row at all.
    static bool ParseHistoryTable(CBuffer& page, bool withVolume, CWebExchangeRows& rows,
                                  bool* hasTable = nullptr);
    static bool ParseQuote(CBuffer& page, CWebExchangeRow& row);
    // Today, yesterday before 9:00, then back over weekends (currencies) or
    // over every day the exchange is closed (indexes).
    static CDate QuoteDate(const std::tm& now, bool currency);

private:
    // The address of the code's HistoryURL_ setting when it gives one, else
    // the index data site's history table of a code of stock form, else the
    // table's own page. Empty when the code has no history page, or its page
    // would be on the index data site and that has no host.
    String HistoryUrl(const String& code) const;
    // The address of the code's QuoteURL_ setting when it gives one, else
    // the table's own page; empty when neither gives one.
    static String QuoteUrl(const String& code);
    // The result for a pseudo-brand without a page address: the index data
    // site's host setting when it is empty or no host (its pages are
    // addressed on it), else `otherwise`.
    int NoPage(const String& code, int otherwise) const;
    // A failed fetch's or read's result for the code's page under the key.
    int Failed(const char* key, const String& code, int result) const;

    CHttpClient m_client;
    CWebSites m_sites;
    CWebClock m_clock;
};
