// The stock page reader's series: daily history in windows of 25 days, the
// latest price from the broker's search form or a second quote site, and
// weekly margin balances.
#include "webdata/WebStock.h"

#include "core/PrivateBrand.h"
#include "webdata/PageWalker.h"
#include "webdata/WebText.h"

#include "platform/clock.h"

#include <utility>

namespace {

// The end of the last successful broker search, shared by every reader of
// the process; only one job runs at a time.
long long g_lastBrokerSearch = 0;
bool g_hasBrokerSearch = false;

void WaitForBrokerSpacing() {
    if (!g_hasBrokerSearch) return;
    while (platform::clock::SteadyMilliseconds() - g_lastBrokerSearch < CWebStock::kBrokerSpacingMs)
        platform::clock::SleepMilliseconds(1);
}

} // namespace

CDate CWebStock::LatestPriceDate(const std::tm& now) {
    CDate date = DateOf(now);
    if (now.tm_hour < 9) date.PrevDay();
    while (!date.IsBusinessDay())
        date.PrevDay();
    return date;
}

int CWebStock::GetHistory(int& cursor, int lastDate, String code, CWebPriceRecords& records,
                          bool& needsAdjustment) {
    CDate from(cursor);
    CDate to(lastDate);
    if (to.DiffDays(from) > 24) to = from.PlusDays(24);
    if (const int noHost = m_sites.NoHost(&CWebSites::quotePortal)) return noHost;
    CBufferString page;
    int result =
        Fetch(FormatText("https://%s/quote/%s/history?from=%d&to=%d&timeFrame=d&page=1",
                         m_sites.quotePortal.c_str(), code.c_str(), from.ToInt(), to.ToInt()),
              page);
    if (result < 0) return m_sites.Named(&CWebSites::quotePortal, result);
    CWebPriceRecords work;
    if (!ParseHistory(page, code, work)) return kWebPageNotRecognised;
    SelectHistoryWindow(from.ToInt(), to.ToInt(), work, records, m_clock());
    cursor = to.PlusDays(1).ToInt();
    needsAdjustment = false;
    return 0;
}

bool CWebStock::ParseHistory(CBuffer& page, const String& code, CWebPriceRecords& rows) {
    rows.clear();
    CPageWalker w;
    if (!w.Attach(page)) return false;
    if (!w.WaitTextContains("調整後終値*")) return true; // no table: no rows
    while (w.Next()) {
        if (w.IsTag(CHtmlTokenizer::TagClose, "TABLE")) return true;
        if (!w.IsTag(CHtmlTokenizer::TagOpen, "TR")) continue;
        CWebPriceRecord r;
        r.code = code;
        double* figures[] = {&r.open, &r.high, &r.low, &r.close, &r.volume, &r.adjClose};
        if (!w.NextText()) return false;
        r.date.Parse(w.Converted().c_str());
        for (double* figure : figures) {
            if (!w.NextText()) return false;
            *figure = ParseWebNumber(w.Raw());
            if (r.open == 0) break; // a notice row, not a trading day
        }
        while (!w.IsTag(CHtmlTokenizer::TagClose, "TR"))
            if (!w.Next()) return false;
        if (r.open != 0) rows.push_back(r);
    }
    return false;
}

void CWebStock::SelectHistoryWindow(int from, int to, const CWebPriceRecords& work,
                                    CWebPriceRecords& out, const std::tm& now) {
    CDate last = DateOf(now);
    if (now.tm_hour < 15) last.PrevDay();
    if (to < last.ToInt()) last = CDate(to);
    out.clear();
    // A page may list more than the window: its rows before the window are
    // other windows' days, and taken here they would stand in for this one's.
    int position = static_cast<int>(work.size()) - 1;
    while (position >= 0 && work[position].date.ToInt() < from)
        --position;
    for (CDate d(from); !d.IsEmpty() && d.ToInt() <= last.ToInt(); d.NextDay()) {
        if (position >= 0 && work[position].date.ToInt() <= d.ToInt()) {
            out.push_back(work[position]);
            --position;
        }
    }
}

int CWebStock::GetLast(int& index, const StringList& codes, CWebPriceRecords& records) {
    if (codes.empty() || index < 0 || index >= static_cast<int>(codes.size())) {
        records.clear();
        ++index;
        return 0;
    }
    // A broker setting that is no host, and a user name and password that
    // the broker refused, are told: the second quote site does not stand in
    // for a broker setting that must be mended.
    if (m_sites.NotAHost(&CWebSites::broker)) return m_sites.NoHost(&CWebSites::broker);
    if (!m_brokerDown) {
        const int result = GetLastFromBroker(index, codes, records);
        if (result == 0) return 0;
        if (result == CHttpClient::kPasswordRefused)
            return m_sites.Named(&CWebSites::broker, result);
        // A broker that took the search and never answered, could not be
        // reached, or whose certificate is not trusted, would cost that wait
        // or handshake again for every brand.
        m_brokerDown = result == CHttpClient::kStalled || result == CHttpClient::kTooSlow ||
                       result == CHttpClient::kConnectFailed ||
                       result == CHttpClient::kCertificateFailed;
    }
    return GetLastFromQuoteSite(index, codes, records);
}

int CWebStock::GetLastFromBroker(int& index, const StringList& codes, CWebPriceRecords& records) {
    if (const int noHost = m_sites.NoHost(&CWebSites::broker)) return noHost;
    WaitForBrokerSpacing();
    CHttpClient::CCGIParams form;
    form.Add("ipm_product_code", codes[index]);
    form.Add("stock_name", "");
    form.Add("id", "検索");
    CBufferString page;
    // The second quote site stands ready: a broker that answers no quote
    // (empty, cut, an error, nothing) gives way to it at once, not after
    // the tries a site without a fallback is worth.
    const int tries = std::exchange(m_client.retryCount, 1);
    int result =
        m_client.Post(FormatText("https://%s/bsite/price/searchStock.do", m_sites.broker.c_str()),
                      nullptr, form, page);
    m_client.retryCount = tries;
    if (result < 0) return result;
    CWebPriceRecords read;
    if (!ParseBrokerQuote(page, LatestPriceDate(m_clock()), read)) return kWebPageNotRecognised;
    // A quote of another brand is not the one asked for.
    if (!read.empty() && read.front().code != codes[index]) return kWebPageNotRecognised;
    records = std::move(read);
    g_lastBrokerSearch = platform::clock::SteadyMilliseconds();
    g_hasBrokerSearch = true;
    ++index;
    return 0;
}

bool CWebStock::ParseBrokerQuote(CBuffer& page, const CDate& date, CWebPriceRecords& records) {
    records.clear();
    CPageWalker w;
    if (!w.Attach(page)) return false;
    for (;;) {
        if (!w.Next()) return false;
        if (w.GetKind() == CHtmlTokenizer::AttrValue && w.Raw() == "ipm_product_code") break;
        if (w.GetKind() == CHtmlTokenizer::Text &&
            ContainsBytes(w.Converted(), "対象銘柄はありません"))
            return true; // the broker does not know the code
    }
    if (!w.NextOf(CHtmlTokenizer::AttrValue)) return false;
    CWebPriceRecord r;
    r.code = TrimBlanks(w.Raw());
    r.date = date;
    struct Pair {
        const char* label;
        double* field;
    } pairs[] = {{"現在値", &r.close},
                 {"始値", &r.open},
                 {"出来高", &r.volume},
                 {"高値", &r.high},
                 {"安値", &r.low}};
    for (const Pair& p : pairs) {
        for (;;) {
            if (!w.NextText()) return false;
            if (ContainsBytes(w.Converted(), p.label)) break;
        }
        if (!w.NextText()) return false;
        *p.field = ParseWebNumber(w.Raw());
    }
    r.adjClose = r.close;
    if (r.open == 0) r.open = r.high = r.low = r.close;
    records.push_back(r);
    return true;
}

int CWebStock::GetLastFromQuoteSite(int& index, const StringList& codes,
                                    CWebPriceRecords& records) {
    const String& code = codes[index];
    if (const int noHost = m_sites.NoHost(&CWebSites::secondQuote)) return noHost;
    CBufferString page;
    int result =
        Fetch(FormatText("https://%s/stock/%s", m_sites.secondQuote.c_str(), code.c_str()), page);
    if (result == -404) {
        records.clear();
        ++index;
        return 0;
    }
    if (result < 0) return m_sites.Named(&CWebSites::secondQuote, result);
    CWebPriceRecords read;
    if (!ParseQuoteSite(page, LatestPriceDate(m_clock()), read)) return kWebPageNotRecognised;
    for (const CWebPriceRecord& r : read)
        if (r.code != code) return kWebPageNotRecognised;
    records = std::move(read);
    ++index;
    return 0;
}

bool CWebStock::ParseQuoteSite(CBuffer& page, const CDate& date, CWebPriceRecords& records) {
    records.clear();
    CPageWalker w;
    if (!w.Attach(page)) return false;
    for (;;) {
        // At the page title: a record is complete, or none was begun.
        for (;;) {
            if (!w.Next()) return true;
            if (w.IsTag(CHtmlTokenizer::TagOpen, "title", true)) break;
        }
        if (!w.NextText()) return false;
        const String title = w.Converted();
        CWebPriceRecord r;
        r.date = date;
        size_t open = title.find('(');
        if (open == String::npos) {
            r.name = title;
        } else {
            r.name = title.substr(0, open > 0 ? open - 1 : 0);
            size_t end = open + 1;
            while (end < title.size() && title[end] >= '0' && title[end] <= '9')
                ++end;
            // A code with a letter ("130A") is read whole.
            if (end < title.size() && title[end] >= 'A' && title[end] <= 'Z') ++end;
            r.code = title.substr(open + 1, end - open - 1);
        }
        bool delisted = false;
        for (;;) {
            if (!w.NextText()) return false;
            if (w.Converted() == "上場廃止") {
                delisted = true;
                break;
            }
            if (w.Converted() == "始値") break;
        }
        if (delisted) continue;
        if (!w.NextText()) return false;
        r.open = ParseWebNumber(w.Converted());
        if (!w.ReadLabelledFigures({{"高値", &r.high}, {"安値", &r.low}, {"出来高", &r.volume}}))
            return false;
        for (;;) {
            if (!w.NextOf(CHtmlTokenizer::AttrName)) return false;
            if (w.Converted() == "data-price") break;
        }
        if (!w.NextOf(CHtmlTokenizer::AttrValue)) return false;
        r.close = r.adjClose = ParseWebNumber(w.Converted());
        if (r.open == 0) r.open = r.high = r.low = r.close;
        records.push_back(r);
    }
}

int CWebStock::GetMargin(int& cursor, int lastDate, String code, CWebMarginRecords& records) {
    CDate from(cursor);
    CDate to(lastDate);
    if (to.DiffDays(from) / 7 >= 20) to = from.PlusDays(139);
    if (const int noHost = m_sites.NoHost(&CWebSites::quotePortal)) return noHost;
    CBufferString page;
    int result = Fetch(FormatText("https://%s/quote/%s/history?styl=margin&page=1",
                                  m_sites.quotePortal.c_str(), code.c_str()),
                       page);
    if (result < 0) return m_sites.Named(&CWebSites::quotePortal, result);
    CWebMarginRecords work;
    if (!ParseMargin(page, work)) return kWebPageNotRecognised;
    // The page always shows the latest weeks, whatever the window: all of
    // them are handed on, and the caller merges them by date.
    records.assign(work.rbegin(), work.rend());
    cursor = to.PlusDays(1).ToInt();
    return 0;
}

bool CWebStock::ParseMargin(CBuffer& page, CWebMarginRecords& rows) {
    rows.clear();
    CPageWalker w;
    if (!w.Attach(page)) return false;
    if (!w.WaitTextEquals("信用倍率")) return true; // no table: no rows
    while (w.Next()) {
        if (w.IsTag(CHtmlTokenizer::TagClose, "TABLE")) return true;
        if (!w.IsTag(CHtmlTokenizer::TagOpen, "TR")) continue;
        CWebMarginRecord r;
        if (!w.NextText()) return false;
        r.date.Parse(w.Converted().c_str());
        if (!w.NextText()) return false;
        r.sell = ParseWebNumber(w.Raw());
        if (!w.NextText()) return false;
        r.buy = ParseWebNumber(w.Raw());
        rows.push_back(r);
    }
    return false;
}
