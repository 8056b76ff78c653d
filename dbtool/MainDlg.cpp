// The main dialog: its controls laid out in dialog units, the enabling rules
// of the chosen editor, and the commands, which read the selection and the
// period, copy the folder into the editor and call it. Only 終了 (or Enter)
// ends the dialog; the close box and Escape do nothing.
#include "dbtool/MainDlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dirdlg.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "dbtool/MiniWorkerDlg.h"
#include "dbtool/NewDatabase.h"
#include "dbtool/TableDispDlg.h"
#include "dbtool/WorkerDlg.h"
#include "platform/date_picker.h"
#include "platform/dialog_layout.h"
#include "platform/ui.h"
#include "webdata/WebMarket.h"

using platform::ui::ToWx;

// m_chooseFile starts on the real file dialogs; m_editors maps a table kind and this dialog,
// acting as the editors' host, to the editor to use.
CMainDlg::CMainDlg(wxWindow* parent, const String& dataFolder, int fragmentTolerance,
                   EditorSource editors)
    : wxDialog(parent, wxID_ANY, ToWx("データベースエディタ"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX),
      m_dataFolder(dataFolder), m_fragmentTolerance(fragmentTolerance),
      m_editors(std::move(editors)),
      m_chooseFile([this](FileChoice choice) { return ChooseWithDialog(choice); }) {
    SetFont(platform::ui::MakeFont("MS UI Gothic", 90));
    CreateControls();
    // Escape does nothing; Enter triggers 終了 as the affirmative button.
    SetEscapeId(wxID_NONE);
    SetAffirmativeId(kIdExit);
    // Only a close the system allows to be refused is refused; a forced close goes ahead.
    Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& event) {
        if (event.CanVeto())
            event.Veto();
        else
            event.Skip();
    });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_OK); }, kIdExit);
    // The binding covers every id from kIdBrandTable through kIdMarginTable, so a table radio
    // whose id fell outside that range would not refresh the enabling.
    Bind(
        wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { UpdateControls(); }, kIdBrandTable,
        kIdMarginTable);
    // These three need a brand list read from the selection box; the plain commands below read
    // none.
    for (int id : {kIdDownload, kIdDelete, kIdExportCsv})
        Bind(wxEVT_BUTTON, &CMainDlg::OnListCommand, this, id);
    for (int id : {kIdDisplay, kIdImportCsv, kIdAddQuickDB})
        Bind(wxEVT_BUTTON, &CMainDlg::OnPlainCommand, this, id);
    Bind(wxEVT_BUTTON, &CMainDlg::OnCreateQuickDB, this, kIdCreateQuickDB);
    Bind(wxEVT_BUTTON, &CMainDlg::OnNewDatabase, this, kIdNewDatabase);
    Bind(wxEVT_BUTTON, &CMainDlg::OnBrowseFolder, this, kIdBrowseFolder);
    Bind(wxEVT_BUTTON, &CMainDlg::OnBrowseBrandFile, this, kIdBrowseBrandFile);
    // Run once at start so the enabling matches the brand table, which is checked by default.
    UpdateControls();
    CentreOnParent();
}

void CMainDlg::CreateControls() {
    const CDialogLayout du(*this);
    auto at = [&du](int x, int y) { return du.At(x, y); };
    auto size = [&du](int w, int h) { return du.Size(w, h); };
    auto box = [&](const char* label, int x, int y, int w, int h) {
        new wxStaticBox(this, wxID_ANY, ToWx(label), at(x, y), size(w, h));
    };
    auto radio = [&](int id, const char* label, int x, int y, int w, bool first = false) {
        return new wxRadioButton(this, id, ToWx(label), at(x, y), size(w, 10),
                                 first ? wxRB_GROUP : 0);
    };
    auto button = [&](int id, const char* label, int x, int y, int w) {
        return new wxButton(this, id, ToWx(label), at(x, y), size(w, 15));
    };
    // All sizes and positions here are dialog units that CDialogLayout converts to pixels for the
    // dialog's font.
    SetClientSize(size(330, 258));

    box("カレントDBフォルダ", 7, 4, 316, 30);
    new wxTextCtrl(this, kIdFolder, ToWx(m_dataFolder), at(14, 15), size(218, 13));
    button(kIdBrowseFolder, "...", 236, 14, 20);
    button(kIdNewDatabase, "新規作成", 262, 14, 54);

    box("操作テーブル", 7, 37, 316, 28);
    // Each first radio passed with first set starts a new group with wxRB_GROUP; the radios after
    // it join that group.
    radio(kIdBrandTable, "銘柄テーブル", 14, 49, 72, true)->SetValue(true);
    radio(kIdDivideTable, "株式分割テーブル", 88, 49, 80);
    radio(kIdPriceTable, "株価テーブル", 172, 49, 68);
    radio(kIdMarginTable, "信用残テーブル", 244, 49, 72);

    box("銘柄指定", 7, 68, 316, 94);
    radio(kIdTypedCodes, "個別指定", 14, 80, 60, true);
    new wxTextCtrl(this, kIdCodesEdit, wxString(), at(80, 78), size(236, 13));
    radio(kIdBrandFile, "銘柄ファイル指定", 14, 96, 72);
    new wxTextCtrl(this, kIdBrandFileEdit, wxString(), at(90, 94), size(202, 13));
    button(kIdBrowseBrandFile, "...", 296, 93, 20);
    radio(kIdFromCode, "銘柄テーブルに存在する銘柄コードが", 14, 112, 150);
    new wxTextCtrl(this, kIdLowerBound, "1000", at(166, 110), size(40, 13), 0,
                   wxTextValidator(wxFILTER_DIGITS));
    new wxStaticText(this, wxID_ANY, ToWx("以降の銘柄"), at(210, 112), size(60, 9));
    radio(kIdAllListed, "上場している全銘柄 (銘柄コード 1300～9999)", 14, 128, 290);
    // The quick-file choice is checked at start although the group begins at 個別指定.
    radio(kIdQuickFileCodes, "クイックDB（株価用）に登録されている銘柄", 14, 144, 290)
        ->SetValue(true);
    // GTK keeps one radio of a group checked; this hidden one takes the
    // check when 1026 is disabled, so that no visible choice is checked.
    m_noSelection = new wxRadioButton(this, wxID_ANY, wxString(), at(0, 0), size(1, 1));
    m_noSelection->Hide();

    box("期間指定", 7, 165, 316, 46);
    radio(kIdPeriod, "個別指定", 14, 178, 50, true)->SetValue(true);
    // Both date boxes start on today, so an untouched period is the single current day.
    const wxDateTime today = wxDateTime::Today();
    new platform::ui::DatePicker(this, kIdFrom, today, at(66, 176), size(80, 14));
    new wxStaticText(this, wxID_ANY, ToWx("～"), at(150, 179), size(10, 9));
    new platform::ui::DatePicker(this, kIdTo, today, at(162, 176), size(80, 14));
    radio(kIdLatestDay, "直近日のみ", 252, 178, 64);
    auto* archive =
        new wxCheckBox(this, kIdArchiveFirst, ToWx("ダウンロード時にWebアーカイブを利用する"),
                       at(14, 195), size(250, 10));
    archive->SetValue(true);

    button(kIdDownload, "ダウンロード", 7, 217, 60);
    button(kIdDisplay, "表示", 70, 217, 60);
    button(kIdDelete, "削除", 133, 217, 60);
    button(kIdImportCsv, "CSVインポート", 196, 217, 60);
    button(kIdExportCsv, "CSVエクスポート", 259, 217, 64);
    button(kIdCreateQuickDB, "クイックDB作成", 7, 236, 70);
    button(kIdAddQuickDB, "クイックDB追加", 80, 236, 70);
    auto* exit = button(kIdExit, "終了", 263, 236, 60);
    exit->SetDefault();
}

// The modal result is ignored: the dialog can only end through 終了, and 1 is returned each time.
int CMainDlg::DoModal() {
    // A window manager that starts after the tool (as a desktop does) takes
    // the dialog in without giving it the keyboard.
    platform::ui::GiveKeyboardOnceManaged(this, this);
    ShowModal();
    return 1;
}

CTableEditor& CMainDlg::GetEditor() {
    // Checked in order; when none of the first three table radios is checked, the margin editor is
    // the answer.
    if (IsChecked(kIdBrandTable)) return m_editors(kBrandTable, *this);
    if (IsChecked(kIdDivideTable)) return m_editors(kDivideTable, *this);
    if (IsChecked(kIdPriceTable)) return m_editors(kPriceTable, *this);
    return m_editors(kMarginTable, *this);
}

// Works for radios and check boxes; any other control or an id with no window reads as unchecked.
bool CMainDlg::IsChecked(int id) const {
    const wxWindow* window = FindWindow(id);
    if (const auto* radio = dynamic_cast<const wxRadioButton*>(window)) return radio->GetValue();
    if (const auto* check = dynamic_cast<const wxCheckBox*>(window)) return check->GetValue();
    return false;
}

void CMainDlg::UpdateControls() {
    CTableEditor& editor = GetEditor();
    for (int id : {kIdPeriod, kIdLatestDay, kIdFrom, kIdTo})
        FindWindow(id)->Enable(editor.HasPeriod());
    for (int id : {kIdCreateQuickDB, kIdAddQuickDB})
        FindWindow(id)->Enable(editor.HasQuickDB());
    auto* allListed = static_cast<wxRadioButton*>(FindWindow(kIdAllListed));
    allListed->Enable(editor.CanSelectAllListed());
    // When the editor forbids all-listed while it is checked, the hidden radio takes the check, so
    // ReadBrandList matches none of its choices and leaves selection.choice at its default.
    if (!editor.CanSelectAllListed() && allListed->GetValue()) m_noSelection->SetValue(true);
}

String CMainDlg::GetFolderText() const {
    return platform::ui::FromWx(static_cast<wxTextCtrl*>(FindWindow(kIdFolder))->GetValue());
}

bool CMainDlg::ReadBrandList(CBrandList& brands) {
    using Choice = CBrandSelection::Choice;
    auto text = [this](int id) {
        return platform::ui::FromWx(static_cast<wxTextCtrl*>(FindWindow(id))->GetValue());
    };
    CBrandSelection selection;
    if (IsChecked(kIdTypedCodes))
        selection.choice = Choice::Typed;
    else if (IsChecked(kIdBrandFile))
        selection.choice = Choice::File;
    else if (IsChecked(kIdFromCode))
        selection.choice = Choice::FromCode;
    else if (IsChecked(kIdAllListed))
        selection.choice = Choice::AllListed;
    else if (IsChecked(kIdQuickFileCodes))
        selection.choice = Choice::QuickFile;
    // Every text box is read whatever the choice, and the selection decides which to use.
    selection.typedCodes = text(kIdCodesEdit);
    selection.brandFile = text(kIdBrandFileEdit);
    selection.lowerBound = text(kIdLowerBound);
    selection.dataFolder = GetFolderText();
    String message;
    if (selection.Read(brands, message)) return true;
    // The selection's own failure text is shown with an empty caption, and the command stops.
    platform::ui::MessageBox(this, message, "");
    return false;
}

bool CMainDlg::ReadPeriod(CDownloadPeriod& period) {
    period.latestDayOnly = IsChecked(kIdLatestDay);
    // A box whose text names no day reads as the empty date, which stops the
    // command below.
    auto date = [this](int id) {
        const wxDateTime value = static_cast<platform::ui::DatePicker*>(FindWindow(id))->GetValue();
        CDate result;
        if (value.IsValid()) {
            result.year = value.GetYear();
            // wxDateTime numbers months from zero, so January (0) becomes month 1 here.
            result.month = static_cast<int>(value.GetMonth()) + 1;
            result.day = value.GetDay();
        }
        return result;
    };
    period.from = date(kIdFrom);
    period.to = date(kIdTo);
    for (const CDate& d : {period.from, period.to}) {
        if (d.year == 0 || d.month == 0 || d.day == 0) {
            platform::ui::MessageBox(this, "ダウンロードする期間を正しく入力してください", "");
            return false;
        }
    }
    // A from day later than the to day is swapped rather than refused, so the period always runs
    // forward.
    if (period.to.ToInt() < period.from.ToInt()) std::swap(period.from, period.to);
    return true;
}

void CMainDlg::OnListCommand(wxCommandEvent& event) {
    CTableEditor& editor = GetEditor();
    CBrandList brands;
    // The brand list is read before the period, and the period only for an editor that has one, so
    // a bad date never blocks a brand-table command.
    if (!ReadBrandList(brands)) return;
    CDownloadPeriod period;
    if (editor.HasPeriod() && !ReadPeriod(period)) return;
    // The folder text is copied into the editor before every command, so an edited folder takes
    // effect without any other step.
    editor.SetDataFolder(GetFolderText());
    switch (event.GetId()) {
    case kIdDownload:
        // The archive check box is read only for a download.
        editor.GetMarket().SetArchiveFirst(IsChecked(kIdArchiveFirst));
        editor.Download(period, brands);
        break;
    case kIdDelete:
        editor.Delete(period, brands);
        break;
    // Reached by kIdExportCsv, the only other id bound to this handler.
    default:
        editor.ExportCsv(period, brands);
        break;
    }
}

void CMainDlg::OnPlainCommand(wxCommandEvent& event) {
    CTableEditor& editor = GetEditor();
    editor.SetDataFolder(GetFolderText());
    switch (event.GetId()) {
    case kIdDisplay:
        editor.Display();
        break;
    case kIdImportCsv:
        editor.ImportCsv();
        break;
    // Reached by kIdAddQuickDB; the fragment tolerance is set before the call that uses it.
    default:
        editor.SetFragmentTolerance(m_fragmentTolerance);
        editor.AddQuickDB();
        break;
    }
}

void CMainDlg::OnCreateQuickDB(wxCommandEvent&) {
    CTableEditor& editor = GetEditor();
    CBrandList brands;
    if (!ReadBrandList(brands)) return;
    editor.SetDataFolder(GetFolderText());
    editor.SetFragmentTolerance(m_fragmentTolerance);
    editor.CreateQuickDB(brands);
}

void CMainDlg::OnNewDatabase(wxCommandEvent&) {
    // The callback asks whether to create a missing folder; a non-empty result is shown in a box
    // with the new-database caption.
    const String message = CNewDatabase::Create(GetFolderText(), [this] {
        return platform::ui::MessageBox(this, "フォルダは存在しません。作成しますか？",
                                        CNewDatabase::kCaption,
                                        platform::ui::kButtonsYesNo) == platform::ui::kAnswerYes;
    });
    if (!message.empty()) platform::ui::MessageBox(this, message, CNewDatabase::kCaption);
}

void CMainDlg::OnBrowseFolder(wxCommandEvent&) {
    wxDirDialog dialog(this, ToWx("DBフォルダを選択してください"), wxString(),
                       wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK) return;
    // When FromWxExact gives no value, the folder box keeps its old text.
    const std::optional<std::string> path = platform::ui::FromWxExact(dialog.GetPath());
    if (path) static_cast<wxTextCtrl*>(FindWindow(kIdFolder))->SetValue(ToWx(*path));
}

void CMainDlg::OnBrowseBrandFile(wxCommandEvent&) {
    const String path = m_chooseFile(FileChoice::BrandFile);
    // An empty path from a cancelled chooser leaves the box unchanged.
    if (!path.empty()) static_cast<wxTextCtrl*>(FindWindow(kIdBrandFileEdit))->SetValue(ToWx(path));
}

String CMainDlg::ChooseWithDialog(FileChoice choice) {
    // Only SaveCsv opens a save chooser, with 無題 as its default name; the brand file filters text
    // files and the others CSV files.
    const bool save = choice == FileChoice::SaveCsv;
    const char* filter = choice == FileChoice::BrandFile
                             ? "テキストファイル (*.txt)|*.txt|すべてのファイル (*.*)|*.*"
                             : "カンマ区切りファイル (*.csv)|*.csv|すべてのファイル (*.*)|*.*";
    using platform::ui::FileDialogMode;
    // A chooser that yields no path gives the empty string, which callers treat as cancelled.
    return String(platform::ui::ChooseFile(this, save ? FileDialogMode::Save : FileDialogMode::Open,
                                           filter, save ? "無題" : "", "csv")
                      .value_or(std::string()));
}

int CMainDlg::Message(const String& text, const String& caption, int buttons, bool hasOwner) {
    // hasOwner false passes no parent window to the box.
    return platform::ui::MessageBox(hasOwner ? this : nullptr, text, caption, buttons);
}

int CMainDlg::RunWorker(const String& title, CWorker& worker, int mode, WorkerDialog dialog,
                        String* errorText) {
    int result = 0;
    if (dialog == WorkerDialog::Cancellable) {
        result = CWorkerDlg(this, title, &worker, mode).DoModal();
    } else {
        CMiniWorkerDlg progress(this, title, &worker, mode);
        result = progress.DoModal();
        // The error text is copied only from the mini dialog, only on a non-OK answer, and only
        // when the caller passed somewhere to put it.
        if (result != platform::ui::kAnswerOk && errorText)
            *errorText = progress.GetProgress().GetError();
    }
    // The progress dialog ends right after the box it owns: the window
    // manager can give the keyboard back to the dialog it unmaps next and
    // leave it with no window at all, or with another program's window,
    // neither of which the user chose.
    platform::ui::GiveKeyboardOnceManaged(this, this);
    return result;
}

String CMainDlg::ChooseCsvToSave() {
    return m_chooseFile(FileChoice::SaveCsv);
}

String CMainDlg::ChooseCsvToOpen() {
    return m_chooseFile(FileChoice::OpenCsv);
}

void CMainDlg::Display(TableKind kind, CTableEditor& editor) {
    const String database = editor.GetDatabasePath();
    const String folder = editor.GetDataFolder();
    switch (kind) {
    case TableKind::Brand:
        CBrandDispDlg(this, database).DoModal();
        break;
    case TableKind::Divide:
        CDivideDispDlg(this, database).DoModal();
        break;
    case TableKind::Price:
        // The price and margin dialogs also get their per-brand subfolders, daily and margin,
        // under the data folder.
        CPriceDispDlg(this, database, folder + "/daily").DoModal();
        break;
    case TableKind::Margin:
        CMarginDispDlg(this, database, folder + "/margin").DoModal();
        break;
    }
}
