// The tree item property dialog's window: two lists filled from the user
// filter and column-spec managers, and the buttons into their editors.
#include "navigation/BTIEditDlg.h"

#include "engine/BrandFilter.h"
#include "navigation/BCSEditDlg.h"
#include "navigation/BrandTreeItem.h"
#include "navigation/ColumnSpecManager.h"
#include "platform/dialog_layout.h"
#include "navigation/PropertyChoices.h"
#include "navigation/UserFilterManager.h"
#include "platform/ui.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/stattext.h>

namespace {

using platform::ui::ToWx;

template <typename Entry>
void Fill(wxChoice* choice, const ChoiceList<Entry>& list, bool enable, wxWindow* button) {
    choice->Clear();
    for (Entry* entry : list.entries)
        choice->Append(ToWx(entry->GetName()), entry);
    choice->SetSelection(list.selected);
    choice->Enable(enable);
    button->Enable(enable);
}

// The prompt lives for the process and starts default-constructed; until SetScreeningEditorPrompt
// installs one, the filter button does nothing.
ScreeningEditorPrompt& ScreeningEditor() {
    static ScreeningEditorPrompt prompt;
    return prompt;
}

template <typename Entry> Entry* SelectedEntry(const wxChoice* choice) {
    const int index = choice->GetSelection();
    // Null when nothing is selected.
    return index == wxNOT_FOUND ? nullptr : static_cast<Entry*>(choice->GetClientData(index));
}

} // namespace

// m_chosenFilter and m_chosenSpec start as the passed pointers and change only in OnOK.
CBTIEditDlg::CBTIEditDlg(bool filterChoice, CBrandFilter* filter, bool specChoice,
                         CBrandColumnSpec* spec)
    : m_filter(filter), m_spec(spec), m_chosenFilter(filter), m_chosenSpec(spec),
      m_filterChoice(filterChoice), m_specChoice(specChoice) {}

int CBTIEditDlg::DoModal(wxWindow* parent) {
    wxDialog dialog;
    if (!dialog.Create(parent, wxID_ANY, ToWx("ツリービューの編集"), wxDefaultPosition,
                       wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX))
        return -1;
    // Set before the lists are filled, since FillFilters and FillSpecs find the "..." buttons
    // through it.
    m_dialog = &dialog;
    dialog.SetFont(platform::ui::MakeFont("MS Shell Dlg", 80));
    const CDialogLayout layout(dialog);
    dialog.SetClientSize(layout.Size(188, 71));
    const auto* filterLabel =
        new wxStaticText(&dialog, wxID_ANY, ToWx("フィルタ名"), layout.At(18, 11));
    const auto* specLabel =
        new wxStaticText(&dialog, wxID_ANY, ToWx("リストビュー名"), layout.At(7, 26));
    // The "..." buttons keep their right edge and show their text; both lists
    // run from one left edge up to them.
    auto editButton = [&](int id, int y) {
        auto* button =
            new wxButton(&dialog, id, "...", layout.At(169, y), layout.Size(13, 12), wxBU_EXACTFIT);
        // The button grows leftward to fit its text; the returned edge, less a 3-unit gap, is the
        // right edge of the list beside it.
        return CDialogLayout::WidenLeftward(*button) - layout.X(3);
    };
    const int left = layout.LeftOf(54, {filterLabel, specLabel});
    wxRect place = layout.Field(left, 7, editButton(kIdEditFilter, 7));
    m_filters = new wxChoice(&dialog, kIdFilters, place.GetPosition(), place.GetSize());
    place = layout.Field(left, 24, editButton(kIdEditSpec, 24));
    m_specs = new wxChoice(&dialog, kIdSpecs, place.GetPosition(), place.GetSize());
    // Tab order as in the template: each list before its button.
    m_filters->MoveBeforeInTabOrder(dialog.FindWindow(kIdEditFilter));
    m_specs->MoveBeforeInTabOrder(dialog.FindWindow(kIdEditSpec));
    auto* ok = new wxButton(&dialog, wxID_OK, "OK", layout.At(78, 49), layout.Size(50, 14));
    ok->SetDefault();
    new wxButton(&dialog, wxID_CANCEL, ToWx("キャンセル"), layout.At(132, 49), layout.Size(50, 14));

    // Only OK records the user's picks; Cancel leaves the chosen pointers as passed.
    dialog.Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
    dialog.Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnEditFilter(); }, kIdEditFilter);
    dialog.Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnEditSpec(); }, kIdEditSpec);

    FillFilters();
    FillSpecs();
    // Called after the lists are filled, so their entries are in place.
    layout.GrowForFields({m_filters, m_specs});
    dialog.CentreOnParent();
    // 1 after OK, 2 after Cancel or the close box.
    const int result = dialog.ShowModal() == wxID_OK ? 1 : 2;
    m_dialog = nullptr;
    m_filters = m_specs = nullptr;
    return result;
}

void CBTIEditDlg::FillFilters() {
    // Rebuilt from the manager, selecting the dialog's starting filter m_filter rather than the
    // user's current pick.
    Fill(m_filters, ListFilterChoices(CUserFilterManager::Instance(), m_filter), m_filterChoice,
         m_dialog->FindWindow(kIdEditFilter));
}

void CBTIEditDlg::FillSpecs() {
    Fill(m_specs, ListSpecChoices(CColumnSpecManager::Instance(), m_spec), m_specChoice,
         m_dialog->FindWindow(kIdEditSpec));
}

void CBTIEditDlg::OnEditFilter() {
    const ScreeningEditorPrompt& edit = ScreeningEditor();
    // Without an installed prompt the button does nothing.
    if (!edit) return;
    const CBrandFilter* shown = SelectedEntry<CBrandFilter>(m_filters);
    // The prompt gets the selected filter's screening, looked up by name, or null; the list is
    // refilled only when the prompt returns true.
    if (edit(m_dialog,
             shown ? CUserFilterManager::Instance().FindScreening(shown->GetName()) : nullptr))
        FillFilters();
}

void CBTIEditDlg::OnEditSpec() {
    const CBrandColumnSpec* shown = SelectedEntry<CBrandColumnSpec>(m_specs);
    // The spec editor opens on the selected spec with choosing another allowed; only after its OK
    // is the list refilled, again selecting m_spec.
    if (CBCSEditDlg(shown ? shown->GetName() : String(), true).DoModal(m_dialog) == 1) FillSpecs();
}

void CBTIEditDlg::OnOK() {
    // The pointers stored as client data are read at OK only.
    m_chosenFilter = SelectedEntry<CBrandFilter>(m_filters);
    m_chosenSpec = SelectedEntry<CBrandColumnSpec>(m_specs);
    m_dialog->EndModal(wxID_OK);
}

void SetScreeningEditorPrompt(ScreeningEditorPrompt prompt) {
    // Replaces the prompt that every later filter-button click uses.
    ScreeningEditor() = std::move(prompt);
}

void InstallBTIEditDlg() {
    // The chosen filter and spec are written back into choice only after OK; otherwise the prompt
    // returns false and choice is left as it was.
    SetBTIPropertyPrompt([](BTIPropertyChoice& choice) {
        CBTIEditDlg dialog(choice.filterChoice, choice.filter, choice.specChoice, choice.spec);
        // GTK's active window is the focused control (the tree): own the
        // dialog by its frame.
        wxWindow* active = wxGetActiveWindow();
        // With no active window the dialog has no parent.
        if (dialog.DoModal(active ? wxGetTopLevelParent(active) : nullptr) != 1) return false;
        choice.filter = dialog.GetFilter();
        choice.spec = dialog.GetColumnSpec();
        return true;
    });
}
