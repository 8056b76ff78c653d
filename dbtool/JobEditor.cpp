// The editors' shared command copies, download run and display.
#include "JobEditor.h"

#include "webdata/WebMarket.h"

CJobEditor::CJobEditor(IEditorHost& host, std::unique_ptr<CWebMarket> market,
                       IEditorHost::TableKind kind)
    : CTableEditor(host, std::move(market)), m_kind(kind) {}

CJobEditor::~CJobEditor() = default;

void CJobEditor::Display() {
    GetHost().Display(m_kind, *this);
}

void CJobEditor::TakeCommand(const CDownloadPeriod& period, const CBrandList& brands) {
    if (&brands != &m_brands) m_brands = brands;
    m_period = period;
}

void CJobEditor::RunDownload() {
    GetHost().RunWorker("", *this, 0, IEditorHost::WorkerDialog::Cancellable);
}
