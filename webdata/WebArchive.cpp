// CWebArchive: which file to ask for at which moment, the fetch of one
// archive (download, unpack, load, clean up) and the answers from memory.
#include "webdata/WebArchive.h"

#include "core/DateIndex.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/gzip.h"
#include "webdata/BufferFile.h"
#include "webdata/TempFile.h"
#include "webdata/WebHosts.h"

namespace {

CDate DateOf(const std::tm& now) {
    CDate d;
    d.year = now.tm_year + 1900;
    d.month = now.tm_mon + 1;
    d.day = now.tm_mday;
    return d;
}

CDate LatestWeekday(const std::tm& now, int weekday) {
    CDate d = DateOf(now);
    while (d.GetWeekday() != weekday)
        d.PrevDay();
    return d;
}

CDate DayAfterClose(const std::tm& now, int hour, int minute) {
    CDate d = DateOf(now);
    if (d.IsWeekend() || now.tm_hour * 60 + now.tm_min < hour * 60 + minute) d.PrevWeekday();
    return d;
}

// Where the cursor goes after a call for the year of `from`.
int NextCursor(int year, int to) {
    if (to / 10000 > year) return (year + 1) * 10000 + 101;
    CDate next(to);
    next.NextDay();
    return next.ToInt();
}

} // namespace

CWebArchive::CWebArchive() {
    const CWebHosts hosts;
    m_host = hosts.GetArchiveHost();
    m_client.caFile = hosts.GetCAFile();
    m_client.retryCount = 5;
    m_client.retryWait = 0;
}

CWebArchive::CWebArchive(const String& host, const String& caFile) : m_host(host) {
    m_client.caFile = caFile;
    m_client.retryCount = 5;
    m_client.retryWait = 0;
}

CDate CWebArchive::LatestSaturday(const std::tm& now) {
    return LatestWeekday(now, 6);
}

CDate CWebArchive::LatestWednesday(const std::tm& now) {
    return LatestWeekday(now, 3);
}

CDate CWebArchive::PriceDay(const std::tm& now) {
    return DayAfterClose(now, 15, 50);
}

CDate CWebArchive::LastPriceDay(const std::tm& now) {
    return DayAfterClose(now, 15, 40);
}

template <typename Set>
int CWebArchive::Fetch(const char* pathFormat, int number, const char* downloadName,
                       const char* unpackedName, Set& set) {
    const std::string folder = platform::folders::PrivateTempFolder();
    if (folder.empty()) return CHttpClient::kNoWriteCursor;
    CBufferFile download(folder + downloadName);
    CTempFile unpacked;
    const String url = "http://" + m_host + FormatText(pathFormat, number);
    const StringList headers{"Accept-Encoding: gzip, deflat"};
    const int result = m_client.Get(url, download, &headers);
    if (result < 0) return result;
    unpacked.SetPath(folder + unpackedName);
    if (platform::gzip::UnpackFile(download.GetPath(), unpacked, kMaxUnpackedBytes) !=
        platform::gzip::Result::Ok)
        return kUnpackFailed;
    return set.Load(unpacked) ? 0 : kFileAccess;
}

int CWebArchive::GetBrand(const String& code, CBrandRecord& record) {
    return GetBrand(code, record, platform::clock::LocalNow());
}

int CWebArchive::GetBrand(const String& code, CBrandRecord& record, const std::tm& now) {
    if (m_brands.empty()) {
        const int result = Fetch("/market/archive/v2/brand-%d.bin", LatestSaturday(now).ToInt(),
                                 "tmpbrand.bin.gz", "tmpbrand.bin", m_brands);
        if (result < 0) return result;
    }
    const auto it = m_brands.find(code);
    if (it == m_brands.end()) return 1;
    record = it->second;
    return 0;
}

int CWebArchive::GetDivide(const String& code, std::vector<CDivideRow>& rows) {
    return GetDivide(code, rows, platform::clock::LocalNow());
}

int CWebArchive::GetDivide(const String& code, std::vector<CDivideRow>& rows, const std::tm& now) {
    if (m_splits.empty()) {
        const int result = Fetch("/market/archive/v2/divide-%d.bin", LatestSaturday(now).ToInt(),
                                 "tmpdivide.bin.gz", "tmpdivide.bin", m_splits);
        if (result < 0) return result;
    }
    rows.clear();
    const auto it = m_splits.find(code);
    if (it == m_splits.end()) return 1;
    for (const CDivideRecord& d : it->second)
        rows.push_back(CDivideRow{String(), d.date, d.ratio});
    return 0;
}

int CWebArchive::GetPrices(int& cursor, int last, const String& code,
                           std::vector<CWebPriceRecord>& out, bool& needsSplitAdjustment) {
    return GetPrices(cursor, last, code, out, needsSplitAdjustment, platform::clock::LocalNow());
}

int CWebArchive::GetPrices(int& cursor, int last, const String& code,
                           std::vector<CWebPriceRecord>& out, bool& needsSplitAdjustment,
                           const std::tm& now) {
    const int from = cursor;
    const int year = from / 10000;
    auto entry = m_pricesByYear.find(year);
    if (entry == m_pricesByYear.end()) {
        // A year whose file cannot be read gets no entry: the next call tries again.
        CArchivePriceSet set;
        const bool current = year == now.tm_year + 1900;
        const int result = current
                               ? Fetch("/market/archive/v2/priceyear-%d.bin", PriceDay(now).ToInt(),
                                       "tmpprice.bin.gz", "tmpprice.bin", set)
                               : Fetch("/market/archive/v2/price-%d.bin", year, "tmpprice.bin.gz",
                                       "tmpprice.bin", set);
        if (result < 0) return result;
        entry = m_pricesByYear.emplace(year, std::move(set)).first;
    }
    out.clear();
    const auto bars = entry->second.find(code);
    int index = 0;
    if (bars != entry->second.end() && bars->second.FindIndex(from, index, kFindAtOrAfter)) {
        const CChart& chart = bars->second;
        for (size_t i = static_cast<size_t>(index); i < chart.size(); ++i) {
            const CDayRecord& bar = chart[i];
            if (bar.date.ToInt() > last) break;
            out.push_back(CWebPriceRecord{code, String(), bar.date, bar.open, bar.high, bar.low,
                                          bar.close, bar.volume, bar.close});
        }
    }
    cursor = NextCursor(year, last);
    needsSplitAdjustment = false;
    return 0;
}

int CWebArchive::GetLastPrices(int& index, const StringList& codes,
                               std::vector<CWebPriceRecord>& out) {
    return GetLastPrices(index, codes, out, platform::clock::LocalNow());
}

int CWebArchive::GetLastPrices(int& index, const StringList& codes,
                               std::vector<CWebPriceRecord>& out, const std::tm& now) {
    if (m_lastPrices.empty()) {
        const int result = Fetch("/market/archive/v2/pricelast-%d.bin", LastPriceDay(now).ToInt(),
                                 "tmppricelast.bin.gz", "tmppricelast.bin", m_lastPrices);
        if (result < 0) return result;
    }
    out.clear();
    for (int n = 0; n < kLastPricesPerCall && index >= 0 && index < static_cast<int>(codes.size());
         ++n, ++index) {
        const String& code = codes[static_cast<size_t>(index)];
        const auto it = m_lastPrices.find(code);
        if (it == m_lastPrices.end() || it->second.empty()) continue;
        const CDayRecord& bar = it->second.back();
        out.push_back(CWebPriceRecord{code, String(), bar.date, bar.open, bar.high, bar.low,
                                      bar.close, bar.volume, bar.close});
    }
    return 0;
}

int CWebArchive::GetMargin(int& cursor, int last, const String& code,
                           std::vector<CWebMarginRecord>& out) {
    return GetMargin(cursor, last, code, out, platform::clock::LocalNow());
}

int CWebArchive::GetMargin(int& cursor, int last, const String& code,
                           std::vector<CWebMarginRecord>& out, const std::tm& now) {
    const int from = cursor;
    const int year = from / 10000;
    auto entry = m_marginsByYear.find(year);
    if (entry == m_marginsByYear.end()) {
        CArchiveMarginSet set;
        const bool current = year == now.tm_year + 1900;
        const int result =
            current ? Fetch("/market/archive/v2/marginyear-%d.bin", LatestWednesday(now).ToInt(),
                            "tmpmargin.bin.gz", "tmpmargin.bin", set)
                    : Fetch("/market/archive/v2/margin-%d.bin", year, "tmpmargin.bin.gz",
                            "tmpmargin.bin", set);
        if (result < 0) return result;
        entry = m_marginsByYear.emplace(year, std::move(set)).first;
    }
    out.clear();
    const auto entries = entry->second.find(code);
    int index = 0;
    if (entries != entry->second.end() && entries->second.FindIndex(from, index, kFindAtOrAfter)) {
        const CMargin& margin = entries->second;
        for (size_t i = static_cast<size_t>(index); i < margin.size(); ++i) {
            const CMarginRecord& m = margin[i];
            if (m.date.ToInt() > last) break;
            out.push_back(CWebMarginRecord{m.date, m.buy, m.sell});
        }
    }
    cursor = NextCursor(year, last);
    return 0;
}

String CWebArchive::GetErrorText(int result) {
    if (result <= -1 && result >= -599)
        return FormatText("HTTPサーバーがステータスコード%dを返しました", -result);
    switch (result) {
    case kUnpackFailed:
        return "圧縮ファイルの解凍に失敗しました。";
    case kFileAccess:
        return "ファイルアクセスに失敗しました。";
    case kNoArchive:
        return "アーカイブがありません。";
    case kNoSeries:
        return "該当の時系列データがありません。";
    default:
        return "不明なエラーが発生しました。";
    }
}
