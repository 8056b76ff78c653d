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

namespace {

// One run of an editor's download: the editor's facade lives as long as the
// tool, so each run begins a job of its own (archive files that failed in
// the last one are asked for again), and the box that closes it names the
// archive files it could not use.
class CDownloadJob : public CWorker {
public:
    CDownloadJob(CWorker& editor, CWebMarket& market) : m_editor(editor), m_market(market) {}

    void OnDialogInit(int mode) override { m_editor.OnDialogInit(mode); }
    void Run(CWorkerProgress* progress, int mode) override {
        // While an archive file arrives the status line tells of it and the
        // bar follows its bytes; after, the job's own line and steps are back.
        String before;
        bool fetching = false;
        m_market.BeginJob([&](const String& text, uint64_t received, uint64_t expected) {
            if (!fetching) before = progress->GetStatus();
            fetching = !text.empty();
            if (fetching)
                progress->Receiving(received, expected);
            else
                progress->Received();
            progress->SetStatus(fetching ? text : before);
        });
        m_editor.Run(progress, mode);
        m_market.EndJob();
        progress->SetNote(m_market.GetArchiveNote());
    }

private:
    CWorker& m_editor;
    CWebMarket& m_market;
};

} // namespace

void CJobEditor::RunDownload() {
    CDownloadJob job(*this, GetMarket());
    GetHost().RunWorker("", job, 0, IEditorHost::WorkerDialog::Cancellable);
}
