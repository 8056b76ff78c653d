// The progress dialog that cannot be cancelled: it ends by itself when the
// job has returned, and not before.
#include "dbtool/MiniWorkerDlg.h"

#include "platform/ui.h"

CMiniWorkerDlg::CMiniWorkerDlg(wxWindow* parent, const String& title, CWorker* worker, int mode)
    : CJobDlg(parent, title, worker, mode, kTickMs) {
    SetClientSize(Size(200, 36));
    AddProgressControls(At(7, 7), Size(186, 10), At(7, 21), Size(186, 10));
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
