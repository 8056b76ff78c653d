// One window serves the four display dialogs; they differ in caption, list
// id, columns and whether a code is typed. Boxes are owned by the dialog and
// have an empty caption.
#include "dbtool/TableDispDlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dbtool/TableRowsView.h"
#include "platform/ui.h"

using platform::ui::ToWx;

// Lays out an optional code row, the list and a close button in one column; tables needing a code
// load on the show button, and the brand table loads on its own when the dialog initialises.
CTableDispDlg::CTableDispDlg(wxWindow* parent, const char* caption, int listId,
                             const char* codeLabel, CTableDisplay table)
    : wxDialog(parent, wxID_ANY, ToWx(caption), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      m_table(std::move(table)) {
    SetFont(platform::ui::MakeFont("MS UI Gothic", 90));
    auto* column = new wxBoxSizer(wxVERTICAL);
    if (m_table.NeedsCode()) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticText(this, wxID_ANY, ToWx(codeLabel)), 0,
                 wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(6));
        // m_code stays null for the brand table; the list's top margin and Load both test it.
        m_code =
            new wxTextCtrl(this, kIdCode, wxString(), wxDefaultPosition, FromDIP(wxSize(80, -1)));
        row->Add(m_code, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(6));
        row->Add(new wxButton(this, kIdShow, ToWx("表示")), 0, wxALIGN_CENTER_VERTICAL);
        column->Add(row, 0, wxALL, FromDIP(8));
        Bind(wxEVT_BUTTON, &CTableDispDlg::OnShow, this, kIdShow);
    }
    int width = 0;
    for (const CTableDisplay::Column& c : m_table.GetColumns())
        width += c.width;
    // The list starts as wide as its columns plus 30: columns of 100 and 200 give 330 by 360, in
    // DIP.
    m_list = new CTableRowsView(this, listId, wxDefaultPosition, FromDIP(wxSize(width + 30, 360)),
                                m_table);
    // Only the list takes the spare height (proportion 1); without the code row above it, it also
    // needs its own top margin.
    column->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT | (m_code ? 0 : wxTOP), FromDIP(8));
    auto* close = new wxButton(this, wxID_OK, ToWx("閉じる"));
    close->SetDefault();
    column->Add(close, 0, wxALIGN_RIGHT | wxALL, FromDIP(8));
    SetSizerAndFit(column);
    if (!m_table.NeedsCode()) {
        // event.Skip keeps the default init handling; a failed load ends the dialog through
        // CallAfter, after the init event has been handled.
        Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
            event.Skip();
            if (!Load()) CallAfter([this] { EndModal(wxID_OK); });
        });
    }
    CentreOnParent();
}

void CTableDispDlg::OnShow(wxCommandEvent&) {
    Load();
}

bool CTableDispDlg::Load() {
    // Without a code box the code is empty, and CTableDisplay decides what that means.
    const String code = m_code ? platform::ui::FromWx(m_code->GetValue()) : String();
    String message;
    if (!m_table.Load(code, message)) {
        // Refill is skipped on failure, so the rows shown before stay in the list.
        platform::ui::MessageBox(this, message, "");
        return false;
    }
    // ShowAllColumns runs after Refill so that it measures the list as refilled.
    m_list->Refill();
    ShowAllColumns();
    return true;
}

void CTableDispDlg::ShowAllColumns() {
    // Room for the columns and the vertical scroll bar, as far as the screen allows.
    const int wanted =
        m_list->GetColumnsWidth() + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this) + FromDIP(4);
    // For example, columns of 500 plus a 17-pixel scroll bar plus 4 want 521; a client width of
    // 480 gives 41, and the dialog widens by that, capped at the screen's work-area width.
    const int grow = wanted - m_list->GetClientSize().x;
    if (grow <= 0) return;
    const wxRect screen = wxDisplay(this).GetClientArea();
    SetSize(std::min(GetSize().x + grow, screen.width), GetSize().y);
    // When widening pushed the right edge past the work area, the dialog moves left until its
    // right edge meets it; its height and vertical position stay.
    if (GetRect().GetRight() > screen.GetRight())
        Move(screen.GetRight() - GetSize().x, GetPosition().y);
}

// The empty code label is never shown: the brand table needs no code, so no code row is built.
CBrandDispDlg::CBrandDispDlg(wxWindow* parent, const String& databasePath)
    : CTableDispDlg(parent, "銘柄データの表示", kIdList, "",
                    CTableDisplay(CTableDisplay::Kind::Brand, databasePath)) {}

CDivideDispDlg::CDivideDispDlg(wxWindow* parent, const String& databasePath)
    : CTableDispDlg(parent, "分割データの表示", kIdList, "銘柄コード",
                    CTableDisplay(CTableDisplay::Kind::Divide, databasePath)) {}

CPriceDispDlg::CPriceDispDlg(wxWindow* parent, const String& databasePath,
                             const String& dailyFolder)
    : CTableDispDlg(parent, "株価データの表示", kIdList, "銘柄コード",
                    CTableDisplay(CTableDisplay::Kind::Price, databasePath, dailyFolder)) {}

// This label alone ends in " :", unlike the other code labels.
CMarginDispDlg::CMarginDispDlg(wxWindow* parent, const String& databasePath,
                               const String& marginFolder)
    : CTableDispDlg(parent, "信用残データの表示", kIdList, "銘柄コード :",
                    CTableDisplay(CTableDisplay::Kind::Margin, databasePath, marginFolder)) {}
