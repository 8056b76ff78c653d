// Index and exchange-rate pages of the index data site.
#include "webdata/WebExchange.h"

#include "core/PrivateBrand.h"
#include "webdata/PageWalker.h"
#include "webdata/WebStock.h"
#include "webdata/WebText.h"

namespace {

// The page address that the settings give a pseudo-brand under the key.
String KeyAddress(const char* key, const String& code) {
    return IsExchangeCode(code) ? CPrivateBrand::SettingAddress(key, LeadingInt(code)) : String();
}

} // namespace

int CWebExchange::Failed(const char* key, const String& code, int result) const {
    // A failure at an address the user gave under the key is that key's:
    // its result names the key and the code. The others are the index data
    // site's.
    return KeyAddress(key, code).empty() ? m_sites.Named(&CWebSites::indexData, result)
                                         : AddressFailure(key, LeadingInt(code), result);
}

CWebExchange::CWebExchange() : m_clock(SystemWebClock()) {
    m_client.retryCount = 5;
    m_client.retryWait = 3000;
    m_client.emptyBodyFails = true;
}

String CWebExchange::HistoryUrl(const String& code) const {
    // An address given in full by its own setting is taken as it stands.
    if (String keyed = KeyAddress("HistoryURL_", code); !keyed.empty()) return keyed;
    if (IsStockCode(code) && !m_sites.NoHost(&CWebSites::indexData))
        return FormatText("https://%s/contents/"
                          "historicalTbody.aspx?cntcode=JP&skubun=1&stkcode=%s&exctype=01&pnum=3M",
                          m_sites.indexData.c_str(), code.c_str());
    if (IsExchangeCode(code)) return CPrivateBrand::GetInstance().Lookup(code).historyUrl;
    return {};
}

int CWebExchange::NoPage(const String& code, int otherwise) const {
    if (!IsStockCode(code) && !IsExchangeCode(code)) return otherwise;
    const int noHost = m_sites.NoHost(&CWebSites::indexData);
    return noHost ? noHost : otherwise;
}

int CWebExchange::GetHistory(int& cursor, int lastDate, const String& code, CWebExchangeRows& rows,
                             bool* needsAdjustment) {
    String url = HistoryUrl(code);
    if (url.empty()) return NoPage(code, kWebNotPseudoBrand);
    CBufferString page;
    int result = m_client.Get(url, page);
    if (result < 0) return Failed("HistoryURL_", code, result);
    CWebExchangeRows read;
    bool hasTable = false;
    // A page of the user's without any table is the wrong page, not a quiet
    // day; the site's own page may come without one.
    if (!ParseHistoryTable(page, IsStockCode(code), read, &hasTable) ||
        (!hasTable && !KeyAddress("HistoryURL_", code).empty()))
        return Failed("HistoryURL_", code, kWebPageNotRecognised);
    // Every row of the page, whatever the period: the caller merges by date.
    rows.assign(read.rbegin(), read.rend());
    cursor = CDate(lastDate).PlusDays(1).ToInt();
    if (needsAdjustment) *needsAdjustment = true;
    return 0;
}

bool CWebExchange::ParseHistoryTable(CBuffer& page, bool withVolume, CWebExchangeRows& rows,
                                     bool* hasTable) {
    rows.clear();
    bool seen = false;
    CPageWalker w;
    if (!w.Attach(page)) return false;
    for (;;) {
        // Between rows: the end of the page ends the table.
        do {
            if (!w.Next()) {
                if (hasTable) *hasTable = seen;
                return true;
            }
            seen = seen || w.IsTag(CHtmlTokenizer::TagOpen, "TABLE") ||
                   w.IsTag(CHtmlTokenizer::TagOpen, "TBODY");
        } while (!w.IsTag(CHtmlTokenizer::TagOpen, "TR"));
        seen = true;
        do {
            if (!w.Next()) return false;
        } while (!w.IsTag(CHtmlTokenizer::TagOpen, "TH"));
        CWebExchangeRow row;
        if (!w.NextText()) return false;
        row.date.Parse(w.Converted().c_str());
        for (double* figure : {&row.open, &row.high, &row.low, &row.close}) {
            if (!w.NextText()) return false;
            *figure = ParseWebNumber(w.Converted());
        }
        for (;;) {
            if (!w.Next()) return false;
            if (w.IsTag(CHtmlTokenizer::TagClose, "TR")) break;
            if (withVolume && w.GetKind() == CHtmlTokenizer::Text)
                row.volume = ParseWebNumber(w.Converted());
        }
        rows.push_back(row);
    }
}

String CWebExchange::QuoteUrl(const String& code) {
    if (String keyed = KeyAddress("QuoteURL_", code); !keyed.empty()) return keyed;
    return CPrivateBrand::GetInstance().Lookup(code).quoteUrl;
}

int CWebExchange::GetLast(const String& code, CWebExchangeRow& row) {
    if (!IsExchangeCode(code)) return kWebNotPseudoBrand;
    const String url = QuoteUrl(code);
    if (url.empty()) {
        // A row of the table lacks its page only while the index data site
        // has no host; any other code has no page but its key's.
        const int none = AddressFailure("QuoteURL_", LeadingInt(code), kWebNoQuoteAddress);
        return CPrivateBrand::GetInstance().Lookup(code).code ? NoPage(code, none) : none;
    }
    CBufferString page;
    int result = m_client.Get(url, page);
    if (result < 0) return Failed("QuoteURL_", code, result);
    CWebExchangeRow read;
    if (!ParseQuote(page, read)) return Failed("QuoteURL_", code, kWebPageNotRecognised);
    read.date = QuoteDate(m_clock(), IsCurrencyCode(code));
    row = read;
    return 0;
}

bool CWebExchange::ParseQuote(CBuffer& page, CWebExchangeRow& row) {
    CPageWalker w;
    if (!w.Attach(page)) return false;
    if (!w.ReadLabelledFigures(
            {{"現在値", &row.close}, {"始値", &row.open}, {"高値", &row.high}, {"安値", &row.low}}))
        return false;
    row.volume = 0;
    // One more text must follow: a page cut right after the low is not whole.
    return w.NextText();
}

CDate CWebExchange::QuoteDate(const std::tm& now, bool currency) {
    CDate date = DateOf(now);
    if (now.tm_hour < 9) date.PrevDay();
    while (currency ? date.IsWeekend() : !date.IsBusinessDay())
        date.PrevDay();
    return date;
}
