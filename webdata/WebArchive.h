// The archive downloader: one file from the archive server holds a whole
// market's brands, splits, a year of prices or margins; it is fetched once,
// unpacked in process and answers every later question from memory.
#pragma once

#include "core/DBRows.h"
#include "webdata/ArchiveSets.h"
#include "webdata/HttpClient.h"
#include "webdata/WebRecords.h"

#include <ctime>
#include <functional>
#include <map>
#include <vector>

class CWebHosts;

// Told, on the job's thread, the status line while an archive file arrives
// (which file, how much has come) with the bytes received and the file's
// announced length (0 when the server announced none), and the empty text
// once its transfer ended.
using CArchiveStatus =
    std::function<void(const String& text, uint64_t received, uint64_t expected)>;

// An archive file that a job could not use, and the result that says why.
struct CArchiveMiss {
    String file; // its name on the server, "priceyear-20260105.bin"
    int result = 0;
};

class CWebArchive {
public:
    enum : int {
        kUnpackFailed = -20000, // also: not a gzip stream, or unpacked past its kind's cap
        kFileAccess = -20001,   // also: cut inside a record, or no record names a brand
        kNoArchive = -20002,
        kNoSeries = -20003,
        kNoHost = -20004,          // ArchiveHost set to nothing: nothing is asked
        kEmptyFile = -20005,       // every try answered without a byte
        kNotAHost = -20006,        // ArchiveHost set to what is no host: nothing is asked
        kPasswordRefused = -20007, // the server refused ArchiveHost's user and password
        // Less the system's reason (an errno value): the temporary folder
        // could not hold the download or what it unpacks to.
        kTempFolderFailed = -20100,
    };
    static constexpr int kLastPricesPerCall = 50;

    // The largest unpacked file of each kind that the downloader reads: past
    // it the file cannot be a real one, and unpacking stops. Figures with
    // room to spare: at most 10,000 brands (the market lists fewer than half
    // that), codes of at most 16 bytes with their zero, names of 256.
    static constexpr uint64_t kMaxBrands = 10000;
    static constexpr uint64_t kCodeBytes = 16;
    static constexpr uint64_t kTextBytes = 256;
    static constexpr uint64_t kHeaderBytes = 8;
    // Code, category, market, business, name, unit, lending, four figures.
    static constexpr uint64_t kMaxBrandBytes =
        kHeaderBytes + kMaxBrands * (kCodeBytes + 4 + 3 * kTextBytes + 8 + 32);
    // Code, date, ratio; at most 100 splits a brand.
    static constexpr uint64_t kMaxDivideBytes = kHeaderBytes + kMaxBrands * 100 * (kCodeBytes + 8);
    // Code, date, four prices and the volume; 366 days of a year.
    static constexpr uint64_t kMaxPriceYearBytes =
        kHeaderBytes + kMaxBrands * 366 * (kCodeBytes + 24);
    // The last business day; a month of days at the most.
    static constexpr uint64_t kMaxLastPriceBytes =
        kHeaderBytes + kMaxBrands * 31 * (kCodeBytes + 24);
    // Code, date, buy and sell balance; 53 weeks of a year.
    static constexpr uint64_t kMaxMarginYearBytes =
        kHeaderBytes + kMaxBrands * 53 * (kCodeBytes + 20);

    // The archive server from the host settings (Ranzel.conf).
    CWebArchive();
    explicit CWebArchive(const CWebHosts& hosts);
    // The archive server given as "host[:port]", empty for none; caFile as
    // the client's.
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

    // A job of the database tool begins: files that failed in an earlier
    // job are asked for again. Within a job a file that failed (after the
    // client's tries) is not asked again; its calls fail at once with its
    // result, so the pages answer for it. `status` hears of every file the
    // job fetches until EndJob.
    void BeginJob(CArchiveStatus status = {}) {
        m_misses.clear();
        m_status = std::move(status);
    }
    void EndJob() { m_status = nullptr; }
    // "アーカイブファイルpriceyear-20261215.binをダウンロード中(1,234/2,345,678バイト)";
    // without the length when the server announced none.
    static String ReceivingText(const String& file, uint64_t received, uint64_t expected);
    // The line at its widest for each kind of file: named by a day, its
    // count and length those of the largest file the kind may be.
    static StringList WidestReceivingTexts();
    // The files that calls of this job could not use, in the order met.
    const std::vector<CArchiveMiss>& GetMisses() const { return m_misses; }

    // The dates that name the files, from the local time.
    static CDate LatestSaturday(const std::tm& now);
    static CDate LatestWednesday(const std::tm& now);
    // Today, or the weekday before when today is a weekend day or the time
    // is before 15:50 (15:40 for the last prices).
    static CDate PriceDay(const std::tm& now);
    static CDate LastPriceDay(const std::tm& now);

    CHttpClient& GetClient() { return m_client; }

private:
    // One kind of archive file: its name on the server ("%d" to fill), the
    // names of the download and of the unpacked file, and its cap.
    struct Kind {
        const char* nameFormat;
        const char* downloadName;
        const char* unpackedName;
        uint64_t maxBytes;
    };
    static const Kind kBrands, kDivides, kPriceYear, kPriceCurrentYear, kLastPrices, kMarginYear,
        kMarginCurrentYear;

    // The kind's file (its "%d" filled with `number`) into the set, by
    // Download; a file that failed in this job fails again at once.
    template <typename Set>
    int Fetch(const Kind& kind, int number, Set& set, bool headerAnswers = false);
    // Downloads the file, unpacks it and loads it into the set; both files
    // are gone on return. A file cut inside a record, or whose records hold
    // no valid one, fails, leaving the set empty; a file of the header alone
    // is an answer only when `headerAnswers`.
    template <typename Set>
    int Download(const Kind& kind, const String& file, Set& set, bool headerAnswers);
    // The job's failure of the file; null when it has none.
    const CArchiveMiss* FindMiss(const String& file) const;
    // Keeps the file's failure for the rest of the job (once).
    void Missed(const String& file, int result);
    // A year's records, or the failure of its file (named) that downloaded
    // and unpacked but could not be read: that file is not asked for again.
    template <typename Set> struct Year {
        Set set;
        int result = 0;
        String file;
    };
    // The year's set, fetched when the year has no entry yet: the current
    // year's file of `day`, which holds the days up to `through`, or another
    // year's file of that year. While `through` lies before the year's first
    // trading day the current year's file holds no record yet; from that day
    // on its header alone is a broken file.
    template <typename Set>
    int YearSet(std::map<int, Year<Set>>& years, int year, const std::tm& now, const Kind& current,
                const CDate& day, const CDate& through, const Kind& other, const Set*& set);

    String m_host;
    CHttpClient m_client;
    CArchiveBrandSet m_brands;
    CArchiveDivideSet m_splits;
    CArchivePriceSet m_lastPrices;
    std::map<int, Year<CArchivePriceSet>> m_pricesByYear;
    std::map<int, Year<CArchiveMarginSet>> m_marginsByYear;
    std::vector<CArchiveMiss> m_misses;
    CArchiveStatus m_status;
};
