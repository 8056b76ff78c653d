// The column-spec editor's window: controls laid out in dialog units,
// handlers that hand the work to CBCSEditor and show its outcome.
#include "navigation/BCSEditDlg.h"

#include "navigation/ColumnSpecManager.h"
#include "navigation/NewNameDlg.h"
#include "platform/dialog_layout.h"
#include "platform/ui.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdint>
#include <functional>

namespace {

using platform::ui::ToWx;

// The codes of the format and alignment lists ride as their entries' data.
void AppendCode(wxChoice* choice, const String& label, int code, bool onTop) {
    // The code rides as a pointer-sized integer in the entry's client data; SelectedCode and
    // SelectCode cast it back the same way. With onTop each entry goes in at index 0, so a list
    // appended in order ends up reversed.
    void* data = reinterpret_cast<void*>(static_cast<intptr_t>(code));
    if (onTop)
        choice->Insert(ToWx(label), 0, data);
    else
        choice->Append(ToWx(label), data);
}

// The selected entry's code, 0 with none selected.
int SelectedCode(const wxChoice* choice) {
    // With nothing selected this returns 0, so a missing selection reads the same as code 0.
    const int index = choice->GetSelection();
    if (index == wxNOT_FOUND) return 0;
    return static_cast<int>(reinterpret_cast<intptr_t>(choice->GetClientData(index)));
}

// Selects the entry of the code; without one the selection stays.
void SelectCode(wxChoice* choice, int code) {
    // Linear search by code; if codes repeat, the first entry with the code wins.
    for (unsigned i = 0; i < choice->GetCount(); ++i)
        if (reinterpret_cast<intptr_t>(choice->GetClientData(i)) == code) {
            choice->SetSelection(static_cast<int>(i));
            return;
        }
}

} // namespace

// The editor gets this dialog as its host, so its Message and AskName calls come back to the
// overrides below; m_dialog stays null until DoModal sets it.
CBCSEditDlg::CBCSEditDlg(const String& specName, bool enableChoice)
    : m_editor(CColumnSpecManager::Instance(), *this, specName), m_enableChoice(enableChoice) {}

// The wxDialog lives on this stack frame, so every control pointer kept in members is good only
// until DoModal returns.
int CBCSEditDlg::DoModal(wxWindow* parent) {
    wxDialog dialog;
    if (!dialog.Create(parent, wxID_ANY, ToWx("リストビューの編集"), wxDefaultPosition,
                       wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX))
        return -1;
    // Set before the controls and handlers exist, so message boxes and the name prompt raised from
    // them are parented on this window.
    m_dialog = &dialog;
    CreateControls(dialog);
    BindCommands(dialog);
    FillSpecs();
    // With an empty spec name nothing is shown until the user picks a spec from the list.
    if (!m_editor.GetSpecName().empty()) ShowSelected();

    dialog.CentreOnParent();
    // Cancel and the close box end with an id other than wxID_OK and give 2; only the OK handler,
    // which saves first, ends with wxID_OK and gives 1.
    const int result = dialog.ShowModal() == wxID_OK ? 1 : 2;
    // The controls are destroyed with the dialog when this function returns; clearing the pointers
    // keeps none of them dangling.
    m_dialog = nullptr;
    m_specs = nullptr;
    m_columns = nullptr;
    m_name = m_formula = nullptr;
    m_format = m_alignment = nullptr;
    return result;
}

void CBCSEditDlg::CreateControls(wxDialog& dialog) {
    // Controls are placed in dialog units measured from the font, so the font must be set before
    // the layout object is made.
    dialog.SetFont(platform::ui::MakeFont("MS UI Gothic", 90));
    const CDialogLayout layout(dialog);
    auto label = [&](const char* text, int x, int y) {
        return new wxStaticText(&dialog, wxID_ANY, ToWx(text), layout.At(x, y));
    };
    auto button = [&](int id, const char* text, int x, int y, int w) {
        new wxButton(&dialog, id, ToWx(text), layout.At(x, y), layout.Size(w, 13));
    };
    // All positions and sizes below are dialog units that layout turns into pixels for this font;
    // the client area is 375 by 175 units.
    dialog.SetClientSize(layout.Size(375, 175));
    const wxStaticText* specLabel = label("リストビュー名", 7, 6);
    // The spec list takes its left edge from LeftOf over its label and runs to x 200 units, short
    // of the New button at 205.
    wxRect place = layout.Field(layout.LeftOf(48, {specLabel}), 4, layout.X(200));
    m_specs = new wxChoice(&dialog, kIdSpecs, place.GetPosition(), place.GetSize());
    button(kIdNew, "新規作成", 205, 5, 53);
    button(kIdCopy, "コピーの作成", 262, 5, 53);
    button(kIdDelete, "削除", 319, 5, 53);
    m_columns =
        new wxListCtrl(&dialog, kIdColumns, layout.At(6, 22), layout.Size(301, 78),
                       wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES | wxBORDER_SUNKEN);
    button(kIdUp, "ひとつ上へ", 314, 41, 59);
    button(kIdDown, "ひとつ下へ", 314, 56, 59);
    button(kIdRemove, "カラムの削除", 314, 72, 59);
    // The three fields share one left edge, as in the template.
    const int fieldsLeft = layout.LeftOf(
        40, {label("カラム名", 14, 106), label("計算式", 15, 120), label("書式", 22, 134)});
    // The name field is 12 units high and ends at x 136; the formula field below is wider, ending
    // at x 299.
    place = layout.Field(fieldsLeft, 105, layout.X(136), 12);
    m_name = new wxTextCtrl(&dialog, kIdName, wxString(), place.GetPosition(), place.GetSize());
    place = layout.Field(fieldsLeft, 119, layout.X(299), 12);
    m_formula =
        new wxTextCtrl(&dialog, kIdFormula, wxString(), place.GetPosition(), place.GetSize());
    // Format and alignment lists share the row at y 132, with the alignment list's left edge taken
    // from its own label.
    place = layout.Field(fieldsLeft, 132, layout.X(149));
    m_format = new wxChoice(&dialog, kIdFormat, place.GetPosition(), place.GetSize());
    const wxStaticText* alignmentLabel = label("表示位置", 161, 135);
    place = layout.Field(layout.LeftOf(192, {alignmentLabel}), 132, layout.X(256));
    m_alignment = new wxChoice(&dialog, kIdAlignment, place.GetPosition(), place.GetSize());
    button(kIdAdd, "カラムの追加", 314, 113, 59);
    button(kIdChange, "カラムの変更反映", 314, 127, 59);
    // OK is the default button; its handler saves the working copy before closing.
    auto* ok = new wxButton(&dialog, wxID_OK, "OK", layout.At(269, 155), layout.Size(50, 14));
    ok->SetDefault();
    new wxButton(&dialog, wxID_CANCEL, ToWx("キャンセル"), layout.At(322, 155),
                 layout.Size(50, 14));

    // The fixed choices: formats from 8 at the top down to 0, alignments, headers.
    std::vector<std::pair<int, String>> formats;
    // Each pair from GetFormats is inserted at index 0, so the last one returned ends at the top
    // of the list.
    CBrandColumnSpec::GetFormats(formats);
    for (const auto& [code, text] : formats)
        AppendCode(m_format, text, code, true);
    // kAlignmentOrder is {1, 0, 2}, so the list reads right, left, centre, by AlignmentLabel's
    // table.
    for (int alignment : CBCSEditor::kAlignmentOrder)
        AppendCode(m_alignment, CBCSEditor::AlignmentLabel(alignment), alignment, false);
    // The four columns match the cells ShowSelected fills: name, formula, format label, alignment
    // label; widths here are pixels, not dialog units.
    int column = 0;
    for (auto [text, pixels] :
         {std::pair{"カラム名", 110}, {"計算式", 170}, {"書式", 140}, {"表示位置", 70}})
        m_columns->InsertColumn(column++, ToWx(text), wxLIST_FORMAT_LEFT, pixels);
}

void CBCSEditDlg::BindCommands(wxDialog& dialog) {
    // Choosing a spec makes the editor show it, which may first ask whether to save the edits of
    // the spec being left.
    m_specs->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ShowSelected(); });
    m_columns->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) {
        // The event's own index is not used; the selected row is looked up again from the control.
        OnColumnSelected(m_columns->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
    });
    // Buttons are bound on the dialog by id, so each button's command event reaches its handler as
    // it travels up from the button.
    auto on = [&dialog](int id, std::function<void()> handler) {
        dialog.Bind(
            wxEVT_BUTTON, [handler](wxCommandEvent&) { handler(); }, id);
    };
    // A spec command returns true when the manager's specs changed; the list is then rebuilt
    // around the editor's new spec name and that spec shown.
    auto refill = [this](bool changed) {
        if (!changed) return;
        FillSpecs();
        ShowSelected();
    };
    // The fields are read at the click; OnColumnCommand reports a refusal and redraws the columns.
    on(kIdAdd, [this] { OnColumnCommand(m_editor.AddColumn(ReadFields())); });
    on(kIdChange, [this] { OnColumnCommand(m_editor.ChangeColumn(ReadFields())); });
    on(kIdRemove, [this] {
        // After removal no row is current; the list is redrawn from the working copy.
        if (m_editor.RemoveColumn()) ShowSelected();
    });
    on(kIdUp, [this] { OnMove(-1); });
    on(kIdDown, [this] { OnMove(1); });
    on(kIdNew, [this, refill] { refill(m_editor.CreateSpec()); });
    on(kIdCopy, [this, refill] { refill(m_editor.CopySpec()); });
    on(kIdDelete, [this, refill] { refill(m_editor.DeleteSpec()); });
    // Only OK calls Save; Cancel and the close box keep the default handling, so edits not saved
    // earlier are dropped.
    on(wxID_OK, [this, &dialog] {
        m_editor.Save(false);
        dialog.EndModal(wxID_OK);
    });
}

void CBCSEditDlg::FillSpecs() {
    const ChoiceList<CBrandColumnSpec> list = m_editor.ListSpecs();
    // The new entries carry the manager's spec pointers as client data, which ShowSelected casts
    // back.
    m_specs->Clear();
    for (CBrandColumnSpec* spec : list.entries)
        m_specs->Append(ToWx(spec->GetName()), spec);
    m_specs->SetSelection(list.selected);
    // When another spec may not be chosen, the list is disabled and stays on the preselected spec.
    m_specs->Enable(m_enableChoice);
}

void CBCSEditDlg::ShowSelected() {
    const int index = m_specs->GetSelection();
    // With no selection the editor is given null and drops the shown spec; the cleared list below
    // then stays empty.
    m_editor.Show(index == wxNOT_FOUND
                      ? nullptr
                      : static_cast<const CBrandColumnSpec*>(m_specs->GetClientData(index)));
    // Rows are rebuilt from the editor's working copy each time, so unsaved edits are what the
    // list displays.
    m_columns->DeleteAllItems();
    const CBrandColumnSpec* shown = m_editor.GetShown();
    if (!shown) return;
    for (size_t row = 0; row < shown->size(); ++row) {
        const CBrandColumnItem& column = *(*shown)[row];
        // Row i of the control is column i of the working copy, the index that SelectColumn and
        // MoveColumn use.
        const long item = m_columns->InsertItem(static_cast<long>(row), ToWx(column.name));
        m_columns->SetItem(item, 1, ToWx(column.formula));
        m_columns->SetItem(item, 2, ToWx(CBCSEditor::FormatLabel(column.format)));
        m_columns->SetItem(item, 3, ToWx(CBCSEditor::AlignmentLabel(column.alignment)));
    }
}

void CBCSEditDlg::OnColumnSelected(int index) {
    // The editor returns null for an index out of range or when nothing is shown; the fields then
    // keep their text.
    const CBrandColumnItem* column = m_editor.SelectColumn(index);
    if (!column) return;
    m_name->SetValue(ToWx(column->name));
    m_formula->SetValue(ToWx(column->formula));
    SelectCode(m_format, column->format);
    SelectCode(m_alignment, column->alignment);
}

void CBCSEditDlg::OnColumnCommand(CBCSEditor::ColumnResult result) {
    switch (result) {
    // Nothing was done, so the list is not redrawn.
    case CBCSEditor::ColumnResult::kIgnored:
        return;
    case CBCSEditor::ColumnResult::kBadName:
        // After a refusal the list is still redrawn, while the fields keep the user's text for
        // another try.
        Message("このカラム名は使えません", "", platform::ui::kButtonsOk);
        break;
    case CBCSEditor::ColumnResult::kBadFormula:
        Message("計算式に誤りがあります", "", platform::ui::kButtonsOk);
        break;
    case CBCSEditor::ColumnResult::kDone:
        break;
    }
    // The redraw clears the control's selection while the editor keeps its current column.
    ShowSelected();
}

void CBCSEditDlg::OnMove(int step) {
    const int moved = m_editor.MoveColumn(step);
    // -1 means no current column or a move past either end; nothing is redrawn.
    if (moved < 0) return;
    ShowSelected();
    // The redraw dropped the selection, so it is put back on the moved row at its new place.
    m_columns->SetItemState(moved, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                            wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    // Not every toolkit reports a selection made by the program.
    OnColumnSelected(moved);
}

BCSColumnFields CBCSEditDlg::ReadFields() const {
    BCSColumnFields fields;
    // A text that cannot be converted exactly leaves the field as nullopt, which CheckFields turns
    // into kBadName or kBadFormula.
    if (auto name = platform::ui::FromWxExact(m_name->GetValue())) fields.name = String(*name);
    if (auto formula = platform::ui::FromWxExact(m_formula->GetValue()))
        fields.formula = String(*formula);
    // 0 when no entry is selected.
    fields.format = SelectedCode(m_format);
    fields.alignment = SelectedCode(m_alignment);
    return fields;
}

int CBCSEditDlg::Message(const String& text, const char* caption, int buttons) {
    // m_dialog is the parent; it is null outside DoModal.
    return platform::ui::MessageBox(m_dialog, text, caption, buttons);
}

std::optional<String> CBCSEditDlg::AskName(const char* caption, const char* label) {
    CNewNameDlg prompt(caption, label);
    // Only a result of 1 gives a name; anything else counts as cancelled.
    if (prompt.DoModal(m_dialog) != 1) return std::nullopt;
    return prompt.GetName();
}
