// The table editor of the per-brand margin balance files in "margin": downloads, deletes,
// displays, CSV import and export.
#pragma once

#include "BrandFileEditor.h"

class CMargin;

class CMarginEditor : public CBrandFileEditor {
public:
    explicit CMarginEditor(IEditorHost& host, std::unique_ptr<CWebMarket> market = nullptr);
    ~CMarginEditor();

    void Download(const CDownloadPeriod& period, const CBrandList& brands) override;
    void Delete(const CDownloadPeriod& period, const CBrandList& brands) override;
    void ImportCsv() override;
    void ExportCsv(const CDownloadPeriod& period, const CBrandList& brands) override;
    void CreateQuickDB(const CBrandList& brands) override;
    void AddQuickDB() override;

    // The folder of the margin files: data folder + "/margin".
    String GetMarginFolder() const { return GetFileFolder(); }

    // The period download, whatever the mode.
    void Run(CWorkerProgress* progress, int mode) override;

private:
    // Loads the brand's file, merges the entries (they win on equal dates),
    // rewrites it; false with the error text set when the file cannot be
    // read or written.
    bool MergeIntoFile(CWorkerProgress& progress, const String& code, const CMargin& entries);
};
