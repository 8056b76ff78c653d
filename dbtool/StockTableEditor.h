// What the editors of the stock database's own tables (brands and splits)
// share: no period, no quick files, a download of the brand list, and a
// deletion of each listed brand's rows.
#pragma once

#include "JobEditor.h"

class CRanzel3;

class CStockTableEditor : public CJobEditor {
public:
    bool HasPeriod() const override;
    bool HasQuickDB() const override;
    void Download(const CDownloadPeriod& period, const CBrandList& brands) override;
    void Delete(const CDownloadPeriod& period, const CBrandList& brands) override;
    void CreateQuickDB(const CBrandList& brands) override;
    void AddQuickDB() override;

protected:
    // `deletedFormat` reports how many brands had rows deleted ("%d").
    CStockTableEditor(IEditorHost& host, std::unique_ptr<CWebMarket> market,
                      IEditorHost::TableKind kind, const char* deletedFormat);
    ~CStockTableEditor();

    // Deletes one brand's rows of this table; false when it had none.
    virtual bool DeleteRows(CRanzel3& db, const String& code) = 0;

private:
    const char* m_deletedFormat;
};
