// The table editor of the per-brand daily price files in "daily": downloads, deletes,
// displays, CSV import and export.
#pragma once

#include "BrandFileEditor.h"

class CChart;

class CPriceEditor : public CBrandFileEditor {
public:
    explicit CPriceEditor(IEditorHost& host, std::unique_ptr<CWebMarket> market = nullptr);
    ~CPriceEditor();

    void Download(const CDownloadPeriod& period, const CBrandList& brands) override;
    void Delete(const CDownloadPeriod& period, const CBrandList& brands) override;
    void ImportCsv() override;
    void ExportCsv(const CDownloadPeriod& period, const CBrandList& brands) override;
    void CreateQuickDB(const CBrandList& brands) override;
    void AddQuickDB() override;

    // The folder of the price files: data folder + "/daily".
    String GetDailyFolder() const { return GetFileFolder(); }

    // Mode 0 downloads (latest day or the period), mode 1 deletes.
    void Run(CWorkerProgress* progress, int mode) override;

private:
    void DownloadLatestDay(CWorkerProgress& progress);
    void DownloadPeriod(CWorkerProgress& progress);
    void DeleteRecords(CWorkerProgress& progress);
    // Loads the brand's file, merges the bars (they win on equal dates) and
    // the fillers (only where the file has no bar), rewrites it; false with
    // the error text set when the file cannot be read or written.
    bool MergeIntoFile(CWorkerProgress& progress, const String& code, const CChart& bars,
                       const CChart& fillers);
};
