// The reader of outside pages about single stocks: brand data, splits, the
// market's stock list, daily history, the latest price and margin balances.
// Each operation fetches one page and walks its tokens once.
#pragma once

#include "core/DBRows.h"
#include "core/String.h"
#include "webdata/HttpClient.h"
#include "webdata/WebRecords.h"
#include "webdata/WebSites.h"

#include <ctime>
#include <vector>

// Result codes of the page readers beside the HTTP client's own.
enum : int {
    kWebPageNotRecognised = -10000,
    kWebNotPseudoBrand = -10001,
    kWebAttachFailed = -10002,
    // A pseudo-brand without a quote page address: the cause of the
    // address failure of its QuoteURL_ key (AddressFailure), which names it.
    kWebNoQuoteAddress = -10004,
    kWebRejectedMarket = -10033,
};

class CWebStock {
public:
    CWebStock();
    virtual ~CWebStock() = default;

    void SetSites(const CWebSites& sites) {
        m_sites = sites;
        m_client.caFile = sites.caFile;
    }
    void SetClock(CWebClock clock) { m_clock = std::move(clock); }
    CHttpClient& GetClient() { return m_client; }

    int GetBrand(String code, CBrandRecord& record);
    int GetBrandList(int page, StringList& codes);
    int GetDivide(String code, std::vector<CDivideRow>& rows);
    int GetHistory(int& cursor, int lastDate, String code, CWebPriceRecords& records,
                   bool& needsAdjustment);
    int GetLast(int& index, const StringList& codes, CWebPriceRecords& records);
    // A job of the database tool begins: a broker that stalled, could not
    // be reached or was not trusted in an earlier job is asked again. Within a job it is not:
    // the latest prices come from the second quote site directly.
    void BeginJob() { m_brokerDown = false; }
    int GetMargin(int& cursor, int lastDate, String code, CWebMarginRecords& records);

    static String GetErrorText(int code);

    // Parsers over a downloaded page; false when the page is not recognised.
    static bool ParseBrandMainTab(CBuffer& page, CBrandRecord& record);
    static bool ParseBrandPriceBoard(CBuffer& page, CBrandRecord& record);
    // Sets category, business and market; false when the market is rejected.
    static bool NormalizeBrandRecord(CBrandRecord& record);
    static bool ParseBrandList(CBuffer& page, StringList& codes);
    static bool ParseDivide(CBuffer& page, std::vector<CDivideRow>& rows);
    static bool ParseHistory(CBuffer& page, const String& code, CWebPriceRecords& rows);
    static bool ParseMargin(CBuffer& page, CWebMarginRecords& rows);
    static bool ParseBrokerQuote(CBuffer& page, const CDate& date, CWebPriceRecords& records);
    static bool ParseQuoteSite(CBuffer& page, const CDate& date, CWebPriceRecords& records);

    // Rows of the page (newest first) dated from `from` on, taken one per
    // calendar day up to `to`, or up to the last finished session when that
    // is earlier.
    static void SelectHistoryWindow(int from, int to, const CWebPriceRecords& work,
                                    CWebPriceRecords& out, const std::tm& now);
    // Today, yesterday before 9:00, then back to a business day.
    static CDate LatestPriceDate(const std::tm& now);

    // Posts to the broker are spaced this far apart after a success.
    static constexpr int kBrokerSpacingMs = 300;

private:
    int Fetch(const String& url, CBufferString& page);
    int GetLastFromBroker(int& index, const StringList& codes, CWebPriceRecords& records);
    int GetLastFromQuoteSite(int& index, const StringList& codes, CWebPriceRecords& records);

    CHttpClient m_client;
    CWebSites m_sites;
    CWebClock m_clock;
    bool m_brokerDown = false;
};
