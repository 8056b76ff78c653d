// The table editor of the brand table "銘柄" of the stock database: downloads, deletes,
// displays, CSV import and export.
#pragma once

#include "StockTableEditor.h"

class CDBBatch;
class CRanzel3;
struct CWebPriceRecord;

class CBrandEditor : public CStockTableEditor {
public:
    explicit CBrandEditor(IEditorHost& host, std::unique_ptr<CWebMarket> market = nullptr);
    ~CBrandEditor();

    bool CanSelectAllListed() const override;
    void ImportCsv() override;
    void ExportCsv(const CDownloadPeriod& period, const CBrandList& brands) override;

    // The brand download.
    void Run(CWorkerProgress* progress, int mode) override;

    // Code texts as unsigned bytes over the shorter length, then the shorter first.
    static bool LessByCode(const CWebPriceRecord& a, const CWebPriceRecord& b);

private:
    bool DeleteRows(CRanzel3& db, const String& code) override;
    // The pseudo-brands as brand rows, written again on every download.
    static void InsertPseudoBrands(CRanzel3& db, CDBBatch& batch);
    // The rows of the brand list that the source has; lastCode is the code
    // of the latest row written.
    void DownloadRows(CWorkerProgress* progress, CRanzel3& db, CDBBatch& batch, String& lastCode);
};
