// The table editor of the split table of the stock database: downloads, deletes,
// displays, CSV import and export.
#pragma once

#include "JobEditor.h"

class CDivideEditor : public CJobEditor {
public:
    explicit CDivideEditor(IEditorHost& host, std::unique_ptr<CWebMarket> market = nullptr);
    ~CDivideEditor();

    bool HasPeriod() const override;
    bool HasQuickDB() const override;
    bool CanSelectAllListed() const override;
    void Download(const CDownloadPeriod& period, const CBrandList& brands) override;
    void Delete(const CDownloadPeriod& period, const CBrandList& brands) override;
    void ImportCsv() override;
    void ExportCsv(const CDownloadPeriod& period, const CBrandList& brands) override;
    void CreateQuickDB(const CBrandList& brands) override;
    void AddQuickDB() override;

    // The split download.
    void Run(CWorkerProgress* progress, int mode) override;

private:
};
