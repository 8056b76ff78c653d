// CWebArchive: which file to ask for at which moment, the fetch of one
// archive (download, unpack, load, clean up) and the answers from memory.
#include "webdata/WebArchive.h"
#include "core/DateIndex.h"
#include "core/TextUtil.h"
#include "platform/cancel.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/gzip.h"
#include "webdata/BufferFile.h"
#include "webdata/TempFile.h"
#include "webdata/WebHosts.h"
#include "webdata/WebSites.h"

#include <cerrno>

namespace {

// The path on the archive host under which every file name is asked for.
const char kArchivePath[] = "/market/archive/v2/";

CDate LatestWeekday(const std::tm& now, int weekday) {
    // Today counts: on the asked weekday it is returned as it is, and otherwise the date steps
    // back one day at a time until the weekday matches.
    CDate d = DateOf(now);
    while (d.GetWeekday() != weekday)
        d.PrevDay();
    return d;
}

CDate DayAfterClose(const std::tm& now, int hour, int minute) {
    CDate d = DateOf(now);
    // The minutes since midnight are compared with the cut-off: with 15:50, a weekday at 15:45
    // steps back with PrevWeekday while 15:50 keeps today, and a weekend day always steps back.
    if (d.IsWeekend() || now.tm_hour * 60 + now.tm_min < hour * 60 + minute) d.PrevWeekday();
    return d;
}

CDate FirstTradingDay(int year) {
    // year * 10000 + 101 is 1 January as yyyymmdd; a day that is no business day moves forward to
    // the next business day.
    CDate d(year * 10000 + 101);
    if (!d.IsBusinessDay()) d.NextBusinessDay();
    return d;
}

// Where the cursor goes after a call for the year of `from`.
int NextCursor(int year, int to) {
    // A window reaching past this year sends the next call to 1 January of the next year; a window
    // ending inside the year moves the cursor to the day after its end.
    if (to / 10000 > year) return (year + 1) * 10000 + 101;
    CDate next(to);
    next.NextDay();
    return next.ToInt();
}

// The entries of a brand's series from `from` up to `last`, each made into
// an output record.
template <class Series, class Records, class Make>
void CopyWindow(const Series& series, int from, int last, Records& out, Make make) {
    int index = 0;
    // Copying starts at the first entry on or after `from`, copies nothing when there is none, and
    // stops at the first entry dated after `last`.
    if (!series.FindIndex(from, index, kFindAtOrAfter)) return;
    for (size_t i = static_cast<size_t>(index); i < series.size(); ++i) {
        if (series[i].date.ToInt() > last) break;
        out.push_back(make(series[i]));
    }
}

} // namespace

// Each kind names the served file by a pattern, names the downloaded and unpacked copies in the
// private folder, and sets the most the file may unpack to; both price kinds share their local
// names, and so do both margin kinds.
const CWebArchive::Kind CWebArchive::kBrands{"brand-%d.bin", "tmpbrand.bin.gz", "tmpbrand.bin",
                                             kMaxBrandBytes};
const CWebArchive::Kind CWebArchive::kDivides{"divide-%d.bin", "tmpdivide.bin.gz", "tmpdivide.bin",
                                              kMaxDivideBytes};
const CWebArchive::Kind CWebArchive::kPriceYear{"price-%d.bin", "tmpprice.bin.gz", "tmpprice.bin",
                                                kMaxPriceYearBytes};
const CWebArchive::Kind CWebArchive::kPriceCurrentYear{"priceyear-%d.bin", "tmpprice.bin.gz",
                                                       "tmpprice.bin", kMaxPriceYearBytes};
const CWebArchive::Kind CWebArchive::kLastPrices{"pricelast-%d.bin", "tmppricelast.bin.gz",
                                                 "tmppricelast.bin", kMaxLastPriceBytes};
const CWebArchive::Kind CWebArchive::kMarginYear{"margin-%d.bin", "tmpmargin.bin.gz",
                                                 "tmpmargin.bin", kMaxMarginYearBytes};
const CWebArchive::Kind CWebArchive::kMarginCurrentYear{"marginyear-%d.bin", "tmpmargin.bin.gz",
                                                        "tmpmargin.bin", kMaxMarginYearBytes};

CWebArchive::CWebArchive() : CWebArchive(CWebHosts()) {}

CWebArchive::CWebArchive(const CWebHosts& hosts)
    : CWebArchive(hosts.GetArchiveHost(), hosts.GetCAFile()) {}

CWebArchive::CWebArchive(const String& host, const String& caFile) : m_host(host) {
    m_client.caFile = caFile;
    m_client.retryCount = 5;
    // No pause between tries, so up to five requests follow one another at once.
    m_client.retryWait = 0;
    // A server that took the request and then said nothing for the whole
    // stall time is seldom mended a moment later: one such wait is enough,
    // and the pages answer for the file.
    m_client.retryStalled = false;
    // An empty answer is a transfer that failed, not a file that is broken.
    m_client.emptyBodyFails = true;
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
int CWebArchive::Fetch(const Kind& kind, int number, Set& set, bool headerAnswers) {
    if (m_host.empty()) return kNoHost;
    const String file = FormatText(kind.nameFormat, number);
    // A file that failed before in this object answers with its remembered result, without the
    // server being asked again.
    if (const CArchiveMiss* miss = FindMiss(file)) return miss->result;
    // A setting that is no host asks nothing, and the job's box tells it.
    const int result =
        CWebHosts::IsHost(m_host) ? Download(kind, file, set, headerAnswers) : kNotAHost;
    // A download that the cancel cut short says nothing of the file.
    if (result < 0 && !platform::cancel::Requested()) Missed(file, result);
    return result;
}

template <typename Set>
int CWebArchive::Download(const Kind& kind, const String& file, Set& set, bool headerAnswers) {
    int error = 0;
    const std::string folder = platform::folders::PrivateTempFolder(&error);
    // A folder failure is returned as kTempFolderFailed minus the errno, which GetErrorText turns
    // back into the folder's reason.
    if (folder.empty()) return kTempFolderFailed - error;
    CBufferFile download(folder + kind.downloadName);
    CTempFile unpacked;
    const String url = "http://" + m_host + kArchivePath + file;
    const StringList headers{"Accept-Encoding: gzip, deflat"};
    if (m_status) {
        m_status(ReceivingText(file, 0, 0), 0, 0);
        // The lambda holds this and a reference to the local file name; it is cleared right after
        // Get, so it never outlives either.
        m_client.progress = [this, &file](uint64_t received, uint64_t expected) {
            m_status(ReceivingText(file, received, expected), received, expected);
        };
    }
    const int result = m_client.Get(url, download, &headers);
    m_client.progress = nullptr;
    // An empty status text ends the progress display.
    if (m_status) m_status(String(), 0, 0);
    // A write the folder refused is the folder's failure, not the server's.
    if (result == CHttpClient::kNoWriteCursor && download.GetError())
        return kTempFolderFailed - download.GetError();
    // An empty body and a refused password get this class's own codes; any other failure passes
    // the client's code through, such as -404.
    if (result == CHttpClient::kEmptyBody) return kEmptyFile;
    if (result == CHttpClient::kPasswordRefused) return kPasswordRefused;
    if (result < 0) return result;
    // The unpacked copy is a CTempFile in the private folder, so it is deleted when this function
    // returns, whatever the result.
    unpacked.SetPath(folder + kind.unpackedName);
    const platform::gzip::Result unpack =
        platform::gzip::UnpackFile(download.GetPath(), unpacked, kind.maxBytes);
    // A write failure that left an errno counts as the folder's; any other unpack failure,
    // including one that passes kind.maxBytes, is kUnpackFailed.
    if (unpack == platform::gzip::Result::CannotWrite && errno) return kTempFolderFailed - errno;
    if (unpack != platform::gzip::Result::Ok) return kUnpackFailed;
    // The set must load, be whole and hold at least one valid entry; a file with only its header
    // passes only when headerAnswers is asked for.
    if (set.Load(unpacked) && set.IsWhole() &&
        (set.GetValidCount() > 0 || (headerAnswers && set.IsHeaderOnly())))
        return 0;
    // Nothing of a broken file is answered from: the pages are asked instead.
    Set().swap(set);
    return kFileAccess;
}

const CArchiveMiss* CWebArchive::FindMiss(const String& file) const {
    // A linear search by file name over every miss recorded so far.
    for (const CArchiveMiss& miss : m_misses)
        if (miss.file == file) return &miss;
    return nullptr;
}

void CWebArchive::Missed(const String& file, int result) {
    // Only the first result for each file is kept.
    if (!FindMiss(file)) m_misses.push_back({file, result});
}

template <typename Set>
int CWebArchive::YearSet(std::map<int, Year<Set>>& years, int year, const std::tm& now,
                         const Kind& current, const CDate& day, const CDate& through,
                         const Kind& other, const Set*& set) {
    auto entry = years.find(year);
    if (entry == years.end()) {
        // This year's file is named by the day as yyyymmdd, and an earlier year's file by the
        // year.
        const bool thisYear = year == now.tm_year + 1900;
        const Kind& kind = thisYear ? current : other;
        const int number = thisYear ? day.ToInt() : year;
        Year<Set> loaded;
        // headerAnswers holds only for this year's file when `through` falls before the year's
        // first trading day, so a file with no rows yet is still a valid answer.
        loaded.result = Fetch(kind, number, loaded.set,
                              thisYear && through.ToInt() < FirstTradingDay(year).ToInt());
        // A download or unpack failure gets no entry: the next job tries again.
        if (loaded.result < 0 && loaded.result != kFileAccess) return loaded.result;
        loaded.file = FormatText(kind.nameFormat, number);
        entry = years.emplace(year, std::move(loaded)).first;
    }
    // A broken file of an earlier job still leaves this job to the pages.
    if (entry->second.result < 0) Missed(entry->second.file, entry->second.result);
    // The pointer stays valid because std::map nodes do not move when other years are added.
    set = &entry->second.set;
    return entry->second.result;
}

int CWebArchive::GetBrand(const String& code, CBrandRecord& record) {
    return GetBrand(code, record, platform::clock::LocalNow());
}

int CWebArchive::GetBrand(const String& code, CBrandRecord& record, const std::tm& now) {
    // An empty map means nothing is loaded yet; after a failure it stays empty, and each call goes
    // through Fetch, which answers from the miss list.
    if (m_brands.empty()) {
        const int result = Fetch(kBrands, LatestSaturday(now).ToInt(), m_brands);
        if (result < 0) return result;
    }
    const auto it = m_brands.find(code);
    // 1 means the file loaded but holds no such code; 0 means the record was filled.
    if (it == m_brands.end()) return 1;
    record = it->second;
    return 0;
}

int CWebArchive::GetDivide(const String& code, std::vector<CDivideRow>& rows) {
    return GetDivide(code, rows, platform::clock::LocalNow());
}

int CWebArchive::GetDivide(const String& code, std::vector<CDivideRow>& rows, const std::tm& now) {
    if (m_splits.empty()) {
        const int result = Fetch(kDivides, LatestSaturday(now).ToInt(), m_splits);
        if (result < 0) return result;
    }
    // rows is cleared only after a successful load; on failure it is left as it was.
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
    const int year = cursor / 10000;
    const CArchivePriceSet* set = nullptr;
    // The same day names the file and bounds the header-only case.
    const CDate day = PriceDay(now);
    const int result =
        YearSet(m_pricesByYear, year, now, kPriceCurrentYear, day, day, kPriceYear, set);
    if (result < 0) return result;
    // out is cleared only once the year's set is available.
    out.clear();
    const auto bars = set->find(code);
    if (bars != set->end())
        CopyWindow(bars->second, cursor, last, out, [&](const CDayRecord& bar) {
            return CWebPriceRecord{code,    String(),  bar.date,   bar.open, bar.high,
                                   bar.low, bar.close, bar.volume, bar.close};
        });
    // The cursor advances even when the code has no bars, so the caller moves on to the next
    // window or year.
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
        const int result = Fetch(kLastPrices, LastPriceDay(now).ToInt(), m_lastPrices);
        if (result < 0) return result;
    }
    out.clear();
    // At most kLastPricesPerCall codes per call; index moves past every code looked at, found or
    // not, so the caller calls again until it reaches codes.size(), and a negative index gives
    // nothing.
    for (int n = 0; n < kLastPricesPerCall && index >= 0 && index < static_cast<int>(codes.size());
         ++n, ++index) {
        const String& code = codes[static_cast<size_t>(index)];
        const auto it = m_lastPrices.find(code);
        if (it == m_lastPrices.end() || it->second.empty()) continue;
        // The last bar of a code's series is the one reported.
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
    const int year = cursor / 10000;
    const CArchiveMarginSet* set = nullptr;
    // The file of a Wednesday holds the weeks up to the Friday before it.
    const CDate wednesday = LatestWednesday(now);
    // `through` is five days before the Wednesday, and it only decides whether a header-only file
    // answers.
    const int result = YearSet(m_marginsByYear, year, now, kMarginCurrentYear, wednesday,
                               wednesday.MinusDays(5), kMarginYear, set);
    if (result < 0) return result;
    out.clear();
    const auto entries = set->find(code);
    if (entries != set->end())
        CopyWindow(entries->second, cursor, last, out, [](const CMarginRecord& m) {
            return CWebMarginRecord{m.date, m.buy, m.sell};
        });
    // As in GetPrices, the cursor advances whether or not the code had entries.
    cursor = NextCursor(year, last);
    return 0;
}

String CWebArchive::ReceivingText(const String& file, uint64_t received, uint64_t expected) {
    // When the length is unknown, only the received count is shown.
    const String count = FormatDoubleThousands(static_cast<double>(received));
    const String of =
        expected ? String(count + "/" + FormatDoubleThousands(static_cast<double>(expected)))
                 : count;
    return FormatText("アーカイブファイル%sをダウンロード中(%sバイト)", file.c_str(), of.c_str());
}

StringList CWebArchive::WidestReceivingTexts() {
    StringList texts;
    // Each kind's name built from an eight-digit number, with maxBytes as both counts, gives the
    // longest status text that kind can show.
    for (const Kind* kind : {&kBrands, &kDivides, &kPriceYear, &kPriceCurrentYear, &kLastPrices,
                             &kMarginYear, &kMarginCurrentYear})
        texts.push_back(
            ReceivingText(FormatText(kind->nameFormat, 20261228), kind->maxBytes, kind->maxBytes));
    return texts;
}

String CWebArchive::GetErrorText(int result) {
    // -1 through -599 are negated HTTP statuses, so -404 reports status 404.
    if (result <= -1 && result >= -599)
        return FormatText("HTTPサーバーがステータスコード%dを返しました", -result);
    // The codes within a thousand below kTempFolderFailed carry an errno, which subtraction
    // recovers.
    if (result < kTempFolderFailed && result > kTempFolderFailed - 1000)
        return CTempFile::FolderErrorText(kTempFolderFailed - result);
    switch (result) {
    case kUnpackFailed:
        return "圧縮ファイルの解凍に失敗しました。";
    case kFileAccess:
        return "ファイルアクセスに失敗しました。";
    case kNoArchive:
        return "アーカイブがありません。";
    case kNoSeries:
        return "該当の時系列データがありません。";
    case kNoHost:
        return NoHostText(CWebHosts::kArchiveHost);
    case kNotAHost:
        return NotAHostText(CWebHosts::kArchiveHost);
    case kPasswordRefused:
        return PasswordRefusedText(CWebHosts::kArchiveHost);
    case kEmptyFile:
        return "ダウンロードしたファイルが空でした。";
    default:
        return "不明なエラーが発生しました。";
    }
}
