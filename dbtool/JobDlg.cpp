// The progress dialogs' common half. The close box and Escape never end a
// dialog whose job runs: the block lives in the dialog; a forced close ends
// the job first.
#include "dbtool/JobDlg.h"

#include <wx/gauge.h>
#include <wx/stattext.h>

#include "platform/ui.h"

CJobDlg::CJobDlg(wxWindow* parent, const String& title, CWorker* worker, int mode, int tickMs)
    : wxDialog(parent, wxID_ANY, platform::ui::ToWx(title), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_worker(worker), m_mode(mode), m_tickMs(tickMs), m_timer(this) {
    SetFont(platform::ui::MakeFont("MS UI Gothic", 90));
    SetEscapeId(wxID_NONE);
    Bind(wxEVT_TIMER, &CJobDlg::OnTimer, this);
    Bind(wxEVT_CLOSE_WINDOW, &CJobDlg::OnClose, this);
}

CJobDlg::~CJobDlg() {
    m_timer.Stop();
    m_thread.Join();
}

void CJobDlg::AddProgressControls(wxPoint barAt, wxSize barSize, wxPoint statusAt,
                                  wxSize statusSize) {
    m_bar = new wxGauge(this, kIdBar, 100, barAt, barSize, wxGA_HORIZONTAL | wxGA_SMOOTH);
    m_status = new wxStaticText(this, kIdStatus, wxString(), statusAt, statusSize,
                                wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
}

bool CJobDlg::StartJob() {
    m_progress.Reset();
    if (!m_worker) return false;
    if (!m_thread.Start(*m_worker, m_progress, m_mode)) return false;
    ShowProgress();
    m_timer.Start(m_tickMs);
    return true;
}

void CJobDlg::ShowProgress() {
    m_bar->SetRange(100);
    m_bar->SetValue(ProgressPercent(m_progress.current, m_progress.total));
    const wxString status = platform::ui::ToWx(m_progress.GetStatus());
    if (m_status->GetLabel() != status) m_status->SetLabel(status);
}

void CJobDlg::StopJob() {
    m_timer.Stop();
    m_thread.Join();
}

void CJobDlg::OnTimer(wxTimerEvent&) {
    ShowProgress();
    OnTick();
}

void CJobDlg::OnClose(wxCloseEvent& event) {
    if (event.CanVeto()) {
        event.Veto();
        return;
    }
    // A close that cannot be refused (the program is asked to end) stops the
    // job as 中止 does; a job that does not read the flag runs to its end.
    m_progress.cancel = true;
    StopJob();
    event.Skip();
}
