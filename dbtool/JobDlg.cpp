// The progress dialogs' common half. The close box and Escape never end a
// dialog whose job runs: the block lives in the dialog; a forced close ends
// the job first.
#include "dbtool/JobDlg.h"

#include <algorithm>

#include <wx/display.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include "dbtool/StatusTexts.h"
#include "platform/text_wrap.h"
#include "platform/ui.h"
#include "webdata/WebArchive.h"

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

namespace {

// Each line a job may show at its widest: codes as wide as the market's
// (four characters with letters in the second and fourth place, or five
// digits), a day with a two-digit month and day, counts beyond the number
// of listed brands, every kind of archive file at its largest.
StringList WidestStatusTexts() {
    StringList texts = CWebArchive::WidestReceivingTexts();
    for (const char* code : {"9W9W", "99999"})
        for (const String& text : StatusTextsFor(code, CDate(20261228), 99999))
            texts.push_back(text);
    return texts;
}

} // namespace

// A status line that reads on one line is easier to follow than one whose
// break moves as its numbers grow; only a screen too narrow for the widest
// lines leaves them to wrap.
int CJobDlg::AddProgressControls(wxPoint barAt, wxSize barSize, wxPoint statusAt,
                                 wxSize statusSize) {
    m_bar = new wxGauge(this, kIdBar, 100, barAt, barSize, wxGA_HORIZONTAL | wxGA_SMOOTH);
    m_status =
        new wxStaticText(this, kIdStatus, wxString(), statusAt, statusSize, wxST_NO_AUTORESIZE);
    int widest = 0;
    for (const String& text : WidestStatusTexts())
        widest = std::max(widest, m_status->GetTextExtent(platform::ui::ToWx(text)).x);
    const int frame = GetSize().x - GetClientSize().x;
    const int room = wxDisplay(this).GetClientArea().width - frame - 2 * statusAt.x;
    const int grow = std::min(widest, room) - statusSize.x;
    if (grow <= 0) return 0;
    m_bar->SetSize(barSize.x + grow, barSize.y);
    m_status->SetSize(statusSize.x + grow, statusSize.y);
    SetClientSize(GetClientSize().x + grow, GetClientSize().y);
    return grow;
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
    const int percent = BarPercent(m_progress.current, m_progress.total, m_progress.GetTransfer());
    if (percent < 0) {
        m_bar->Pulse();
    } else {
        m_bar->SetRange(100);
        m_bar->SetValue(percent);
    }
    const wxString status = platform::ui::ToWx(m_progress.GetStatus());
    if (status != m_shownStatus) ShowStatus(status);
}

// The status line is the only word of what the job does, so it is never cut:
// it wraps at its width, and lines beyond its room move the controls below
// it down and make the dialog taller (never shorter, so it does not jump).
void CJobDlg::ShowStatus(const wxString& status) {
    m_shownStatus = status;
    const auto measure = [this](const std::wstring& line) {
        return m_status->GetTextExtent(wxString(line)).x;
    };
    m_status->SetLabelText(
        wxString(platform::text::WrapText(status.ToStdWstring(), m_status->GetSize().x, measure)));
    m_status->InvalidateBestSize();
    const int lack = m_status->GetBestSize().y - m_status->GetSize().y;
    if (lack <= 0) return;
    const int below = m_status->GetRect().GetBottom();
    for (wxWindow* child : GetChildren())
        if (child != m_status && child->GetPosition().y > below)
            child->Move(child->GetPosition().x, child->GetPosition().y + lack);
    m_status->SetSize(m_status->GetSize().x, m_status->GetSize().y + lack);
    SetClientSize(GetClientSize().x, GetClientSize().y + lack);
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
