// The archive downloader: one file from the archive server holds a whole
// market's brands, splits, a year of prices or margins; it is fetched once,
// unpacked in process and answers every later question from memory.
#pragma once

#include "core/DBRows.h"
#include "webdata/ArchiveSets.h"
#include "webdata/HttpClient.h"
#include "webdata/WebRecords.h"

#include <ctime>
#include <map>
#include <vector>

class CWebArchive {
public:
    enum : int {
        kUnpackFailed = -20000, // also: not a gzip stream, or unpacked past the cap
        kFileAccess = -20001,
        kNoArchive = -20002,
        kNoSeries = -20003,
    };
    static constexpr int kLastPricesPerCall = 50;
    static constexpr uint64_t kMaxUnpackedBytes = uint64_t(1) << 30;

    // The archive server from the host settings (Ranzel.conf).
    CWebArchive();
    // The archive server given as "host[:port]"; caFile as the client's.
    explicit CWebArchive(const String& host, const String& caFile = String());
    virtual ~CWebArchive() = default;

    // 0 filled; 1 the code is not in the archive (record untouched); negative on failure.
    int GetBrand(const String& code, CBrandRecord& record);
    int GetBrand(const String& code, CBrandRecord& record, const std::tm& now);
    // 0 with the brand's splits, codes left empty; 1 not in the archive (list emptied).
    int GetDivide(const String& code, std::vector<CDivideRow>& rows);
    int GetDivide(const String& code, std::vector<CDivideRow>& rows, const std::tm& now);
    // The bars of one calendar year from the cursor (yyyymmdd) up to `last`;
    // the cursor moves past them. Archive prices need no split undoing.
    int GetPrices(int& cursor, int last, const String& code, std::vector<CWebPriceRecord>& out,
                  bool& needsSplitAdjustment);
    int GetPrices(int& cursor, int last, const String& code, std::vector<CWebPriceRecord>& out,
                  bool& needsSplitAdjustment, const std::tm& now);
    // The last bars of up to 50 codes from `index` on; the index moves past them.
    int GetLastPrices(int& index, const StringList& codes, std::vector<CWebPriceRecord>& out);
    int GetLastPrices(int& index, const StringList& codes, std::vector<CWebPriceRecord>& out,
                      const std::tm& now);
    // As GetPrices, for the weekly margin balances.
    int GetMargin(int& cursor, int last, const String& code, std::vector<CWebMarginRecord>& out);
    int GetMargin(int& cursor, int last, const String& code, std::vector<CWebMarginRecord>& out,
                  const std::tm& now);

    static String GetErrorText(int result);

    // The dates that name the files, from the local time.
    static CDate LatestSaturday(const std::tm& now);
    static CDate LatestWednesday(const std::tm& now);
    // Today, or the weekday before when today is a weekend day or the time
    // is before 15:50 (15:40 for the last prices).
    static CDate PriceDay(const std::tm& now);
    static CDate LastPriceDay(const std::tm& now);

    CHttpClient& GetClient() { return m_client; }

private:
    // Downloads the path (its "%d" filled with `number`), unpacks it and
    // loads the unpacked file into the set; both files are gone on return.
    template <typename Set>
    int Fetch(const char* pathFormat, int number, const char* downloadName,
              const char* unpackedName, Set& set);

    String m_host;
    CHttpClient m_client;
    CArchiveBrandSet m_brands;
    CArchiveDivideSet m_splits;
    CArchivePriceSet m_lastPrices;
    std::map<int, CArchivePriceSet> m_pricesByYear;
    std::map<int, CArchiveMarginSet> m_marginsByYear;
};
