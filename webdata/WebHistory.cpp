// Routing of history requests to the page readers.
#include "webdata/WebHistory.h"

#include "core/PrivateBrand.h"

namespace {

// The order of the values matters only to the switches below; a code that fits none of the first
// three checks becomes Stock.
enum class Source { Dow, Futures, Exchange, Stock };

// Codes 1004 and 1051 are matched by their leading number before the exchange check, so those two
// always go to the futures reader; anything left over is treated as a stock.
Source SourceOf(const String& code) {
    int n = LeadingInt(code);
    if (n == 1004) return Source::Dow;
    if (n == 1051) return Source::Futures;
    if (IsExchangeCode(code)) return Source::Exchange;
    return Source::Stock;
}

// The futures pages carry no volume, so volume is 0 and the adjusted close repeats the close; the
// yyyymmdd integer becomes a CDate.
CWebHistoryRecord FromFutures(const String& code, const CWebFuturesRecord& r) {
    return {code, CDate(r.date), r.open, r.high, r.low, r.close, 0, r.close};
}

// Exchange rows have no adjusted close either, so the close fills it.
CWebHistoryRecord FromExchange(const String& code, const CWebExchangeRow& r) {
    return {code, r.date, r.open, r.high, r.low, r.close, r.volume, r.close};
}

CWebHistoryRecord FromPrice(const CWebPriceRecord& r) {
    return {r.code, r.date, r.open, r.high, r.low, r.close, r.volume, r.adjClose};
}

} // namespace

// All three readers get the same sites so that every source of a dispatch uses the same hosts.
void CWebHistory::SetSites(const CWebSites& sites) {
    m_stock.SetSites(sites);
    m_exchange.SetSites(sites);
    m_futures.SetSites(sites);
}

void CWebHistory::SetClock(const CWebClock& clock) {
    m_stock.SetClock(clock);
    m_exchange.SetClock(clock);
    m_futures.SetClock(clock);
}

// On failure the caller's records are left as they were; in every branch they are cleared only
// after the reader has succeeded.
int CWebHistory::GetHistory(int& cursor, int lastDate, const String& code,
                            CWebHistoryRecords& records, bool& needsAdjustment) {
    switch (SourceOf(code)) {
    case Source::Dow:
    case Source::Futures: {
        CWebFuturesRecords rows;
        // SourceOf is asked again to choose between the two readers that share this case.
        int result = SourceOf(code) == Source::Dow
                         ? m_futures.GetDowHistory(cursor, lastDate, rows)
                         : m_futures.GetFuturesHistory(cursor, lastDate, rows);
        if (result < 0) return result;
        records.clear();
        for (const CWebFuturesRecord& r : rows)
            records.push_back(FromFutures(code, r));
        // Futures and Dow rows never need split adjustment, so the flag is reset here rather than
        // left from an earlier call.
        needsAdjustment = false;
        return 0;
    }
    case Source::Exchange: {
        CWebExchangeRows rows;
        // The exchange reader gets a pointer to the flag and sets it itself.
        int result = m_exchange.GetHistory(cursor, lastDate, code, rows, &needsAdjustment);
        if (result < 0) return result;
        records.clear();
        for (const CWebExchangeRow& r : rows)
            records.push_back(FromExchange(code, r));
        return 0;
    }
    case Source::Stock:
        break;
    }
    CWebPriceRecords rows;
    int result = m_stock.GetHistory(cursor, lastDate, code, rows, needsAdjustment);
    if (result < 0) return result;
    records.clear();
    for (const CWebPriceRecord& r : rows)
        records.push_back(FromPrice(r));
    return 0;
}

int CWebHistory::GetLast(int& index, const StringList& codes, CWebHistoryRecords& records) {
    // An index outside the list returns kWebNotPseudoBrand without touching records or the index.
    if (index < 0 || index >= static_cast<int>(codes.size())) return kWebNotPseudoBrand;
    const String& code = codes[index];
    switch (SourceOf(code)) {
    case Source::Dow:
    case Source::Futures: {
        CWebFuturesRecord row;
        int result = SourceOf(code) == Source::Dow ? m_futures.GetDowLast(row)
                                                   : m_futures.GetFuturesLast(row);
        if (result < 0) return result;
        records.assign(1, FromFutures(code, row));
        ++index;
        return 0;
    }
    case Source::Exchange: {
        CWebExchangeRow row;
        int result = m_exchange.GetLast(code, row);
        if (result < 0) return result;
        records.assign(1, FromExchange(code, row));
        ++index;
        return 0;
    }
    case Source::Stock:
        break;
    }
    StringList batch;
    // The batch runs from the index up to, but not including, the first private code, so a run of
    // stocks is fetched in one call; e.g. stock codes [A, B, P, C] with index 0 and P private give
    // batch [A, B].
    for (size_t i = index; i < codes.size() && !IsPrivateCode(codes[i]); ++i)
        batch.push_back(codes[i]);
    int count = 0;
    CWebPriceRecords rows;
    int result = m_stock.GetLast(count, batch, rows);
    if (result < 0) return result;
    records.clear();
    for (const CWebPriceRecord& r : rows)
        records.push_back(FromPrice(r));
    // The index moves by the count the stock reader reports, not by the batch size.
    index += count;
    return 0;
}
