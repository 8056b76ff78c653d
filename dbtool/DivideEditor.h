// The table editor of the split table of the stock database: downloads, deletes,
// displays, CSV import and export.
#pragma once

#include "StockTableEditor.h"

class CDivideEditor : public CStockTableEditor {
public:
    explicit CDivideEditor(IEditorHost& host, std::unique_ptr<CWebMarket> market = nullptr);
    ~CDivideEditor();

    bool CanSelectAllListed() const override;
    void ImportCsv() override;
    void ExportCsv(const CDownloadPeriod& period, const CBrandList& brands) override;

    // The split download.
    void Run(CWorkerProgress* progress, int mode) override;

private:
    bool DeleteRows(CRanzel3& db, const String& code) override;
};
