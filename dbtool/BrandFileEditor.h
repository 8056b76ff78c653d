// What the editors of the per-brand file tables (daily prices and margin
// balances) share: commands over a period, quick files, no choice of every
// listed brand, and one folder of files in the data folder.
#pragma once

#include "JobEditor.h"

class CBrandFileEditor : public CJobEditor {
public:
    bool HasPeriod() const override;
    bool HasQuickDB() const override;
    bool CanSelectAllListed() const override;

    // data folder + "/" + the table's folder
    String GetFileFolder() const;

protected:
    // `folder` is the table's folder in the data folder ("daily", "margin").
    CBrandFileEditor(IEditorHost& host, std::unique_ptr<CWebMarket> market,
                     IEditorHost::TableKind kind, const char* folder);
    ~CBrandFileEditor();

private:
    const char* m_folder;
};
