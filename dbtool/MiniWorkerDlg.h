// CMiniWorkerDlg: the progress dialog without buttons of the price deletion
// and the quick-file builders; the job starts as the dialog opens.
#pragma once

#include "dbtool/JobDlg.h"

class CMiniWorkerDlg : public CJobDlg {
public:
    static constexpr int kTickMs = 100;

    CMiniWorkerDlg(wxWindow* parent, const String& title, CWorker* worker, int mode);

    // kAnswerOk when the job ended without an error text; kAnswerCancel when
    // it set one or no thread could be started (the text is in the block).
    int DoModal();

private:
    void OnTick() override;
};
