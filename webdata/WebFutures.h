// The reader of the pages of the index future (1051) and the Dow average
// (1004): daily history and the latest row of each.
#pragma once

#include "core/Date.h"
#include "webdata/HttpClient.h"
#include "webdata/WebSites.h"

#include <ctime>
#include <vector>

struct CWebFuturesRecord {
    int date = 0; // yyyymmdd
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
};

using CWebFuturesRecords = std::vector<CWebFuturesRecord>;

class CWebFutures {
public:
    CWebFutures();
    virtual ~CWebFutures() = default;

    void SetSites(const CWebSites& sites) {
        m_sites = sites;
        m_client.caFile = sites.caFile;
    }
    void SetClock(CWebClock clock) { m_clock = std::move(clock); }
    CHttpClient& GetClient() { return m_client; }

    int GetFuturesHistory(int& cursor, int lastDate, CWebFuturesRecords& rows);
    int GetDowHistory(int& cursor, int lastDate, CWebFuturesRecords& rows);
    int GetFuturesLast(CWebFuturesRecord& row);
    int GetDowLast(CWebFuturesRecord& row);

    // secondGroup picks the last four of the eight value cells of a row.
    // Rows come out oldest first, limited to [from, to].
    static bool ParseFuturesTable(CBuffer& page, int from, int to, bool secondGroup,
                                  CWebFuturesRecords& rows);
    static bool ParseDowHistory(CBuffer& page, CWebFuturesRecords& rows);
    static bool ParseFuturesQuote(CBuffer& page, int date, CWebFuturesRecord& row);
    // 0, -10000 (page ended early) or -10002 (no cursor on the page).
    static int ParseDowQuote(CBuffer& page, const std::tm& now, CWebFuturesRecord& row);

    // The session of a business day counts from 8:45.
    static CDate FuturesQuoteDate(const std::tm& now);
    // Yesterday before 22:00, then back over weekends.
    static CDate DowQuoteDate(const std::tm& now);

private:
    CHttpClient m_client;
    CWebSites m_sites;
    CWebClock m_clock;
};
