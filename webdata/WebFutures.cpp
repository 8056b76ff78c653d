// Pages of the index future and the Dow average.
#include "webdata/WebFutures.h"

#include "webdata/PageWalker.h"
#include "webdata/WebStock.h"
#include "webdata/WebText.h"

#include <algorithm>

// Sets up the client: up to five tries with a 3000 wait between them, and an empty answer counts
// as a failure.
CWebFutures::CWebFutures() : m_clock(SystemWebClock()) {
    m_client.retryCount = 5;
    m_client.retryWait = 3000;
    m_client.emptyBodyFails = true;
}

// Returns the futures site's host result before anything is asked when that site has no host. One
// page is read, and only its rows dated from the cursor through lastDate are kept. The cursor then
// moves to the day after lastDate whatever the page held, so lastDate 20240105 leaves the cursor
// at 20240106.
int CWebFutures::GetFuturesHistory(int& cursor, int lastDate, CWebFuturesRecords& rows) {
    if (const int noHost = m_sites.NoHost(&CWebSites::futuresData)) return noHost;
    CBufferString page;
    int result = m_client.Get(FormatText("https://%s/data/", m_sites.futuresData.c_str()), page);
    if (result < 0) return m_sites.Named(&CWebSites::futuresData, result);
    if (!ParseFuturesTable(page, cursor, lastDate, false, rows)) return kWebPageNotRecognised;
    cursor = CDate(lastDate).PlusDays(1).ToInt();
    return 0;
}

// Each opening th starts a row. Its first text is the date, followed by eight figure texts in two
// groups of four; secondGroup picks which group fills open, high, low and close. Rows come back in
// reverse page order, limited to from..to inclusive.
bool CWebFutures::ParseFuturesTable(CBuffer& page, int from, int to, bool secondGroup,
                                    CWebFuturesRecords& rows) {
    CPageWalker w;
    if (!w.Attach(page)) return false;
    CWebFuturesRecords kept;
    int date = 0; // a row whose date cell is no date keeps the one before
    while (w.Next()) {
        if (!w.IsTag(CHtmlTokenizer::TagOpen, "th", true)) continue;
        if (!w.NextText()) break;
        CDate parsed;
        if (parsed.Parse(w.Converted().c_str())) date = parsed.ToInt();
        CWebFuturesRecord r;
        r.date = date;
        double* figures[] = {&r.open, &r.high, &r.low, &r.close};
        int cell = 0;
        // With secondGroup false, cells 0-3 fill the figures. Cell 5 gives (5 >= 4) == true, which
        // differs from false, so that cell is read past and not stored.
        for (; cell < 8 && w.NextText(); ++cell)
            if ((cell >= 4) == secondGroup) *figures[cell % 4] = ParseWebNumber(w.Converted());
        // A row with fewer than eight texts ends the walk and is dropped. The rows before it are
        // still returned, and the result stays true.
        if (cell < 8) break;
        kept.push_back(r);
    }
    rows.clear();
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        if (it->date >= from && it->date <= to) rows.push_back(*it);
    return true;
}

int CWebFutures::GetDowHistory(int& cursor, int lastDate, CWebFuturesRecords& rows) {
    CDate from(cursor);
    CDate to(lastDate);
    // Asks for at most 20 days at a time. From 20240101 to 20240131, DiffDays is 30, so `to`
    // becomes 20240120 and the cursor later moves to 20240121, leaving the rest for the next call.
    if (to.DiffDays(from) >= 20) to = from.PlusDays(19);
    if (const int noHost = m_sites.NoHost(&CWebSites::dowData)) return noHost;
    CBufferString page;
    int result = m_client.Get(FormatText("https://%s/nydow/data/?start_date=%s&end_date=%s",
                                         m_sites.dowData.c_str(), from.Format(8).c_str(),
                                         to.Format(8).c_str()),
                              page);
    if (result < 0) return m_sites.Named(&CWebSites::dowData, result);
    if (!ParseDowHistory(page, rows)) return kWebPageNotRecognised;
    cursor = to.PlusDays(1).ToInt();
    return 0;
}

bool CWebFutures::ParseDowHistory(CBuffer& page, CWebFuturesRecords& rows) {
    CPageWalker w;
    if (!w.Attach(page)) return false;
    CWebFuturesRecords kept;
    // Whether the page may end where the walk stands: before the table head,
    // at the closing tbody, or while waiting for a whole row's closing tr.
    bool endIsFine = true;
    // Skips everything through the closing thead. A page without one ends here with endIsFine
    // still true, and so yields no rows and success.
    while (w.Next() && !w.IsTag(CHtmlTokenizer::TagClose, "thead", true)) {
    }
    while (w.Next()) {
        endIsFine = false;
        if (w.IsTag(CHtmlTokenizer::TagClose, "tbody", true)) {
            endIsFine = true;
            break;
        }
        CDate date;
        // Only a text that parses as a date starts a row; any other token between rows is passed
        // over.
        if (w.GetKind() != CHtmlTokenizer::Text || !date.Parse(w.Raw().c_str())) continue;
        CWebFuturesRecord r;
        r.date = date.ToInt();
        int read = 0;
        for (double* figure : {&r.open, &r.high, &r.low, &r.close}) {
            if (!w.NextText()) break;
            *figure = ParseWebNumber(w.Raw());
            ++read;
        }
        // A row cut before its four figures ends the walk. endIsFine was cleared above, so the
        // page is reported as not whole.
        if (read < 4) break;
        kept.push_back(r);
        while (w.Next() && !w.IsTag(CHtmlTokenizer::TagClose, "tr", true)) {
        }
        // Past the row's closing tr the table must still be closed.
        endIsFine = !w.IsTag(CHtmlTokenizer::TagClose, "tr", true);
    }
    rows.assign(kept.rbegin(), kept.rend());
    return endIsFine;
}

CDate CWebFutures::FuturesQuoteDate(const std::tm& now) {
    CDate date = DateOf(now);
    // Before 8:45 the quote is the previous business day's. Later, today's, unless today is no
    // business day.
    if (now.tm_hour < 8 || (now.tm_hour == 8 && now.tm_min < 45))
        date.PrevBusinessDay();
    else if (!date.IsBusinessDay())
        date.PrevBusinessDay();
    return date;
}

CDate CWebFutures::DowQuoteDate(const std::tm& now) {
    CDate date = DateOf(now);
    // Before 22:00 it takes yesterday, then steps back over weekend days. At Monday 10:00 that is
    // Sunday, then Saturday, then Friday.
    if (now.tm_hour < 22) date.PrevDay();
    while (date.IsWeekend())
        date.PrevDay();
    return date;
}

int CWebFutures::GetFuturesLast(CWebFuturesRecord& row) {
    if (const int noHost = m_sites.NoHost(&CWebSites::brokerFutures)) return noHost;
    CBufferString page;
    int result = m_client.Get(
        FormatText("https://%s/future/3OSE11/index", m_sites.brokerFutures.c_str()), page);
    if (result < 0) return m_sites.Named(&CWebSites::brokerFutures, result);
    // The quote's date comes from the clock at the time of reading, not from the page.
    return ParseFuturesQuote(page, FuturesQuoteDate(m_clock()).ToInt(), row)
               ? 0
               : kWebPageNotRecognised;
}

bool CWebFutures::ParseFuturesQuote(CBuffer& page, int date, CWebFuturesRecord& row) {
    CPageWalker w;
    if (!w.Attach(page)) return false;
    if (!w.ReadLabelledFigures(
            {{"現在値", &row.close}, {"始値", &row.open}, {"高値", &row.high}, {"安値", &row.low}}))
        return false;
    row.date = date;
    return true;
}

int CWebFutures::GetDowLast(CWebFuturesRecord& row) {
    if (const int noHost = m_sites.NoHost(&CWebSites::quotePortal)) return noHost;
    CBufferString page;
    int result =
        m_client.Get(FormatText("https://%s/quote/%%5EDJI", m_sites.quotePortal.c_str()), page);
    if (result < 0) return m_sites.Named(&CWebSites::quotePortal, result);
    return ParseDowQuote(page, m_clock(), row);
}

int CWebFutures::ParseDowQuote(CBuffer& page, const std::tm& now, CWebFuturesRecord& row) {
    CPageWalker w;
    if (!w.Attach(page)) return kWebAttachFailed;
    // Each figure is the text right after the next "用語" text, taken in the order close, open,
    // high, low. A missing one fails the whole page.
    for (double* field : {&row.close, &row.open, &row.high, &row.low}) {
        if (!w.WaitTextEquals("用語") || !w.NextText()) return kWebPageNotRecognised;
        *field = ParseWebNumber(w.Converted());
    }
    row.date = DowQuoteDate(now).ToInt();
    return 0;
}
