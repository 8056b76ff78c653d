// CWorkerDlg: the progress dialog of downloads. The user starts the job with
// 開始 and may stop it with 中止; it shows elapsed and remaining time.
#pragma once

#include <ctime>

#include "dbtool/JobDlg.h"

class wxButton;

class CWorkerDlg : public CJobDlg {
public:
    enum { kIdAbort = wxID_OK, kIdStart = 2000, kIdElapsed = 2003, kIdRemaining = 2004 };
    static constexpr int kTickMs = 500;
    static constexpr const char* kCaption = "ダウンロードまたは処理";

    CWorkerDlg(wxWindow* parent, const String& title, CWorker* worker, int mode);

    // Returns when the dialog has closed: after the completion message, or
    // after 中止 (which waits for a running job to stop).
    int DoModal();

private:
    void OnStart(wxCommandEvent& event);
    void OnAbort(wxCommandEvent& event);
    void OnTick() override;

    wxButton* m_start = nullptr;
    wxStaticText* m_elapsed = nullptr;
    wxStaticText* m_remaining = nullptr;
    std::time_t m_startTime = 0;
};
