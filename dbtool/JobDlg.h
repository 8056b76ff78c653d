// What the two progress dialogs share: the progress block, the job thread,
// the timer that polls the block, and the bar and status line it updates.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include "core/String.h"
#include "dbtool/Worker.h"
#include "dbtool/WorkerThread.h"

class wxGauge;
class wxStaticText;

class CJobDlg : public wxDialog {
public:
    enum { kIdBar = 2001, kIdStatus = 2002 };

    CWorkerProgress& GetProgress() { return m_progress; }

protected:
    // Builds the window with the title as its caption; the subclass adds the
    // bar and status line with AddProgressControls.
    CJobDlg(wxWindow* parent, const String& title, CWorker* worker, int mode, int tickMs);
    ~CJobDlg() override;

    // Adds the bar and the status line, both widened, with the dialog, as far
    // as the jobs' widest status lines need and the screen allows; the
    // pixels added, for the subclass to place what it adds after.
    int AddProgressControls(wxPoint barAt, wxSize barSize, wxPoint statusAt, wxSize statusSize);
    // Resets the block and starts the job and the timer; false when no
    // thread could be made (nothing runs then).
    bool StartJob();
    // The bar and the status line from the block.
    void ShowProgress();
    // Stops the timer and joins the thread; after the job has ended or been
    // told to cancel.
    void StopJob();
    bool IsJobRunning() const { return m_thread.IsRunning(); }

    // Called on each tick after ShowProgress; the job may have ended.
    virtual void OnTick() = 0;
    bool HasJobEnded() const { return m_thread.HasEnded(); }

private:
    void OnTimer(wxTimerEvent& event);
    void OnClose(wxCloseEvent& event);
    void ShowStatus(const wxString& status);

    CWorker* m_worker;
    int m_mode;
    int m_tickMs;
    CWorkerProgress m_progress;
    CWorkerThread m_thread;
    wxTimer m_timer;
    wxGauge* m_bar = nullptr;
    wxStaticText* m_status = nullptr;
    wxString m_shownStatus;
};
