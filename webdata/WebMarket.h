// The market data facade: the one door through which the database tool's
// table editors get brands, splits, prices, latest prices and margin
// balances. It asks the archive first when told to and the web pages
// otherwise or when the archive fails.
#pragma once

#include "core/DBRows.h"
#include "core/String.h"
#include "webdata/WebArchive.h"
#include "webdata/WebHistory.h"
#include "webdata/WebRecords.h"
#include "webdata/WebStock.h"

#include <memory>
#include <vector>

// What the facade needs of the archive downloader; results 0 or above are
// answers (1: the code is not in the archive), negative ones failures.
class CArchiveSource {
public:
    virtual ~CArchiveSource() = default;
    virtual int GetBrand(const String& code, CBrandRecord& record) = 0;
    virtual int GetDivide(const String& code, std::vector<CDivideRow>& rows) = 0;
    virtual int GetPrices(int& cursor, int lastDate, const String& code, CWebPriceRecords& records,
                          bool& needsAdjustment) = 0;
    virtual int GetLastPrices(int& index, const StringList& codes, CWebPriceRecords& records) = 0;
    virtual int GetMargin(int& cursor, int lastDate, const String& code,
                          CWebMarginRecords& records) = 0;
    // The text of a result in the archive's band, -29999 to -20000.
    virtual String GetErrorText(int code) const = 0;
    virtual void SetClock(const CWebClock&) {}
    // A job begins, its status line told of the archive files it fetches
    // until it ends; the archive files that the job could not use.
    virtual void BeginJob(const CArchiveStatus&) {}
    virtual void EndJob() {}
    virtual std::vector<CArchiveMiss> GetMisses() const { return {}; }
};

// The archive server's downloader as the facade's archive.
class CWebArchiveSource : public CArchiveSource {
public:
    // Without an archive, one on the archive server of the host settings.
    explicit CWebArchiveSource(std::unique_ptr<CWebArchive> archive = nullptr);

    int GetBrand(const String& code, CBrandRecord& record) override;
    int GetDivide(const String& code, std::vector<CDivideRow>& rows) override;
    int GetPrices(int& cursor, int lastDate, const String& code, CWebPriceRecords& records,
                  bool& needsAdjustment) override;
    int GetLastPrices(int& index, const StringList& codes, CWebPriceRecords& records) override;
    int GetMargin(int& cursor, int lastDate, const String& code,
                  CWebMarginRecords& records) override;
    String GetErrorText(int code) const override { return CWebArchive::GetErrorText(code); }
    void SetClock(const CWebClock& clock) override { m_clock = clock; }
    void BeginJob(const CArchiveStatus& status) override { m_archive->BeginJob(status); }
    void EndJob() override { m_archive->EndJob(); }
    std::vector<CArchiveMiss> GetMisses() const override { return m_archive->GetMisses(); }

private:
    std::unique_ptr<CWebArchive> m_archive;
    CWebClock m_clock;
};

class CWebMarket {
public:
    // Without a source, the archive server's downloader (CWebArchiveSource).
    explicit CWebMarket(std::unique_ptr<CArchiveSource> archive = nullptr);
    virtual ~CWebMarket();
    CWebMarket(const CWebMarket&) = delete;
    CWebMarket& operator=(const CWebMarket&) = delete;

    // The process-wide facade, made on first use.
    static CWebMarket& GetInstance();

    void SetArchiveFirst(bool archiveFirst) { m_archiveFirst = archiveFirst; }
    bool GetArchiveFirst() const { return m_archiveFirst; }
    void SetSites(const CWebSites& sites);
    void SetClock(const CWebClock& clock);

    // A job of the database tool begins: archive files that an earlier job
    // could not use are asked for again, and so is a broker that did not
    // answer; `status` hears of each archive file while it arrives, until
    // EndJob.
    void BeginJob(const CArchiveStatus& status = {}) {
        m_archive->BeginJob(status);
        m_history.BeginJob();
    }
    void EndJob() { m_archive->EndJob(); }
    // Which archive files this job could not use and why, the pages having
    // answered in their place; empty when there were none.
    String GetArchiveNote() const;

    virtual int GetBrand(const String& code, CBrandRecord& record);
    virtual int GetDivide(const String& code, std::vector<CDivideRow>& rows);
    virtual int GetPrices(int& cursor, int lastDate, const String& code, CWebPriceRecords& records,
                          bool& needsAdjustment);
    virtual int GetLastPrices(int& index, const StringList& codes, CWebPriceRecords& records);
    virtual int GetMargin(int& cursor, int lastDate, const String& code,
                          CWebMarginRecords& records);
    virtual int GetBrandList(int page, StringList& codes);
    virtual String GetErrorText(int code) const;

    CWebStock& Stock() { return m_stock; }
    CWebHistory& History() { return m_history; }

private:
    CWebStock m_stock;
    CWebHistory m_history;
    std::unique_ptr<CArchiveSource> m_archive;
    bool m_archiveFirst = true;
};
