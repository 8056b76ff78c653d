// The cancellable progress dialog: 開始 runs the job (again after a failure),
// each tick shows the bar, status and times, and the end of the job brings
// the completion message or the job's error text.
#include "dbtool/WorkerDlg.h"

#include <wx/button.h>
#include <wx/stattext.h>

#include "core/TextUtil.h"
#include "platform/dialog_layout.h"
#include "platform/ui.h"

CWorkerDlg::CWorkerDlg(wxWindow* parent, const String& title, CWorker* worker, int mode)
    : CJobDlg(parent, title, worker, mode, kTickMs) {
    using platform::ui::ToWx;
    const CDialogLayout du(*this);
    SetClientSize(du.Size(220, 92));
    // The buttons stay in the middle of a widened dialog.
    const wxPoint shift(
        AddProgressControls(du.At(7, 7), du.Size(206, 10), du.At(7, 22), du.Size(206, 10)) / 2, 0);
    new wxStaticText(this, wxID_ANY, ToWx("経過時間："), du.At(7, 40), du.Size(40, 9));
    m_elapsed = new wxStaticText(this, kIdElapsed, ToWx("00分00秒"), du.At(48, 40), du.Size(60, 9));
    new wxStaticText(this, wxID_ANY, ToWx("残り時間："), du.At(112, 40), du.Size(40, 9));
    // Blank until the job gives something to estimate from.
    m_remaining = new wxStaticText(this, kIdRemaining, wxString(), du.At(153, 40), du.Size(60, 9));
    m_start = new wxButton(this, kIdStart, ToWx("開始"), du.At(56, 66) + shift, du.Size(50, 16));
    auto* abort =
        new wxButton(this, kIdAbort, ToWx("中止"), du.At(114, 66) + shift, du.Size(50, 16));
    abort->SetDefault();
    SetAffirmativeId(kIdAbort);
    Bind(wxEVT_BUTTON, &CWorkerDlg::OnStart, this, kIdStart);
    Bind(wxEVT_BUTTON, &CWorkerDlg::OnAbort, this, kIdAbort);
    CentreOnParent();
}

int CWorkerDlg::DoModal() {
    ShowModal();
    return platform::ui::kAnswerOk;
}

void CWorkerDlg::OnStart(wxCommandEvent&) {
    if (IsJobRunning()) return;
    m_startTime = std::time(nullptr);
    if (!StartJob()) {
        platform::ui::MessageBox(this, "バックグラウンドスレッドの開始に失敗しました", kCaption);
        return;
    }
    m_start->Disable();
}

void CWorkerDlg::OnTick() {
    const long elapsed = static_cast<long>(std::time(nullptr) - m_startTime);
    m_elapsed->SetLabel(platform::ui::ToWx(FormatDuration(static_cast<unsigned>(elapsed))));
    CWorkerProgress& progress = GetProgress();
    m_remaining->SetLabel(platform::ui::ToWx(
        RemainingText(elapsed, progress.current, progress.total, progress.GetTransfer())));
    if (!HasJobEnded()) return;
    StopJob();
    m_start->Enable();
    // A failed job leaves the dialog open for 開始 to run it again; its box
    // carries the job's caption as every other box of the job does.
    const bool failed = !progress.GetError().empty();
    platform::ui::MessageBox(this, progress.ClosingText(), kCaption);
    if (!failed) EndModal(wxID_OK);
}

void CWorkerDlg::OnAbort(wxCommandEvent&) {
    if (IsJobRunning()) {
        GetProgress().cancel = true;
        StopJob();
        platform::ui::MessageBox(
            this, GetProgress().WithNote("ダウンロードまたは処理を中断しました"), kCaption);
    }
    EndModal(wxID_OK);
}
