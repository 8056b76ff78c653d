// What the four table editors share: each runs its own jobs over the period
// and brand list its command copied in, and shows its table in the display
// dialog of its kind.
#pragma once

#include "TableEditor.h"

class CJobEditor : public CTableEditor, public CWorker {
public:
    void Display() override;

protected:
    CJobEditor(IEditorHost& host, std::unique_ptr<CWebMarket> market, IEditorHost::TableKind kind);
    ~CJobEditor();

    // Copies the command's period and brands (the list not when it is the
    // editor's own); the job reads the copies on its thread.
    void TakeCommand(const CDownloadPeriod& period, const CBrandList& brands);
    // The download: this editor's job, mode 0, under the cancellable
    // progress dialog with the empty title; each run is a job of the
    // facade's (CWebMarket::BeginJob).
    void RunDownload();

    CDownloadPeriod m_period;
    CBrandList m_brands;

private:
    IEditorHost::TableKind m_kind;
};
