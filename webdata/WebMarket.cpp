// The facade's archive-first rule and the conversions of web answers into
// the records the editors store.
#include "webdata/WebMarket.h"

#include "webdata/WebHosts.h"

#include <algorithm>

namespace {

// No bar or balance dated 0 may reach the database tool.
template <class Records> void DropUndated(Records& records) {
    // Erase-remove keeps the order of the remaining records.
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [](const auto& r) { return r.date.IsEmpty(); }),
                  records.end());
}

void ToPriceRecords(const CWebHistoryRecords& history, CWebPriceRecords& records) {
    records.clear();
    for (const CWebHistoryRecord& h : history) {
        // Undated records are skipped here just as DropUndated removes them from archive answers.
        if (h.date.IsEmpty()) continue;
        CWebPriceRecord r;
        r.code = h.code;
        r.date = h.date;
        r.open = h.open;
        r.high = h.high;
        r.low = h.low;
        r.close = h.close;
        r.volume = h.volume;
        r.adjClose = h.close;
        records.push_back(r);
    }
}

} // namespace

// A null archive is replaced by a default one, and the clock starts as the system clock; it is
// called afresh on each request, so each archive call sees the current time.
CWebArchiveSource::CWebArchiveSource(std::unique_ptr<CWebArchive> archive)
    : m_archive(archive ? std::move(archive) : std::make_unique<CWebArchive>()),
      m_clock(SystemWebClock()) {}

int CWebArchiveSource::GetBrand(const String& code, CBrandRecord& record) {
    return m_archive->GetBrand(code, record, m_clock());
}

int CWebArchiveSource::GetDivide(const String& code, std::vector<CDivideRow>& rows) {
    return m_archive->GetDivide(code, rows, m_clock());
}

int CWebArchiveSource::GetPrices(int& cursor, int lastDate, const String& code,
                                 CWebPriceRecords& records, bool& needsAdjustment) {
    return m_archive->GetPrices(cursor, lastDate, code, records, needsAdjustment, m_clock());
}

int CWebArchiveSource::GetLastPrices(int& index, const StringList& codes,
                                     CWebPriceRecords& records) {
    return m_archive->GetLastPrices(index, codes, records, m_clock());
}

int CWebArchiveSource::GetMargin(int& cursor, int lastDate, const String& code,
                                 CWebMarginRecords& records) {
    return m_archive->GetMargin(cursor, lastDate, code, records, m_clock());
}

CWebMarket::CWebMarket(std::unique_ptr<CArchiveSource> archive)
    : m_archive(archive ? std::move(archive) : std::make_unique<CWebArchiveSource>()) {
    // Hosts are read from Ranzel.conf at its default path each time a facade is built, the
    // process-wide one included.
    SetSites(CWebSites::FromHosts(CWebHosts()));
}

CWebMarket::~CWebMarket() = default;

CWebMarket& CWebMarket::GetInstance() {
    // A function-local static is built on the first call, and C++11 makes that initialization
    // happen once even across threads.
    static CWebMarket instance;
    return instance;
}

void CWebMarket::SetSites(const CWebSites& sites) {
    m_stock.SetSites(sites);
    m_history.SetSites(sites);
}

// Unlike SetSites, the clock also reaches the archive source.
void CWebMarket::SetClock(const CWebClock& clock) {
    m_stock.SetClock(clock);
    m_history.SetClock(clock);
    m_archive->SetClock(clock);
}

int CWebMarket::GetBrand(const String& code, CBrandRecord& record) {
    // Any result of 0 or above, including 1 for a code not in the archive, is returned without
    // asking the pages; only a negative result falls back.
    if (m_archiveFirst) {
        int result = m_archive->GetBrand(code, record);
        if (result >= 0) return result;
    }
    return m_stock.GetBrand(code, record);
}

int CWebMarket::GetDivide(const String& code, std::vector<CDivideRow>& rows) {
    if (m_archiveFirst) {
        int result = m_archive->GetDivide(code, rows);
        if (result >= 0) return result;
    }
    return m_stock.GetDivide(code, rows);
}

int CWebMarket::GetPrices(int& cursor, int lastDate, const String& code, CWebPriceRecords& records,
                          bool& needsAdjustment) {
    if (m_archiveFirst) {
        int result = m_archive->GetPrices(cursor, lastDate, code, records, needsAdjustment);
        if (result >= 0) {
            // Only archive answers are filtered here; the page path drops undated rows inside
            // ToPriceRecords.
            DropUndated(records);
            return result;
        }
    }
    CWebHistoryRecords history;
    int result = m_history.GetHistory(cursor, lastDate, code, history, needsAdjustment);
    if (result < 0) return result;
    ToPriceRecords(history, records);
    // The page path returns 0 for any non-negative reader result.
    return 0;
}

int CWebMarket::GetLastPrices(int& index, const StringList& codes, CWebPriceRecords& records) {
    if (m_archiveFirst) {
        int result = m_archive->GetLastPrices(index, codes, records);
        if (result >= 0) {
            DropUndated(records);
            return result;
        }
    }
    CWebHistoryRecords history;
    int result = m_history.GetLast(index, codes, history);
    if (result < 0) return result;
    ToPriceRecords(history, records);
    return 0;
}

int CWebMarket::GetMargin(int& cursor, int lastDate, const String& code,
                          CWebMarginRecords& records) {
    if (m_archiveFirst) {
        int result = m_archive->GetMargin(cursor, lastDate, code, records);
        if (result >= 0) {
            DropUndated(records);
            return result;
        }
    }
    int result = m_stock.GetMargin(cursor, lastDate, code, records);
    // Page margin rows are filtered only on success; on failure records stay as the reader left
    // them.
    if (result >= 0) DropUndated(records);
    return result;
}

// Brand lists come only from the pages; the archive is never asked.
int CWebMarket::GetBrandList(int page, StringList& codes) {
    return m_stock.GetBrandList(page, codes);
}

String CWebMarket::GetArchiveNote() const {
    const std::vector<CArchiveMiss> misses = m_archive->GetMisses();
    // With no misses the note is empty, so callers can test for an empty string.
    if (misses.empty()) return String();
    String note = "次のアーカイブファイルを取得できなかったので、Webページを使用しました。";
    for (const CArchiveMiss& miss : misses)
        note += "\n" + miss.file + ": " + GetErrorText(miss.result);
    return note;
}

String CWebMarket::GetErrorText(int code) const {
    if (code >= 0) return "成功";
    // Results in the archive's band, -29999 to -20000, take the archive's text; every other
    // negative result takes the stock reader's.
    if (code >= -29999 && code <= -20000) return m_archive->GetErrorText(code);
    return CWebStock::GetErrorText(code);
}
