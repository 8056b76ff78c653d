// The settings dialog's window: its controls in dialog units, the system's
// colour and font choosers, and the events it forwards to CConfigEditor.
#include "dialogs/ConfigDlg.h"

#include "core/SettingsDocument.h"
#include "dialogs/ColorButton.h"
#include "dialogs/ConfigListView.h"
#include "navigation/NewNameDlg.h"
#include "platform/ui.h"

#include <cmath>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/colordlg.h>
#include <wx/fontdlg.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

using platform::ui::FromWx;
using platform::ui::ToWx;

// The chooser keeps the user's custom colours for the life of the process.
wxColourData& ColourChooserData() {
    static wxColourData data;
    return data;
}

std::optional<int> ChooseColour(wxWindow* owner, int colour) {
    wxColourData& data = ColourChooserData();
    // Black is a colour too: the chooser never opens at the one picked last.
    data.SetColour(platform::ui::ColourFromRef(colour));
    wxColourDialog dialog(owner, &data);
    // Cancel leaves the shared data as it was, custom colours included, and picks nothing.
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    // Copied back so that custom colours made in this chooser are offered the next time.
    data = dialog.GetColourData();
    return platform::ui::ColourToRef(data.GetColour());
}

// GTK's font chooser has no colour: the colour chooser follows it in the
// same step, and its Cancel keeps the entry's colour.
std::optional<CFontSetting> ChooseFont(wxWindow* owner, const CFontSetting& current) {
    // The chooser starts from fresh data, so nothing of current but its colour reaches the result.
    wxFontData data;
    data.EnableEffects(true);
    wxFontDialog dialog(owner, data);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    const wxFont font = dialog.GetFontData().GetChosenFont();
    // A chooser that returns no valid font counts as Cancel.
    if (!font.IsOk()) return std::nullopt;
    return FontSettingFrom(font, ChooseColour(owner, current.colour).value_or(current.colour));
}

std::optional<String> PromptForName(wxWindow* owner, const String& caption, const String& label) {
    CNewNameDlg prompt(caption, label);
    // The prompt's DoModal answers 1 for an accepted name; any other answer counts as Cancel.
    if (prompt.DoModal(owner) != 1) return std::nullopt;
    return prompt.GetName();
}

// A combo is refilled only when its names changed, so that it does not flicker.
void SetChoiceItems(wxChoice* choice, const StringList& names, int selected) {
    wxArrayString items;
    for (const String& name : names)
        items.Add(ToWx(name));
    if (choice->GetStrings() != items) choice->Set(items);
    // An index of -1 leaves the combo with nothing selected.
    choice->SetSelection(selected);
}

} // namespace

// Example: a 10.5 point bold slanted font gives size 105, bold and italic, since any style but
// normal counts as italic.
CFontSetting FontSettingFrom(const wxFont& font, int colour) {
    return CFontSetting(FromWx(font.GetFaceName()),
                        static_cast<int>(std::lround(font.GetFractionalPointSize() * 10)),
                        font.GetNumericWeight() >= 700, font.GetStyle() != wxFONTSTYLE_NORMAL,
                        colour);
}

// SetChoosers can replace these, for example in tests.
CConfigDlg::Choosers CConfigDlg::SystemChoosers() {
    return {ChooseColour, ChooseFont, PromptForName};
}

CConfigDlg::CConfigDlg(wxWindow* parent, const String& profileFolder)
    : m_editor(profileFolder, *this), m_choosers(SystemChoosers()) {
    Create(parent, wxID_ANY, ToWx("設定の変更"), wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    // Set before the controls are made, since ConvertDialogToPixels scales by the window's font.
    SetFont(platform::ui::MakeFont("MS Shell Dlg", 80));
    CreateControls();
    BindEvents();
    // The rows go in first, because ShowState fills the value column only for rows the list
    // already has.
    for (const StyleTableRow& row : GetStyleTable())
        m_list->AppendRow(row.label);
    m_editor.Open(CSettingsDocument::GetInstance().GetSection("Config"));
    ShowState();
    CentreOnParent();
}

void CConfigDlg::CreateControls() {
    auto at = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
    auto size = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };
    SetClientSize(size(326, 167));

    // Labels and radio buttons take the size GTK needs for their text.
    new wxStaticText(this, wxID_ANY, ToWx("現在の設定"), at(7, 9));
    // Only the width is converted; a height of -1 lets GTK size the combo.
    m_userSettings = new wxChoice(this, kIdUserSettings, at(59, 7), wxSize(size(98, 0).x, -1));
    new wxStaticText(this, wxID_ANY, ToWx("標準のスタイル"), at(7, 25));
    m_styles = new wxChoice(this, kIdStandardStyles, at(59, 23), wxSize(size(98, 0).x, -1));
    new wxButton(this, kIdNew, ToWx("新規作成"), at(161, 7), size(51, 13));
    new wxButton(this, kIdCopy, ToWx("コピー"), at(214, 7), size(51, 13));
    new wxButton(this, kIdDelete, ToWx("削除"), at(267, 7), size(51, 13));

    m_list = new CConfigListViewCtrl(this, kIdList, at(7, 45), size(218, 91));
    m_list->AddColumn(200);
    m_list->AddColumn(100);

    // The three radios form one group started here; EnableKind leaves only one of them enabled.
    m_kinds[0] = new wxRadioButton(this, kIdNumberKind, ToWx("数値"), at(230, 45), wxDefaultSize,
                                   wxRB_GROUP);
    m_edit = new wxTextCtrl(this, kIdEdit, wxString(), at(243, 58), size(72, 12));
    m_kinds[1] = new wxRadioButton(this, kIdColourKind, ToWx("色"), at(230, 75));
    m_colourButton = new CColorButton(this, kIdColourButton, at(243, 86), size(72, 12));
    m_kinds[2] = new wxRadioButton(this, kIdFontKind, ToWx("フォント"), at(230, 104));
    m_fontButton = new CColorButton(this, kIdFontButton, at(243, 116), size(72, 12));

    // Enter in the dialog runs OK.
    auto* ok = new wxButton(this, wxID_OK, "OK", at(161, 146), size(50, 14));
    ok->SetDefault();
    m_apply = new wxButton(this, kIdApply, ToWx("適用"), at(215, 146), size(50, 14));
    // wxID_CANCEL needs no handler: wx ends the modal loop with it, as it does for the close box.
    new wxButton(this, wxID_CANCEL, ToWx("キャンセル"), at(269, 146), size(50, 14));
}

void CConfigDlg::BindEvents() {
    auto on = [this](int id, std::function<void()> handler) {
        Bind(
            wxEVT_BUTTON, [handler](wxCommandEvent&) { handler(); }, id);
    };
    // Each step of the editor, then the dialog shows the editor's state again.
    auto step = [this](void (CConfigEditor::*action)()) {
        return [this, action] {
            (m_editor.*action)();
            ShowState();
            KeepCurrentRow();
        };
    };
    // OK is bound here, so wx's own OK handling never runs and the dialog closes only when OnOk
    // calls EndModal.
    on(wxID_OK, [this] { OnOk(); });
    on(kIdApply, step(&CConfigEditor::Apply));
    on(kIdNew, step(&CConfigEditor::New));
    on(kIdCopy, step(&CConfigEditor::Copy));
    on(kIdDelete, step(&CConfigEditor::Delete));
    on(kIdColourButton, [this] { OnColourButton(); });
    on(kIdFontButton, [this] { OnFontButton(); });
    Bind(
        wxEVT_CHOICE,
        [this](wxCommandEvent&) {
            // No range check here: the chosen file's values replace the edited ones when it loads.
            m_editor.SwitchUserSetting(m_userSettings->GetSelection());
            ShowState();
        },
        kIdUserSettings);
    Bind(
        wxEVT_CHOICE,
        [this](wxCommandEvent&) {
            m_editor.LoadStandardStyle(m_styles->GetSelection());
            ShowState();
        },
        kIdStandardStyles);
    // ChangeValue raises no wxEVT_TEXT, so only typing reaches OnEditChanged through this binding.
    Bind(
        wxEVT_TEXT, [this](wxCommandEvent&) { OnEditChanged(); }, kIdEdit);
    m_list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { OnRowSelected(); });
}

wxRadioButton* CConfigDlg::GetKindButton(int id) const {
    for (wxRadioButton* button : m_kinds)
        if (button->GetId() == id) return button;
    // None of the three radios has that id.
    return nullptr;
}

void CConfigDlg::ShowState() {
    SetChoiceItems(m_userSettings, m_editor.GetUserSettings(), m_editor.GetSelectedUserSetting());
    SetChoiceItems(m_styles, m_editor.GetStandardStyles(), m_editor.GetSelectedStandardStyle());
    // Every row's value column is rewritten from the editor, blank where the row has no item or no
    // value yet.
    for (int row = 0; row < static_cast<int>(m_list->GetItemCount()); ++row)
        m_list->SetCellText(row, 1, m_editor.GetRowText(row));
    m_apply->Enable(m_editor.IsApplyEnabled());
}

void CConfigDlg::KeepCurrentRow() {
    const int current = m_editor.GetCurrentItem();
    // Nothing to do without a current item, or when its value passes the check.
    if (current < 0 || m_editor.IsCurrentInRange()) return;
    m_list->SetSelection(current);
    m_list->SetFocus();
}

void CConfigDlg::OnRowSelected() {
    const int row = m_list->GetSelection();
    // row is wxNOT_FOUND when nothing is selected; ItemOf gives the blank item for it, so unless
    // blocked it ends as kRowWithoutItem.
    switch (m_editor.ChooseRow(row)) {
    case CConfigEditor::kRowBlocked:
        KeepCurrentRow();
        return;
    case CConfigEditor::kRowWithoutItem:
        return;
    case CConfigEditor::kRowShown:
        // ShowItem runs before MakeCurrent, so the previous row is still current while the shown
        // value is written back.
        ShowItem(row);
        m_editor.MakeCurrent(row);
        return;
    }
}

void CConfigDlg::EnableKind(int kindId) {
    for (wxRadioButton* button : m_kinds) {
        // Example: for a colour row only 色 is enabled and checked, and only the colour button
        // takes clicks.
        const bool on = button->GetId() == kindId;
        button->Enable(on);
        if (on) button->SetValue(true);
    }
    m_edit->Enable(kindId == kIdNumberKind);
    m_colourButton->Enable(kindId == kIdColourKind);
    m_fontButton->Enable(kindId == kIdFontKind);
}

void CConfigDlg::ShowItem(int row) {
    const CConfigItem& item = m_editor.ItemOf(row);
    const CVariant value = m_editor.GetValue(row);
    switch (item.kind) {
    case kConfigColour:
        ShowColourSample(value.ToInt());
        EnableKind(kIdColourKind);
        break;
    case kConfigFont:
        // The stored font value is text, turned back into a CFontSetting here.
        ShowFontSample(CFontSetting(value.ToString()));
        EnableKind(kIdFontKind);
        break;
    default:
        EnableKind(kIdNumberKind);
        // Showing the value writes it back, as typing would.
        m_edit->ChangeValue(ToWx(EditText(item, value)));
        // ChangeText ignores text equal to the value's current text, so only a display that
        // differs from it marks the values modified.
        OnEditChanged();
        break;
    }
}

void CConfigDlg::ShowColourSample(int colour) {
    m_colourButton->fillColour = colour;
    m_colourButton->textColour =
        platform::ui::ColourToRef(wxSystemSettings::GetColour(wxSYS_COLOUR_MENUTEXT));
    m_colourButton->Redraw();
}

void CConfigDlg::ShowFontSample(const CFontSetting& font) {
    // The sample always uses MakeFont size 110, whatever size the entry holds, with the face name
    // as its label on the menu colour.
    m_fontButton->font = platform::ui::MakeFont(font.face, 110, font.bold, font.italic);
    m_fontButton->text = font.face;
    m_fontButton->textColour = font.colour;
    m_fontButton->fillColour =
        platform::ui::ColourToRef(wxSystemSettings::GetColour(wxSYS_COLOUR_MENU));
    m_fontButton->Redraw();
}

void CConfigDlg::OnEditChanged() {
    const int row = m_list->GetSelection();
    // Typing with no row selected changes nothing.
    if (row == wxNOT_FOUND) return;
    m_editor.ChangeText(row, FromWx(m_edit->GetValue()));
    // Only this row's cell and the Apply button are refreshed, not the combos.
    m_list->SetCellText(row, 1, m_editor.GetRowText(row));
    m_apply->Enable(m_editor.IsApplyEnabled());
}

void CConfigDlg::OnColourButton() {
    const int row = m_list->GetSelection();
    if (row == wxNOT_FOUND) return;
    const std::optional<int> colour = m_choosers.colour(this, m_editor.GetValue(row).ToInt());
    // Cancel leaves the value and the sample as they were.
    if (!colour) return;
    m_editor.SetColour(row, *colour);
    ShowColourSample(*colour);
    // ShowState refreshes the value column and enables Apply, which the change has set.
    ShowState();
}

void CConfigDlg::OnFontButton() {
    const int row = m_list->GetSelection();
    if (row == wxNOT_FOUND) return;
    const std::optional<CFontSetting> font =
        m_choosers.font(this, CFontSetting(m_editor.GetValue(row).ToString()));
    if (!font) return;
    m_editor.SetFont(row, *font);
    ShowFontSample(*font);
    ShowState();
}

void CConfigDlg::OnOk() {
    const bool accepted = m_editor.Accept(CSettingsDocument::GetInstance());
    // Shown again first, because Accept may have saved and turned Apply off; when it refuses, the
    // dialog stays open and a failing current row is selected again.
    ShowState();
    if (accepted)
        EndModal(wxID_OK);
    else
        KeepCurrentRow();
}

void CConfigDlg::Tell(const String& text, const String& caption) {
    platform::ui::MessageBox(this, text, caption, platform::ui::kButtonsOk);
}

bool CConfigDlg::AskYesNo(const String& text, const String& caption) {
    // True only when the answer is Yes.
    return platform::ui::MessageBox(this, text, caption, platform::ui::kButtonsYesNo) ==
           platform::ui::kAnswerYes;
}

std::optional<String> CConfigDlg::AskName(const String& caption, const String& label) {
    // Goes through the choosers, so a replaced name prompt answers New and Copy too.
    return m_choosers.name(this, caption, label);
}
