// The progress dialog that cannot be cancelled: it ends by itself when the
// job has returned, and not before.
#include "dbtool/MiniWorkerDlg.h"

#include "platform/dialog_layout.h"
#include "platform/ui.h"

CMiniWorkerDlg::CMiniWorkerDlg(wxWindow* parent, const String& title, CWorker* worker, int mode)
    : CJobDlg(parent, title, worker, mode, kTickMs) {
    const CDialogLayout du(*this);
    SetClientSize(du.Size(200, 36));
    AddProgressControls(du.At(7, 7), du.Size(186, 10), du.At(7, 21), du.Size(186, 10));
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
        event.Skip();
        if (!StartJob()) {
            GetProgress().SetError("バックグラウンドスレッドの開始に失敗しました");
            CallAfter([this] { EndModal(wxID_CANCEL); });
        }
    });
    CentreOnParent();
}

int CMiniWorkerDlg::DoModal() {
    return ShowModal() == wxID_OK ? platform::ui::kAnswerOk : platform::ui::kAnswerCancel;
}

void CMiniWorkerDlg::OnTick() {
    if (!HasJobEnded()) return;
    StopJob();
    EndModal(GetProgress().GetError().empty() ? wxID_OK : wxID_CANCEL);
}
