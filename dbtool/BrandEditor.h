// The table editor of the brand table "銘柄" of the stock database: downloads, deletes,
// displays, CSV import and export.
#pragma once

#include "JobEditor.h"

class CDBBatch;
class CRanzel3;
struct CWebPriceRecord;

class CBrandEditor : public CJobEditor {
public:
    explicit CBrandEditor(IEditorHost& host, std::unique_ptr<CWebMarket> market = nullptr);
    ~CBrandEditor();

    bool HasPeriod() const override;
    bool HasQuickDB() const override;
    bool CanSelectAllListed() const override;
    void Download(const CDownloadPeriod& period, const CBrandList& brands) override;
    void Delete(const CDownloadPeriod& period, const CBrandList& brands) override;
    void ImportCsv() override;
    void ExportCsv(const CDownloadPeriod& period, const CBrandList& brands) override;
    void CreateQuickDB(const CBrandList& brands) override;
    void AddQuickDB() override;

    // The brand download.
    void Run(CWorkerProgress* progress, int mode) override;

    // Code texts as unsigned bytes over the shorter length, then the shorter first.
    static bool LessByCode(const CWebPriceRecord& a, const CWebPriceRecord& b);

private:
    // The pseudo-brands as brand rows, written again on every download.
    static void InsertPseudoBrands(CRanzel3& db, CDBBatch& batch);
    // The rows of the brand list that the source has; lastCode is the code
    // of the latest row written.
    void DownloadRows(CWorkerProgress* progress, CRanzel3& db, CDBBatch& batch, String& lastCode);
};
