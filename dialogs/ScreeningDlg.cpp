// The screening filter editor's window: controls laid out in dialog units,
// handlers that hand the work to CScreeningEditor and show its outcome.
#include "dialogs/ScreeningDlg.h"

#include "dialogs/ScreeningSheet.h"
#include "engine/BrandFilter.h"
#include "navigation/BTIEditDlg.h"
#include "navigation/NewNameDlg.h"
#include "navigation/UserFilterManager.h"
#include "platform/dialog_layout.h"
#include "platform/ui.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

using platform::ui::ToWx;

// Caption of every message box the dialog shows through Tell.
constexpr const char* kCaption = "Ostrala";

// Any result from the name prompt other than 1 counts as cancelled.
std::optional<String> AskNewScreeningName(wxWindow* parent) {
    CNewNameDlg prompt("新規スクリーニングの作成", "新規スクリーニングの名前");
    if (prompt.DoModal(parent) != 1) return std::nullopt;
    return prompt.GetName();
}

} // namespace

// Uses the shared filter manager and the name prompt defined above.
CScreeningDlg::CScreeningDlg(CFilterScreening* filter)
    : CScreeningDlg(filter, CUserFilterManager::Instance(), AskNewScreeningName) {}

// The manager and the name prompt can be supplied instead of the defaults.
CScreeningDlg::CScreeningDlg(CFilterScreening* filter, CUserFilterManager& manager,
                             NameAsker askName)
    : m_editor(manager, filter), m_askName(std::move(askName)) {}

// Returns -1 when the window cannot be created, 1 after OK and 2 for any other close. The dialog
// lives on this stack frame, so the three control pointers are cleared after ShowModal; handlers
// must not run afterwards.
int CScreeningDlg::DoModal(wxWindow* parent) {
    wxDialog dialog;
    if (!dialog.Create(parent, wxID_ANY, ToWx("スクリーニングフィルタの編集"), wxDefaultPosition,
                       wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX))
        return -1;
    m_dialog = &dialog;
    dialog.SetFont(platform::ui::MakeFont("MS UI Gothic", 90));
    const CDialogLayout layout(dialog);
    auto at = [&layout](int x, int y) { return layout.At(x, y); };
    auto size = [&layout](int w, int h) { return layout.Size(w, h); };
    dialog.SetClientSize(size(299, 107));
    // Labels take the size of their text; the list starts past its label.
    const auto* nameLabel = new wxStaticText(&dialog, wxID_ANY, ToWx("フィルタ名"), at(7, 8));
    const wxRect place = layout.Field(layout.LeftOf(36, {nameLabel}), 6, layout.X(180), 14);
    m_filters = new wxChoice(&dialog, kIdFilters, place.GetPosition(), place.GetSize());
    new wxButton(&dialog, kIdNew, ToWx("新規作成"), at(185, 6), size(50, 14));
    new wxButton(&dialog, kIdDelete, ToWx("削除"), at(237, 6), size(50, 14));
    new wxStaticText(&dialog, wxID_ANY, ToWx("スクリーニング条件式"), at(7, 25));
    m_condition =
        new wxTextCtrl(&dialog, kIdCondition, wxString(), at(7, 35), size(285, 45), wxTE_MULTILINE);
    new wxButton(&dialog, kIdEasyEdit, ToWx("条件式の簡易エディタ"), at(7, 86), size(89, 14));
    new wxButton(&dialog, kIdApply, ToWx("適用"), at(136, 86), size(50, 14));
    auto* ok = new wxButton(&dialog, wxID_OK, "OK", at(190, 86), size(50, 14));
    ok->SetDefault();
    new wxButton(&dialog, wxID_CANCEL, ToWx("キャンセル"), at(242, 86), size(50, 14));

    m_filters->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnSelect(); });
    // Binds a button by its id on the dialog, wrapping a handler that takes no event.
    auto on = [&dialog](int id, std::function<void()> handler) {
        dialog.Bind(
            wxEVT_BUTTON, [handler](wxCommandEvent&) { handler(); }, id);
    };
    on(kIdApply, [this] { OnSave(); });
    // A bad condition keeps the dialog open; a save that fails to write still closes it, since
    // OnSave returns true then.
    on(wxID_OK, [this, &dialog] {
        if (OnSave()) dialog.EndModal(wxID_OK);
    });
    on(kIdDelete, [this] { OnDelete(); });
    on(kIdNew, [this] { OnNew(); });
    on(kIdEasyEdit, [this] { OnEasyEdit(); });

    // Runs after all binding and before showing, so the first filter and its condition are in
    // place when the window appears.
    FillFilters();
    dialog.CentreOnParent();
    // Any end other than OK, including the close box, maps to 2.
    const int result = dialog.ShowModal() == wxID_OK ? 1 : 2;
    m_dialog = nullptr;
    m_filters = nullptr;
    m_condition = nullptr;
    return result;
}

// Each entry's client data holds its filter pointer, which OnSelect hands back to the editor. When
// no filter equals the current one, no entry is selected.
void CScreeningDlg::FillFilters() {
    m_filters->Clear();
    for (CFilterScreening* filter : m_editor.ListFilters()) {
        const int index = m_filters->Append(ToWx(filter->GetName()), filter);
        if (filter == m_editor.GetCurrent()) m_filters->SetSelection(index);
    }
    m_filters->Enable();
    m_condition->SetValue(ToWx(m_editor.GetConditionText()));
}

void CScreeningDlg::OnSelect() {
    const int index = m_filters->GetSelection();
    if (index == wxNOT_FOUND) return;
    // The editor switches first, so the condition shown is the newly selected filter's.
    m_editor.Select(static_cast<CFilterScreening*>(m_filters->GetClientData(index)));
    m_condition->SetValue(ToWx(m_editor.GetConditionText()));
}

// Text the conversion cannot express exactly is treated as a bad condition without calling Save.
bool CScreeningDlg::OnSave() {
    // A character CP932 cannot hold is no part of the screening language.
    const std::optional<std::string> text = platform::ui::FromWxExact(m_condition->GetValue());
    switch (text ? m_editor.Save(*text) : CScreeningEditor::SaveResult::kBadCondition) {
    case CScreeningEditor::SaveResult::kBadCondition:
        Tell("条件式に誤りがあります");
        return false;
    case CScreeningEditor::SaveResult::kWriteFailed:
        Tell("スクリーニングの保存に失敗しました");
        // A write failure is reported, but returning true still lets OK close the dialog.
        return true;
    default:
        return true;
    }
}

// The list is not refilled, so a deleted filter stays listed; the message says the change takes
// effect at the next start.
void CScreeningDlg::OnDelete() {
    switch (m_editor.Delete()) {
    case CScreeningEditor::DeleteResult::kNoFilter:
        Tell("削除したいフィルタが選択されていません");
        break;
    case CScreeningEditor::DeleteResult::kDeleted:
        Tell("フィルタを削除しました。次回起動時に有効になります");
        break;
    case CScreeningEditor::DeleteResult::kFailed:
        Tell("フィルタを削除できませんでした");
        break;
    }
}

// Cancelling the name prompt does nothing. Only a created filter refills the list, which reselects
// the editor's current filter; kIgnored shows nothing.
void CScreeningDlg::OnNew() {
    const std::optional<String> name = m_askName(m_dialog);
    if (!name) return;
    switch (m_editor.Create(*name)) {
    case CScreeningEditor::CreateResult::kCreated:
        FillFilters();
        break;
    case CScreeningEditor::CreateResult::kNameRefused:
        Tell("この名前ではスクリーニングを作成できません");
        break;
    case CScreeningEditor::CreateResult::kIgnored:
        break;
    }
}

// Does nothing when the editor has no easy-sheet answers or the sheet is cancelled. The new
// expression replaces the text box even after a failed store, and the condition is saved only by
// Apply or OK.
void CScreeningDlg::OnEasyEdit() {
    const CVariantMap* answers = m_editor.GetEasyAnswers();
    if (!answers) return;
    CScreeningSheet sheet("簡易スクリーニング編集", 0, nullptr, answers);
    if (sheet.DoModal(m_dialog) != 1) return;
    if (!m_editor.StoreEasyAnswers(sheet.GetAnswers())) Tell("スクリーニングの保存に失敗しました");
    m_condition->SetValue(ToWx(sheet.BuildExpression()));
}

// Messages are parented to the open dialog; outside DoModal m_dialog is null.
void CScreeningDlg::Tell(const char* text) {
    platform::ui::MessageBox(m_dialog, text, kCaption);
}

// Each prompt builds a fresh dialog for the shown filter and reports true only when it closed with
// OK.
void InstallScreeningDlg() {
    SetScreeningEditorPrompt([](wxWindow* parent, CFilterScreening* shown) {
        return CScreeningDlg(shown).DoModal(parent) == 1;
    });
}
